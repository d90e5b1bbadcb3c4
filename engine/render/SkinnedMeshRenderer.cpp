/*
 * Draws a mesh whose vertices each follow a single bone, falling back to a plain mesh draw when
 * the skinning data doesn't fit. Bind poses come from the mesh or from a capture of the current
 * pose, and Palette combines them with the bones' present transforms. Collect hands that palette
 * to the view, while bounds applies it to the vertices on the CPU.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(SkinnedMeshRenderer);

// Needs exactly one bone index per vertex; a mismatch in count selects the unskinned path.
bool SkinnedMeshRenderer::skinned() const {
  return sharedMesh && !bones.empty() && sharedMesh->boneIndices.size() == sharedMesh->vertices.size();
}

void SkinnedMeshRenderer::CaptureBindPose() {
  Capture();
}

void SkinnedMeshRenderer::Capture() const {
  captured_.clear();
  const Mat4& self = node()->localToWorld();
  // Takes mesh space to bone space at the moment of capture. The identity for a missing bone keeps
  // entries aligned with the bone list.
  for (auto& b : bones) captured_.push_back(b ? b->worldToLocal() * self : Mat4::Identity());
}

void SkinnedMeshRenderer::OnCreated() {
  if (!sharedMesh || sharedMesh->bindposes.size() != bones.size()) CaptureBindPose();
}

const std::vector<Mat4>& SkinnedMeshRenderer::BindPoses() const {
  if (sharedMesh && sharedMesh->bindposes.size() == bones.size()) return sharedMesh->bindposes;
  // A changed bone count makes the old capture unusable, so the pose at this call becomes the bind
  // pose.
  if (captured_.size() != bones.size()) Capture();
  return captured_;
}

std::vector<Mat4> SkinnedMeshRenderer::Palette() const {
  std::vector<Mat4> p;
  if (!skinned()) return p;
  const auto& bind = BindPoses();
  const Mat4& self = node()->localToWorld();
  p.reserve(bones.size());
  // A destroyed bone leaves its vertices with the renderer's node.
  for (size_t i = 0; i < bones.size(); ++i) p.push_back(bones[i] ? bones[i]->localToWorld() * bind[i] : self);
  return p;
}

std::vector<Vec3> SkinnedMeshRenderer::SkinnedVertices() const {
  std::vector<Vec3> out;
  if (!sharedMesh) return out;
  out.reserve(sharedMesh->vertices.size());
  if (!skinned()) {
    const Mat4& m = node()->localToWorld();
    for (Vec3 v : sharedMesh->vertices) out.push_back(m.MultiplyPoint3x4(v));
    return out;
  }
  std::vector<Mat4> palette = Palette();
  for (size_t i = 0; i < sharedMesh->vertices.size(); ++i) {
    uint16_t b = sharedMesh->boneIndices[i];
    // An index past the palette follows the renderer's node, as a destroyed bone's vertices do.
    const Mat4& m = b < palette.size() ? palette[b] : node()->localToWorld();
    out.push_back(m.MultiplyPoint3x4(sharedMesh->vertices[i]));
  }
  return out;
}

Bounds SkinnedMeshRenderer::bounds() const {
  if (!sharedMesh || sharedMesh->vertices.empty()) return {node()->position(), {}};
  if (!skinned()) return TransformBounds(sharedMesh->bounds, node()->localToWorld());
  // Skins every vertex on each call, so the box follows the pose. The check above guarantees that
  // v[0] exists.
  std::vector<Vec3> v = SkinnedVertices();
  Vec3 mn = v[0], mx = v[0];
  for (Vec3 p : v) {
    mn = Vec3::Min(mn, p);
    mx = Vec3::Max(mx, p);
  }
  return Bounds::FromMinMax(mn, mx);
}

void SkinnedMeshRenderer::Collect(RenderCollector& out) const {
  if (!sharedMesh) return;
  if (!skinned()) {
    out.AddMesh(*sharedMesh, node()->localToWorld(), sharedMaterials, sortingOrder);
    return;
  }
  std::vector<Mat4> palette = Palette();
  DrawOptions o;
  // The palette goes in first because the draw needs its offset. It already leads to world space,
  // hence the identity model matrix below.
  o.boneOffset = out.AddBones(palette);
  o.boneCount = static_cast<uint32_t>(palette.size());
  out.AddMesh(*sharedMesh, Mat4::Identity(), sharedMaterials, sortingOrder, o);
}

void SkinnedMeshRenderer::Reflect(Reflector& r) {
  Renderer::Reflect(r);
  r.Field("mesh", sharedMesh);
  r.Field("bones", bones);
}

}  // namespace morvane
