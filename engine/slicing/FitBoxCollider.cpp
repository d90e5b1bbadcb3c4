// Box colliders fitted to a node's mesh (for the hulls of the slicer).
#include "engine/core/Node.h"
#include "engine/render/MeshFilter.h"
#include "engine/slicing/FittedBoxCollider.h"
#include "engine/slicing/NodeSlicer.h"

namespace morvane {

BoxCollider* NodeSlicer::FitBoxCollider(Node* node) {
  // A thing knocked away whole again (or taken from its pool again) keeps the one it has.
  auto* box = node->GetComponent<FittedBoxCollider>();
  if (!box) box = node->AddComponent<FittedBoxCollider>();
  auto* filter = node->GetComponent<MeshFilter>();
  Bounds b{Vec3::Zero(), Vec3{0.5f, 0.5f, 0.5f}};
  if (filter && filter->sharedMesh() && !filter->sharedMesh()->vertices.empty()) {
    const auto& v = filter->sharedMesh()->vertices;
    Vec3 mn = v[0], mx = v[0];
    for (const Vec3& p : v) {
      mn = Vec3::Min(mn, p);
      mx = Vec3::Max(mx, p);
    }
    b = Bounds::FromMinMax(mn, mx);
  }
  box->SetCenter(b.center);
  box->SetSize(b.size());
  return box;
}

}  // namespace morvane
