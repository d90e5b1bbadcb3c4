// Triangulation of plane polygons with holes: holes are bridged into their outer boundary, then the
// result is cut into triangles by ear clipping. Meant for the few dozen points of a low-poly cross
// section, not for large polygons (the work grows with the cube of the point count).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace morvane {

class PolygonTriangulator {
 public:
  /// Triangles (three indices into points each, counter-clockwise) covering the loops. Each loop
  /// lists indices into points; counter-clockwise loops are outer boundaries, clockwise ones holes
  /// of the smallest outer loop around them. Loops of fewer than three points, and holes that no
  /// outer loop contains, are left out.
  static std::vector<uint32_t> Triangulate(const std::vector<Vec2>& points,
                                           const std::vector<std::vector<uint32_t>>& loops);
  /// Twice the signed area of a loop: positive when counter-clockwise.
  static double SignedArea2(const std::vector<Vec2>& points, const std::vector<uint32_t>& loop);
};

}  // namespace morvane
