/*
 * Judges whether a mesh bounds a solid by welding its corners to point ids and counting how each
 * edge between ids is walked. Check takes its tolerance from the extent of the points in use and
 * adds the result of Volume to its report. Check and Volume share one triangle walk, which drops
 * triangles with an index out of range.
 */
#include "engine/mesh/MeshCheck.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "engine/mesh/PointWelder.h"

namespace morvane {

namespace {

struct Extent {
  Vec3 min{0, 0, 0}, max{0, 0, 0};
  bool any = false;
};

// Vertices no triangle refers to are left out, since one stray far point would inflate the
// tolerance and shift the centre Volume uses. With nothing in use, both corners stay at zero.
Extent UsedExtent(const Mesh& m) {
  Extent e;
  for (const auto& tris : m.submeshes)
    for (uint32_t i : tris) {
      if (i >= m.vertices.size()) continue;
      const Vec3 p = m.vertices[i];
      e.min = e.any ? Vec3::Min(e.min, p) : p;
      e.max = e.any ? Vec3::Max(e.max, p) : p;
      e.any = true;
    }
  return e;
}

template <class F>
void ForEachTriangle(const Mesh& m, F&& f) {
  const size_t n = m.vertices.size();
  for (const auto& tris : m.submeshes)
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
      if (tris[t] < n && tris[t + 1] < n && tris[t + 2] < n) f(tris[t], tris[t + 1], tris[t + 2]);
}

}  // namespace

double MeshCheck::WeldTolerance(const Mesh& mesh) {
  const Extent e = UsedExtent(mesh);
  return WeldTolerance(e.min, e.max);
}

// Distance from the origin matters as well as size: a unit cube spanning 1000 to 1001 on x gets
// about 1e-3 from its coordinates, not 1e-6 from its extent. The last term keeps the result above
// zero for a mesh that is a single point at the origin.
double MeshCheck::WeldTolerance(Vec3 min, Vec3 max) {
  const Vec3 size = max - min;
  const double extent = std::max({size.x, size.y, size.z});
  const double far = std::max({std::fabs(min.x), std::fabs(min.y), std::fabs(min.z), std::fabs(max.x),
                               std::fabs(max.y), std::fabs(max.z)});
  // A millionth of the largest coordinate is 8 to 16 float steps there: above the rounding of
  // points computed twice, well below any feature a mesh is modelled with.
  return std::max({extent * 1e-6, far * 1e-6, 1e-12});
}

double MeshCheck::Volume(const Mesh& mesh) {
  const Extent e = UsedExtent(mesh);
  // For a closed mesh the reference point does not change the volume; for an open one the result
  // depends on it.
  const double cx = (double(e.min.x) + e.max.x) / 2, cy = (double(e.min.y) + e.max.y) / 2,
               cz = (double(e.min.z) + e.max.z) / 2;
  double sum = 0;
  ForEachTriangle(mesh, [&](uint32_t a, uint32_t b, uint32_t c) {
    const Vec3 p = mesh.vertices[a], q = mesh.vertices[b], r = mesh.vertices[c];
    const double ax = p.x - cx, ay = p.y - cy, az = p.z - cz;
    const double bx = q.x - cx, by = q.y - cy, bz = q.z - cz;
    const double qx = r.x - cx, qy = r.y - cy, qz = r.z - cz;
    sum += ax * (by * qz - bz * qy) + ay * (bz * qx - bx * qz) + az * (bx * qy - by * qx);
  });
  return sum / 6;
}

HullReport MeshCheck::Check(const Mesh& mesh) {
  HullReport report;
  PointWelder welder(WeldTolerance(mesh) / 4);
  // Per undirected edge: how often it is walked from its lower id, and from its higher one.
  std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> edges;
  ForEachTriangle(mesh, [&](uint32_t a, uint32_t b, uint32_t c) {
    const uint32_t id[3] = {welder.Id(mesh.vertices[a]), welder.Id(mesh.vertices[b]),
                            welder.Id(mesh.vertices[c])};
    // A triangle with two corners welded together is a sliver without a proper third edge;
    // counting its walks would make its neighbours' edges look crowded.
    if (id[0] == id[1] || id[1] == id[2] || id[2] == id[0]) return;
    ++report.triangles;
    const Vec3 u = mesh.vertices[b] - mesh.vertices[a], v = mesh.vertices[c] - mesh.vertices[a];
    report.area += 0.5 * Vec3::Cross(u, v).Magnitude();
    for (int k = 0; k < 3; ++k) {
      uint32_t from = id[k], to = id[(k + 1) % 3];
      const bool forward = from < to;
      if (!forward) std::swap(from, to);
      // The lower id goes in the high half, so both directions share one entry: a walk from 7 to 3
      // lands on edge (3, 7) and counts in second.
      auto& e = edges[(uint64_t{from} << 32) | to];
      ++(forward ? e.first : e.second);
    }
  });
  for (const auto& [key, e] : edges) {
    // Counts (1, 1) are sound. (1, 0) is a border and (2, 0) two triangles facing inconsistently,
    // both open; (2, 1) is crowded and not also counted as open.
    if (e.first + e.second > 2)
      ++report.crowdedEdges;
    else if (e.first != 1 || e.second != 1)
      ++report.openEdges;
  }
  report.volume = Volume(mesh);
  return report;
}

}  // namespace morvane
