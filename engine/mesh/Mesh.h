// Triangle meshes with submeshes (one material each).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

namespace morvane {

/// A triangle mesh. Front faces are clockwise seen from outside (left-handed), so a face's outward
/// normal is (b - a) x (c - a).
class Mesh : public Asset {
 public:
  static constexpr const char* kKind = "Mesh";
  const char* Kind() const override { return kKind; }

  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;  ///< per vertex; empty until computed
  std::vector<Vec2> uv;       ///< per vertex; may be empty
  std::vector<Rgba> colors;   ///< per vertex; may be empty (white)
  /// Rigid skinning: the bone each vertex follows (index into a skinned renderer's bones); may be empty.
  std::vector<uint16_t> boneIndices;
  /// Per bone: mesh space to the bone's space at bind time. Empty: the renderer captures them.
  std::vector<Mat4> bindposes;
  /// Triangle lists, three indices per triangle, one list per submesh.
  std::vector<std::vector<uint32_t>> submeshes;
  Bounds bounds;
  /// Rewritten every frame (particles, trails): backends keep it in a streaming buffer.
  bool dynamic = false;
  /// Bumped on every change, so backends re-upload.
  uint32_t version = 1;
  uint32_t backendId = 0;  ///< owned by the backend

  size_t triangleCount() const;
  void RecalculateBounds();
  /// Flat-enough smooth normals: area-weighted per vertex.
  void RecalculateNormals();
  /// Marks the mesh changed (after editing the arrays directly).
  void Touch() { ++version; }
  /// Signed enclosed volume with every vertex scaled component-wise by scale: the sum over all
  /// triangles of p0 . (p1 x p2) / 6. Positive for a closed mesh whose faces point outward.
  float SignedVolume(Vec3 scale = Vec3::One()) const;
  /// A deep copy not known to any backend.
  std::shared_ptr<Mesh> Clone() const;
  /// Drops every vertex and triangle.
  void Clear();
};
using MeshRef = std::shared_ptr<Mesh>;

}  // namespace morvane
