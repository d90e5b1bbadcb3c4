/*
 * Derives bounds, normals and volume from the vertex and index arrays. Callers may edit those
 * arrays directly, so derived data is stale until recalculated. The normal and volume loops skip
 * triangles with an index out of range and ignore a trailing incomplete one.
 */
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
  // Starting from a real vertex, not zero, keeps the origin out of the bounds of a mesh that lies
  // away from it.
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
      // The cross product's length is twice the face's area, so adding it unnormalized gives the
      // area weighting: a face of area 2 pulls twice as hard as one of area 1.
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
  for (auto& n : normals) n = n.Normalized();
  Touch();
}

float Mesh::SignedVolume(Vec3 scale) const {
  // Summed in double: big props of many triangles would otherwise drift in the last digits.
  double sum = 0;
  const size_t n = vertices.size();
  for (auto& s : submeshes)
    for (size_t i = 0; i + 2 < s.size(); i += 3) {
      if (s[i] >= n || s[i + 1] >= n || s[i + 2] >= n) continue;
      Vec3 p0 = Vec3::Scale(vertices[s[i]], scale);
      Vec3 p1 = Vec3::Scale(vertices[s[i + 1]], scale);
      Vec3 p2 = Vec3::Scale(vertices[s[i + 2]], scale);
      // Six times the signed volume of the tetrahedron from the origin to this face; faces seen
      // from behind subtract.
      sum += static_cast<double>(Vec3::Dot(p0, Vec3::Cross(p1, p2)));
    }
  return static_cast<float>(sum / 6.0);
}

std::shared_ptr<Mesh> Mesh::Clone() const {
  auto m = std::make_shared<Mesh>(*this);
  // The member-wise copy brings the source's backendId along, and two meshes must not share one.
  m->backendId = 0;
  m->version = 1;
  return m;
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  uv.clear();
  colors.clear();
  boneIndices.clear();
  bindposes.clear();
  submeshes.clear();
  bounds = {};
  Touch();
}

}  // namespace morvane
