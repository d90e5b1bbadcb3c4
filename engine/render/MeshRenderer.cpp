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
  const Node* n = node();
  if (!m) return {n->position(), {}};
  // Most renderers stand still: the world box is kept while the node's transform and the mesh's
  // box are those it was made from.
  if (n == boundsNode_ && n->transformVersion() == boundsVersion_ && m->bounds.center == meshBounds_.center &&
      m->bounds.extents == meshBounds_.extents)
    return worldBounds_;
  worldBounds_ = TransformBounds(m->bounds, n->localToWorld());
  meshBounds_ = m->bounds;
  boundsNode_ = n;
  boundsVersion_ = n->transformVersion();  // read after localToWorld: any later move bumps it
  return worldBounds_;
}

void MeshRenderer::Collect(RenderCollector& out) const {
  if (const Mesh* m = mesh()) out.AddMesh(*m, node()->localToWorld(), sharedMaterials, sortingOrder);
}

}  // namespace morvane
