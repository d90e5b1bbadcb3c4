// Triangulation of plane polygons with holes: holes are bridged into their outer boundary, then the
// result is cut into triangles by ear clipping. Meant for the few dozen points of a low-poly cross
// section, not for large polygons (the work grows with the cube of the point count).
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"

namespace morvane {

/// A point in a plane, in double so that a small cross-section far from the origin keeps its shape.
struct PlanePoint {
  double x = 0, y = 0;
};

class PolygonTriangulator {
 public:
  /// Triangles (three indices into points each, counter-clockwise) filling the loops. Each loop
  /// lists indices into points and has the region to fill on its left: counter-clockwise loops
  /// are outlines, clockwise ones holes of the smallest outline around them (of the same group
  /// when groups gives one per loop, else of any). Whatever the loops' shape, each edge of a loop
  /// of three or more points is walked by one triangle and every other edge of the triangles
  /// twice, once each way, so the triangles close exactly what the loops bound. A hole no outline
  /// contains is filled as a face of its own, turned over; loops under three points are left out.
  /// edges, when given, holds the undirected edges (EdgeKey) the surface around already has: the
  /// triangles avoid adding another edge between the same two points where they can (a third
  /// triangle on an edge), and their own edges are added to it.
  static std::vector<uint32_t> Triangulate(const std::vector<PlanePoint>& points,
                                           const std::vector<std::vector<uint32_t>>& loops,
                                           const std::vector<int>& groups = {},
                                           std::unordered_set<uint64_t>* edges = nullptr);
  static std::vector<uint32_t> Triangulate(const std::vector<Vec2>& points,
                                           const std::vector<std::vector<uint32_t>>& loops);
  /// The key of the undirected edge between points a and b.
  static uint64_t EdgeKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
  }
  /// Twice the signed area of a loop: positive when counter-clockwise.
  static double SignedArea2(const std::vector<PlanePoint>& points, const std::vector<uint32_t>& loop);
  static double SignedArea2(const std::vector<Vec2>& points, const std::vector<uint32_t>& loop);
};

}  // namespace morvane
