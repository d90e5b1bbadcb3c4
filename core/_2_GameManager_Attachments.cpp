// Keeping each rider's attachments on it every frame: the ground pieces under its body, the reach
// ring that lights up when an enemy comes close, the edge marker for riders out of view and the
// name tag over its head.
#include "core/RoundAccess.h"
#include "core/RoundRules.h"
#include "core/_2_GameManager.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/Public.h"
#include "ui/_2_UnitUiData.h"
#include "world/CameraControllerBase.h"

namespace morvane {

using namespace round_rules;
using round_access::Part;

namespace {

Vec3 BodyPoint(_2_UnitController* u) {
  if (ObjectPack* body = u->Joints.Get("Body"))
    if (Node* n = body->gameObject.Get()) return n->position();
  return u->node()->position();
}

void SetAnchored(Node* n, Vec2 p) {
  if (auto* rt = n->GetComponent<RectTransform>()) rt->SetAnchoredPosition(p);
}

bool EnemyInReach(const std::vector<Ref<_2_UnitController>>& units, _2_UnitController* R) {
  const float range = R->AttackRange();
  for (auto& ref : units) {
    _2_UnitController* U = ref.Get();
    if (!U || U == R || U->Team == R->Team || !U->node()->activeInHierarchy()) continue;
    if (InReach(Vec3::Distance(U->node()->position(), R->node()->position()), range)) return true;
  }
  return false;
}

}  // namespace

void _2_GameManager::UpdateUnitAttachments(_2_UnitController* R) {
  if (!R) return;
  auto* D = R->node()->GetComponent<_2_UnitUiData>();
  if (!D) return;
  const Vec3 at = R->node()->position();

  ObjectGroup* ground = D->Ui.GetObjectGroup("FollowCircle");
  if (ground && !ground->objectPacks.empty()) {
    const Vec3 body = BodyPoint(R);
    for (ObjectPack& p : ground->objectPacks)
      if (Node* n = p.gameObject.Get()) n->SetPosition({body.x, 0.005f, body.z});
    for (ObjectPack& p : ground->objectPacks) {
      Node* n = p.gameObject.Get();
      if (!n) continue;
      if (p.Name == "AttackRange_Case") {
        if (R->Hp < 1) continue;
        n->SetPosition(at + Vec3{0, 0.005f, 0});
        const float side = ReachRingSize(R->AttackRange());
        if (auto* rt = n->GetComponent<RectTransform>()) rt->SetSizeDelta({side, side});
        Ref<Image> ring = Part<Image>(n);
        if (!ring) continue;
        const bool inReach = EnemyInReach(Units, R);
        const Rgba c = ring->color();
        // A fade only starts from one of its ends, so one runs at a time.
        if ((inReach && c == Rgba::Clear()) || (!inReach && c == Rgba::White())) {
          Public::keepTimeDoing(1.0f, std::to_string(R->ID()) + "AttackRangeColor", [ring, inReach](float r) {
            if (Image* img = ring.Get()) img->SetColor(ReachFadeColor(inReach, r));
          });
        }
      } else if (p.Name == "DataCircle_Image") {
        n->SetPosition({at.x, 0.005f, at.z});
      }
    }
  }

  ObjectGroup* info = D->Ui.GetObjectGroup("Information");
  if (R->Hp <= 0 || !info || info->objectPacks.empty()) return;
  _2_UnitController* P = round_access::Player();
  CameraControllerBase* controller = MainCamera.Get();
  Camera* cam = controller ? controller->_theCamera() : nullptr;
  if (!P || !cam) return;
  for (ObjectPack& p : info->objectPacks) {
    Node* n = p.gameObject.Get();
    if (!n) continue;
    if (p.Name == "Mark_Image") {
      Node* camNode = cam->node();
      const Vec3 pp = P->node()->position();
      const Vec3 a{at.x, 0, at.z};
      const Vec3 b{pp.x, 0, pp.z};
      const bool inFront = Vec3::Dot(camNode->forward(), at - camNode->position()) > 0;
      const Vec3 d = inFront ? cam->WorldToViewportPoint(a) - cam->WorldToViewportPoint(b)
                             : cam->WorldToViewportPoint(b) - cam->WorldToViewportPoint(a);
      const Vec3 s = cam->ViewportToScreenPoint(d);
      auto* marker = Part<Image>(n);
      float hT = 0, wT = 0;
      if (marker && marker->sprite() && marker->sprite()->texture) {
        hT = static_cast<float>(marker->sprite()->texture->height) * 0.5f;
        wT = static_cast<float>(marker->sprite()->texture->width) * 0.5f;
      }
      const ScreenInfo& screen = scene().screen();
      if (auto pos = MarkerPosition(s, screen.width, screen.height, hT, wT)) {
        SetAnchored(n, {pos->x, pos->y});
        Vec3 local = n->localPosition();
        n->SetLocalPosition({local.x, local.y, pos->z});
      }
      if (auto* g = Part<Graphic>(n))
        g->SetColor(D->TeamColor.WithAlpha(MarkerAlpha(cam->WorldToViewportPoint(at))));
    } else if (p.Name == "NameData_Case") {
      const NameTag tag = NameTagFor(R->BodySize, P->BodySize);
      const Vec3 sp = cam->WorldToScreenPoint(at);
      SetAnchored(n, Vec2{sp.x, sp.y} + tag.offset);
      n->SetLocalScale({tag.scale, tag.scale, tag.scale});
    }
  }
}

void _2_GameManager::UpdateMenuAttachments() {
  _2_UnitController* P = round_access::Player();
  if (!P) return;
  auto* D = P->node()->GetComponent<_2_UnitUiData>();
  if (!D) return;
  const Vec3 at = P->node()->position();
  if (ObjectGroup* ground = D->Ui.GetObjectGroup("FollowCircle")) {
    const Vec3 body = BodyPoint(P);
    for (ObjectPack& p : ground->objectPacks)
      if (Node* n = p.gameObject.Get()) n->SetPosition({body.x, 0.005f, body.z});
    if (Node* circle =
            ground->Get("DataCircle_Image") ? ground->Get("DataCircle_Image")->gameObject.Get() : nullptr)
      circle->SetPosition({at.x, 0.01f, at.z});
  }
  CameraControllerBase* controller = MainCamera.Get();
  Camera* cam = controller ? controller->_theCamera() : nullptr;
  ObjectGroup* info = D->Ui.GetObjectGroup("Information");
  ObjectPack* tag = info ? info->Get("NameData_Case") : nullptr;
  if (cam && tag && tag->gameObject.Get()) {
    const Vec3 sp = cam->WorldToScreenPoint(at);
    SetAnchored(tag->gameObject.Get(), {sp.x, sp.y + 280.0f});
  }
  // The showcase rider is always in view, so its edge marker shows nothing, as in a round; left
  // alone it would sit in the screen's corner in its team colour.
  ObjectPack* mark = info ? info->Get("Mark_Image") : nullptr;
  if (Node* m = mark ? mark->gameObject.Get() : nullptr)
    if (auto* g = m->GetComponent<Graphic>()) g->SetColor(g->color().WithAlpha(0));
}

}  // namespace morvane
