#include "engine/render/MeshRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(MeshRenderer);

namespace {
// mesh()'s search, kept out of line so that the check of the filter found before stays small
// enough to go inline into bounds() and Collect().
[[gnu::noinline]] const Mesh* FindFilterMesh(const Node* n, Handle& found) {
  auto* f = n->GetComponent<MeshFilter>();
  found = f ? static_cast<const Object*>(f)->handle() : Handle{};
  return f ? f->mesh.get() : nullptr;
}
}  // namespace

const Mesh* MeshRenderer::mesh() const {
  // A node's components are only ever appended, so the first filter stays the first while it is
  // on the node and not going.
  const Node* n = node();
  if (auto* o = filter_.Get()) {
    auto* f = static_cast<const MeshFilter*>(static_cast<const Component*>(o));
    if (f->node() == n && !f->IsDestroyPending()) return f->mesh.get();
  }
  return FindFilterMesh(n, filter_);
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
