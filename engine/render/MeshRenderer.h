// Draws the mesh of the node's MeshFilter, one material per submesh.
#pragma once

#include "engine/render/Renderer.h"

namespace morvane {

class MeshFilter;

class MeshRenderer : public Renderer {
  MORVANE_COMPONENT(MeshRenderer)
 public:
  /// The mesh of the MeshFilter on the same node, or null.
  const Mesh* mesh() const;
  /// The mesh's bounds under the node's transform; a zero box at the node without a mesh.
  Bounds bounds() const override;
  void Collect(RenderCollector& out) const override;

 private:
  mutable Bounds worldBounds_, meshBounds_;
  mutable const Node* boundsNode_ = nullptr;
  mutable uint32_t boundsVersion_ = 0;
  // The filter mesh() found last; looked up again once it is gone or no longer the node's.
  mutable Handle filter_;
};

}  // namespace morvane
