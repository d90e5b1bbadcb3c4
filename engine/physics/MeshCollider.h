// A collider made of a mesh: a static triangle surface, or its convex hull.
#pragma once

#include "engine/mesh/Mesh.h"
#include "engine/physics/Collider.h"

namespace morvane {

/// The mesh's triangles as a surface (static only), or their convex hull when `convex`. On a
/// Rigidbody the hull is always used, as bodies cannot carry concave surfaces. Edits of the mesh
/// (`Mesh::Touch`) are picked up at the next step.
class MeshCollider : public Collider {
  MORVANE_COMPONENT(MeshCollider)
 public:
  const MeshRef& mesh() const { return mesh_; }
  void SetMesh(MeshRef m);
  bool convex() const { return convex_; }
  void SetConvex(bool c);
  ColliderShape shape() const override;
  void Reflect(Reflector& r) override;

 private:
  MeshRef mesh_;
  bool convex_ = false;
};

}  // namespace morvane
