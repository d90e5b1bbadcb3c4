// Holds the mesh a node's MeshRenderer draws.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/mesh/Mesh.h"

namespace morvane {

class MeshFilter : public Component {
  MORVANE_COMPONENT(MeshFilter)
 public:
  /// Shared between every filter that uses it; replace it rather than edit a shared one.
  MeshRef mesh;

  MeshRef sharedMesh() const { return mesh; }
  void SetSharedMesh(MeshRef m) { mesh = std::move(m); }
  void Reflect(Reflector& r) override { r.Field("mesh", mesh); }
};

/// The world box around a local box under a transform.
Bounds TransformBounds(const Bounds& local, const Mat4& m);

}  // namespace morvane
