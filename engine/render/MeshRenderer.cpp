#include "engine/render/MeshRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(MeshRenderer);

const Mesh* MeshRenderer::mesh() const {
  auto* f = node()->GetComponent<MeshFilter>();
  return f ? f->mesh.get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
  const Mesh* m = mesh();
  if (!m) return {node()->position(), {}};
  return TransformBounds(m->bounds, node()->localToWorld());
}

void MeshRenderer::Collect(RenderCollector& out) const {
  if (const Mesh* m = mesh()) out.AddMesh(*m, node()->localToWorld(), sharedMaterials, sortingOrder);
}

}  // namespace morvane
