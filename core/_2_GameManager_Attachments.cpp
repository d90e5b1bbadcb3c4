// A rider's attachments: the pieces made when it spawns (rank strip, reach ring, data circle, edge
// marker, name tag) and keeping them on it every frame: the ground pieces under its body, the reach
// ring that lights up when an enemy comes close, the edge marker for riders out of view and the name
// tag over its head.
#include "core/RefLists.h"
#include "core/RoundAccess.h"
#include "core/_2_GameManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "legacy/_1_ViceUiController.h"
#include "ui/_2_UnitUiData.h"
#include "world/CameraControllerBase.h"

namespace morvane {

using namespace round_rules;
using round_access::Part;

namespace {

// Gives null when the controller does not exist. The edge marker and the name tag take both prefab
// and parent from here, while the strip and the ground pieces look theirs up elsewhere.
Node* ViceObject(const char* group, const char* name) {
  return _1_ViceUiController::Instance ? _1_ViceUiController::Instance->sundries.Get(group, name) : nullptr;
}

/// Lays a world-space ring or circle flat at the rider's feet.
Node* SpawnGroundPiece(_2_GameManager* gm, const char* name, const char* parentName,
                       _2_UnitController* unit) {
  Node* worldUi = gm->sundries.Get("SceneObject", "WorldUi");
  Node* parent = worldUi ? Public::GetChild(worldUi, parentName) : nullptr;
  Node* piece = Public::Creat("UiObject", name, gm->sundries.Get("Prefab", name),
                              unit->node()->position() + Vec3{0, 0.005f, 0}, false, 1, parent);
  // A quarter turn about X tips the upright UI piece over, so that it lies on the ground plane.
  if (piece) piece->SetRotation(Quat::Euler(90, 0, 0));
  return piece;
}

// Falls back to the rider's own node when it has no "Body" joint or the joint's node is gone, so
// callers need no check.
Vec3 BodyPoint(_2_UnitController* u) {
  if (ObjectPack* body = u->Joints.Get("Body"))
    if (Node* n = body->gameObject.Get()) return n->position();
  return u->node()->position();
}

void SetAnchored(Node* n, Vec2 p) {
  if (auto* rt = n->GetComponent<RectTransform>()) rt->SetAnchoredPosition(p);
}

// Stops at the first active rider of another team within reach. Each call walks the whole list,
// and it runs once per living rider with a ring each frame, so the cost grows with the square of
// the rider count.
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

// The strip is made before any rider data is touched: if that fails, the rider keeps its old strip
// and is not added to Ranks. A Clear colour stands for "no colour of its own".
void _2_GameManager::UnitAddRankUi(_2_UnitController* Unit, const std::string& Name, Rgba color) {
  if (!Unit) return;
  Node* tmpl = _2_UiController::Instance ? _2_UiController::Instance->sundries.Get("Prefab", "RankStrip_Case")
                                         : nullptr;
  Node* gaming = round_access::UiPanel("GamingPanel");
  Node* parent = gaming ? Public::GetChild(gaming, "Rank_Case") : nullptr;
  Node* strip = Public::Creat("UiObject", "RankStrip_Case", tmpl, Vec3::Zero(), false, 1, parent);
  if (!strip) return;
  _2_UnitUiData* data = UnitAddUiData(Unit);
  // An empty Name keeps the name already held in the data, which is why the label below shows
  // UserName and not Name.
  if (!Name.empty()) data->UserName = Name;
  strip->SetName(Name + "_Strip_RankCase");
  ObjectGroup& info = data->Ui.AddObjectGroup("Information");
  // A rider has one strip on the board: the one this replaces goes back to the pool instead of
  // lingering, unsorted, under the top row.
  if (ObjectPack* earlier = info.Get("RankStrip_Case"))
    if (Node* old = earlier->gameObject.Get(); old && old != strip) old->SetActive(false);
  // Registered only after the lookup above, which needs this key to still lead to the previous
  // strip. The old != strip test there covers the pool handing back the same node, which would
  // otherwise be hidden right after being set up.
  info.Add("RankStrip_Case", strip);
  // Riders without a colour of their own (the player, bodies left behind) show white on the board.
  const Rgba c = color == Rgba::Clear() ? Rgba::White() : color;
  if (auto* name = Public::GetChild<Text>(strip, "UserName_Text")) {
    name->SetText(data->UserName);
    name->SetColor(c);
  }
  if (auto* mark = Public::GetChild<Graphic>(strip, "Mark_Image")) mark->SetColor(c);
  if (auto* score = Public::GetChild<Text>(strip, "Score_Text")) score->SetColor(c);
  data->Init(Unit);
  // SurviveCount counts the entries of Ranks, so a rider listed twice would pass for two survivors
  // and keep the round from ending.
  AppendOnce(Ranks, data);
}

void _2_GameManager::UnitAddAttackRangeUi(_2_UnitController* Unit) {
  if (!Unit) return;
  Node* ring = SpawnGroundPiece(this, "AttackRange_Case", "AttackRanges_Case", Unit);
  if (!ring) return;
  if (auto* img = Part<Image>(ring)) {
    // Starts at exactly Clear because UpdateUnitAttachments begins a fade-in only from that
    // colour; another starting tint would leave the ring stuck.
    img->SetColor(Rgba::Clear());
    img->SetFillAmount(1);
  }
  // The group and key are what UpdateUnitAttachments searches for and branches on, so renaming
  // either here means renaming it there as well.
  UnitAddUiData(Unit)->Ui.AddObjectGroup("FollowCircle").Add("AttackRange_Case", ring);
}

// Unlike the reach ring, the circle shows its colour at once; the per-frame updates only move it.
void _2_GameManager::UnitAddDataCircle(_2_UnitController* Unit, Rgba color) {
  if (!Unit) return;
  Node* circle = SpawnGroundPiece(this, "DataCircle_Image", "DataCircles_Case", Unit);
  if (!circle) return;
  if (auto* img = Part<Image>(circle)) {
    img->SetColor(color);
    img->SetFillAmount(1);
  }
  UnitAddUiData(Unit)->Ui.AddObjectGroup("FollowCircle").Add("DataCircle_Image", circle);
}

void _2_GameManager::UnitAddMark(_2_UnitController* Unit, Rgba color) {
  if (!Unit) return;
  Node* mark = Public::Creat("UiObject", "Mark_Image", ViceObject("Prefab", "Mark_Image"),
                             Unit->node()->position() + Vec3{0, 0.005f, 0}, false, 1,
                             ViceObject("SceneObject", "Mark_Case"));
  if (!mark) return;
  // Holds only until the first in-round update with a camera, which repaints the marker from the
  // data's TeamColor with a computed alpha.
  if (auto* g = Part<Graphic>(mark)) g->SetColor(color);
  UnitAddUiData(Unit)->Ui.AddObjectGroup("Information").Add("Mark_Image", mark);
}

void _2_GameManager::UnitAddNameUi(_2_UnitController* Unit, const std::string& Name, Rgba color) {
  if (!Unit) return;
  Node* tag = Public::Creat("UiObject", "NameData_Case", ViceObject("Prefab", "NameData_Case"), Vec3::Zero(),
                            false, 1, ViceObject("SceneObject", "Name_Case"));
  if (!tag) return;
  if (auto* text = Part<Text>(tag)) {
    text->SetText(Name);
    text->SetColor(color);
  }
  UnitAddUiData(Unit)->Ui.AddObjectGroup("Information").Add("NameData_Case", tag);
}

// Works in two halves. Ground pieces follow the rider even when it is dead or there is no camera;
// the marker and the name tag also need a living rider, a player and a camera, and otherwise stay
// where they were.
void _2_GameManager::UpdateUnitAttachments(_2_UnitController* R) {
  if (!R) return;
  auto* D = R->node()->GetComponent<_2_UnitUiData>();
  if (!D) return;
  const Vec3 at = R->node()->position();

  ObjectGroup* ground = D->Ui.GetObjectGroup("FollowCircle");
  if (ground && !ground->objectPacks.empty()) {
    const Vec3 body = BodyPoint(R);
    // Puts every ground piece under the body first. The loop after it moves the ring and the
    // circle to the rider's node, so this position lasts for other pieces and for a dead rider's
    // ring.
    for (ObjectPack& p : ground->objectPacks)
      if (Node* n = p.gameObject.Get()) n->SetPosition({body.x, 0.005f, body.z});
    for (ObjectPack& p : ground->objectPacks) {
      Node* n = p.gameObject.Get();
      if (!n) continue;
      if (p.Name == "AttackRange_Case") {
        // A dead rider's ring keeps the place under the body set above, and its size and colour
        // are no longer updated.
        if (R->Hp < 1) continue;
        n->SetPosition(at + Vec3{0, 0.005f, 0});
        // Size and enemy test both use AttackRange, so the drawn ring keeps matching the test as
        // the range changes.
        const float side = ReachRingSize(R->AttackRange());
        if (auto* rt = n->GetComponent<RectTransform>()) rt->SetSizeDelta({side, side});
        Ref<Image> ring = Part<Image>(n);
        if (!ring) continue;
        const bool inReach = EnemyInReach(Units, R);
        const Rgba c = ring->color();
        // A fade only starts from one of its ends, so one runs at a time.
        if ((inReach && c == Rgba::Clear()) || (!inReach && c == Rgba::White())) {
          // The direction is fixed when the fade starts: if the enemy leaves halfway, the ring
          // still finishes lighting up, and a later frame starts the way back. This relies on
          // ReachFadeColor ending on exactly White or Clear. The rider's ID keeps the task names
          // of different rings apart, and the captured Ref lets a fade outlive its ring.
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
      // Points behind the camera project mirrored, so the subtraction below is swapped for them to
      // keep the marker pointing towards the rider.
      const bool inFront = Vec3::Dot(camNode->forward(), at - camNode->position()) > 0;
      // An offset from player to rider, not a place on screen: with the rider at viewport (0.8,
      // 0.5) and the player at (0.5, 0.5) it is (0.3, 0), which is 300 pixels to the right on a
      // view 1000 pixels wide.
      const Vec3 d = inFront ? cam->WorldToViewportPoint(a) - cam->WorldToViewportPoint(b)
                             : cam->WorldToViewportPoint(b) - cam->WorldToViewportPoint(a);
      const Vec3 s = cam->ViewportToScreenPoint(d);
      auto* marker = Part<Image>(n);
      // Half the sprite's texture size in pixels; both stay 0 without a sprite, which treats the
      // marker as a point.
      float hT = 0, wT = 0;
      if (marker && marker->sprite() && marker->sprite()->texture) {
        hT = static_cast<float>(marker->sprite()->texture->height) * 0.5f;
        wT = static_cast<float>(marker->sprite()->texture->width) * 0.5f;
      }
      const ScreenInfo& screen = scene().screen();
      // With no result the marker keeps its last position, though its alpha is still refreshed
      // below.
      if (auto pos = MarkerPosition(s, screen.width, screen.height, hT, wT)) {
        SetAnchored(n, {pos->x, pos->y});
        // Read after the anchored move, so that writing z back keeps the x and y that move has
        // just produced.
        Vec3 local = n->localPosition();
        n->SetLocalPosition({local.x, local.y, pos->z});
      }
      if (auto* g = Part<Graphic>(n))
        g->SetColor(D->TeamColor.WithAlpha(MarkerAlpha(cam->WorldToViewportPoint(at))));
    } else if (p.Name == "NameData_Case") {
      // Offset and scale come from comparing the rider's body size with the player's, so a tag can
      // change when either of them grows.
      const NameTag tag = NameTagFor(R->BodySize, P->BodySize);
      const Vec3 sp = cam->WorldToScreenPoint(at);
      SetAnchored(n, Vec2{sp.x, sp.y} + tag.offset);
      n->SetLocalScale({tag.scale, tag.scale, tag.scale});
    }
  }
}

// The menu counterpart of UpdateUnitAttachments, for the player's rider alone. It has no Hp check,
// ring fade or marker placement.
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
    // Must follow the loop above, which has just put the circle under the body; this moves it back
    // to the rider's node and slightly higher than the other pieces.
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
    // A fixed lift of 280 replaces the size-based offset used in a round.
    SetAnchored(tag->gameObject.Get(), {sp.x, sp.y + 280.0f});
  }
  // The showcase rider is always in view, so its edge marker shows nothing, as in a round; left
  // alone it would sit in the screen's corner in its team colour.
  ObjectPack* mark = info ? info->Get("Mark_Image") : nullptr;
  if (Node* m = mark ? mark->gameObject.Get() : nullptr)
    if (auto* g = m->GetComponent<Graphic>()) g->SetColor(g->color().WithAlpha(0));
}

}  // namespace morvane
