#include "engine/mesh/Mesh.h"

namespace morvane {

size_t Mesh::triangleCount() const {
  size_t n = 0;
  for (auto& s : submeshes) n += s.size() / 3;
  return n;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  Vec3 mn = vertices[0], mx = vertices[0];
  for (const Vec3& v : vertices) {
    mn = Vec3::Min(mn, v);
    mx = Vec3::Max(mx, v);
  }
  bounds = Bounds::FromMinMax(mn, mx);
  Touch();
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vec3{});
  for (auto& s : submeshes)
    for (size_t i = 0; i + 2 < s.size(); i += 3) {
      uint32_t a = s[i], b = s[i + 1], c = s[i + 2];
      if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
      // Clockwise front faces (left-handed): the face normal is (b - a) x (c - a).
      Vec3 n = Vec3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
  for (auto& n : normals) n = n.Normalized();
  Touch();
}

}  // namespace morvane
