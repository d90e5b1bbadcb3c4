// The hub's node helpers and geometry.
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "framework/Public.h"

namespace morvane {

namespace {

Node* FindPreOrder(Node* n, std::string_view childName, std::optional<std::string_view> fatherName) {
  if (n->name() == childName) {
    if (!fatherName) return n;
    if (Node* p = n->parent(); p && p->name() == *fatherName) return n;
  }
  for (int i = 0; i < n->childCount(); ++i)
    if (Node* found = FindPreOrder(n->GetChild(i), childName, fatherName)) return found;
  return nullptr;
}

}  // namespace

Node* Public::GetChild(Node* root, std::string_view childName, std::optional<std::string_view> fatherName) {
  return root ? FindPreOrder(root, childName, fatherName) : nullptr;
}

// The children are re-read at every index: activation hooks may add or remove siblings.

Node* Public::OpenOnceChild(Node* father, const std::string& name, bool isCloseOther) {
  if (!father) return nullptr;
  Node* found = nullptr;
  for (int i = 0; i < father->childCount(); ++i) {
    Node* c = father->GetChild(i);
    if (c->name() == name) {
      c->SetActive(true);
      found = c;
    } else if (isCloseOther && c->activeSelf()) {
      c->SetActive(false);
    }
  }
  return found;
}

Node* Public::OpenOnlyChilds(Node* father, const std::vector<std::string>& names) {
  if (!father || names.empty()) return nullptr;
  Node* found = nullptr;
  for (int i = 0; i < father->childCount(); ++i) {
    Node* c = father->GetChild(i);
    for (size_t j = 0; j < names.size(); ++j) {
      // A child named only later in the list is switched off against the first name and back
      // on against its own, within this call.
      if (j == 0) {
        if (c->name() == names[0]) {
          c->SetActive(true);
          found = c;
        } else if (c->activeSelf()) {
          c->SetActive(false);
        }
      } else if (c->name() == names[j]) {
        c->SetActive(true);
      }
    }
  }
  return found;
}

void Public::CloseChild(Node* father, const std::vector<std::string>& names) {
  if (!father) return;
  for (int i = 0; i < father->childCount(); ++i) {
    Node* c = father->GetChild(i);
    for (const std::string& n : names)
      if (c->name() == n) {
        c->SetActive(false);
        break;
      }
  }
}

Vec3 Public::GetUnitDirection(Vec3 v) {
  return v * (1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
}

Vec3 Public::GetUnitDirection(Vec2 v) {
  return Vec3(v.x, v.y, 0) * (1.0f / std::sqrt(v.x * v.x + v.y * v.y));
}

Vec3 Public::GetRandomPos(float minDistance, float maxDistance, bool is3D) {
  Scene* s = Instance && Instance->node() ? Instance->node()->scene() : Scene::Current();
  if (!s) return Vec3();
  Random& rnd = s->random();
  Vec3 r = is3D ? rnd.insideUnitSphere() * (maxDistance - minDistance)
                : Vec3(rnd.insideUnitCircle() * (maxDistance - minDistance));
  float len = r.Magnitude();
  Vec3 unit = len > 0.00001f ? r / len : Vec3();
  Vec3 p = unit * (len + minDistance);
  return is3D ? p : Vec3(p.x, 0, p.y);
}

Vec3 Public::GetIntersectWithLineAndPlane(Vec3 point, Vec3 direct, Vec3 planeNormal, Vec3 planePoint) {
  Vec3 d = direct.Normalized();
  return point + d * (Vec3::Dot(planePoint - point, planeNormal) / Vec3::Dot(d, planeNormal));
}

int Public::GetTextWidth(const Text* tex) {
  if (!tex) return 0;
  const FontMetrics& metrics = FontMetrics::Current();
  float width = 0;
  // The rich-text tags are not drawn, so they take no width; sizes inside tags still count at the
  // element's own size, as the engine the game comes from measures it.
  for (const TextRun& run : tex->Runs())
    for (uint32_t cp : DecodeUtf8(run.text))
      width += metrics.Advance(cp, static_cast<float>(tex->fontSize()), FontStyle::Normal, tex->font());
  return static_cast<int>(width);
}

}  // namespace morvane
