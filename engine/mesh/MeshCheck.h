// Checks of a mesh as the surface of a solid: closed, and the volume it encloses.
#pragma once

#include <cstddef>

#include "engine/mesh/Mesh.h"

namespace morvane {

/// What MeshCheck::Check found.
struct HullReport {
  size_t triangles = 0;     ///< triangles with three distinct points
  size_t openEdges = 0;     ///< edges not walked exactly once each way by two triangles
  size_t crowdedEdges = 0;  ///< edges of more than two triangles
  double volume = 0;        ///< signed enclosed volume
  double area = 0;          ///< surface area
  bool closed() const { return triangles > 0 && openEdges == 0 && crowdedEdges == 0; }
};

class MeshCheck {
 public:
  /// Distance under which two points of the mesh count as one: scaled to the mesh's size, and
  /// never below a few float steps at the mesh's largest coordinate. The slicer welds with it.
  static double WeldTolerance(const Mesh& mesh);
  /// The same for a mesh whose used points span min to max.
  static double WeldTolerance(Vec3 min, Vec3 max);
  /// Points are matched by position within a quarter of the weld tolerance; closed means every
  /// edge is shared by exactly two triangles that walk it in opposite directions.
  static HullReport Check(const Mesh& mesh);
  /// Signed enclosed volume summed in double about the bounds' centre, which keeps small pieces
  /// far from the origin exact where the sum about the origin would cancel away their digits.
  static double Volume(const Mesh& mesh);
};

}  // namespace morvane
