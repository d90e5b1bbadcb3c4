// Triangle meshes with submeshes (one material each).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

namespace morvane {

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
  /// Triangle lists, three indices per triangle, one list per submesh.
  std::vector<std::vector<uint32_t>> submeshes;
  Bounds bounds;
  /// Bumped on every change, so backends re-upload.
  uint32_t version = 1;
  uint32_t backendId = 0;  ///< owned by the backend

  size_t triangleCount() const;
  void RecalculateBounds();
  /// Flat-enough smooth normals: area-weighted per vertex.
  void RecalculateNormals();
  /// Marks the mesh changed (after editing the arrays directly).
  void Touch() { ++version; }
};
using MeshRef = std::shared_ptr<Mesh>;

}  // namespace morvane
