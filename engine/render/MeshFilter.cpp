/*
 * Registers the MeshFilter component and computes the axis-aligned box enclosing a transformed
 * box.
 */
#include "engine/render/MeshFilter.h"

#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(MeshFilter);

Bounds TransformBounds(const Bounds& b, const Mat4& m) {
  Bounds out;
  out.center = m.MultiplyPoint3x4(b.center);
  // Absolute values keep extents from cancelling or turning negative: a quarter turn about z swaps
  // x and y.
  for (int r = 0; r < 3; ++r)
    out.extents[r] = std::fabs(m.at(r, 0)) * b.extents.x + std::fabs(m.at(r, 1)) * b.extents.y +
                     std::fabs(m.at(r, 2)) * b.extents.z;
  return out;
}

}  // namespace morvane
