// The node side of the slicer: planes from world to mesh space, and the hull nodes.
#include "engine/slicing/NodeSlicer.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/mesh/MeshSlicer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace morvane {

std::optional<SlicedNodes> NodeSlicer::Slice(Node* node, Vec3 worldPoint, Vec3 worldNormal,
                                             const std::shared_ptr<Material>& capMaterial) {
  auto* filter = node ? node->GetComponent<MeshFilter>() : nullptr;
  if (!filter || !filter->sharedMesh() || !node->scene()) return std::nullopt;
  const Mesh& mesh = *filter->sharedMesh();
  // Points go back through the inverse transform; normals through the transpose of the forward
  // one, which keeps them perpendicular to the plane under non-uniform scale.
  const Mat4& toWorld = node->localToWorld();
  Vec3 point = node->InverseTransformPoint(worldPoint);
  Vec3 normal = toWorld.Transposed().MultiplyVector(worldNormal);

  auto* renderer = node->GetComponent<MeshRenderer>();
  std::vector<MaterialRef> materials = renderer ? renderer->sharedMaterials : std::vector<MaterialRef>{};
  // A piece cut again draws its new cap with the cap it already has (also when that is none).
  auto same = std::find(materials.begin(), materials.end(), capMaterial);
  int cap = static_cast<int>(same - materials.begin());
  if (same == materials.end()) {
    cap = static_cast<int>(std::max(mesh.submeshes.size(), materials.size()));
    MaterialRef fill = materials.empty() ? nullptr : materials.back();
    materials.resize(cap, fill);
    materials.push_back(capMaterial);
  }
  auto cut = MeshSlicer::Slice(mesh, point, normal, cap);
  if (!cut) return std::nullopt;

  SlicedNodes out;
  for (auto [slot, hull] : {std::pair{&out.upper, cut->upper}, std::pair{&out.lower, cut->lower}}) {
    Node* n = node->scene()->CreateNode(node->name());
    n->SetLocalPosition(node->localPosition());
    n->SetLocalRotation(node->localRotation());
    n->SetLocalScale(node->localScale());
    n->AddComponent<MeshFilter>()->SetSharedMesh(hull);
    n->AddComponent<MeshRenderer>()->SetSharedMaterials(materials);
    *slot = n;
  }
  return out;
}

}  // namespace morvane
