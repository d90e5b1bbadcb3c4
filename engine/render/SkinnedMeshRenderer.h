// Rigid skinning: each vertex of the mesh follows one bone node. Bind poses come from the mesh or,
// when it has none, are captured from the pose at creation (the template's pose).
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

namespace morvane {

class SkinnedMeshRenderer : public Renderer {
  MORVANE_COMPONENT(SkinnedMeshRenderer)
 public:
  MeshRef sharedMesh;
  /// The nodes the mesh's bone indices refer to.
  std::vector<NodeRef> bones;

  /// The box around the skinned vertices in the current pose.
  Bounds bounds() const override;
  void Collect(RenderCollector& out) const override;
  /// Takes the current pose as the bind pose (after changing bones by hand).
  void CaptureBindPose();
  /// Per bone: bone world matrix times bind pose (mesh space to world); empty when not skinned.
  std::vector<Mat4> Palette() const;
  /// The skinned vertex positions in world space.
  std::vector<Vec3> SkinnedVertices() const;

  void OnCreated() override;
  void Reflect(Reflector& r) override;

 private:
  bool skinned() const;
  const std::vector<Mat4>& BindPoses() const;
  void Capture() const;
  mutable std::vector<Mat4> captured_;
};

}  // namespace morvane
