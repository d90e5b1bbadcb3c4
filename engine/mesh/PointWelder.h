// Merging points that lie within a tolerance of each other into one id, on a hashed grid.
#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace morvane {

/// Every point gets the id of the first earlier point within the tolerance, else a new one. Ids
/// count up from 0 and each keeps the position it was first seen at, so kept points are always
/// more than the tolerance apart.
class PointWelder {
 public:
  explicit PointWelder(double tolerance)
      : tol2_(tolerance * tolerance), cell_(std::max(tolerance * 2, 1e-30)) {}

  uint32_t Id(Vec3 p) {
    const int64_t cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          auto it = grid_.find(Key(cx + dx, cy + dy, cz + dz));
          if (it == grid_.end()) continue;
          for (uint32_t id : it->second) {
            const Vec3 q = points_[id];
            const double ex = double(q.x) - p.x, ey = double(q.y) - p.y, ez = double(q.z) - p.z;
            if (ex * ex + ey * ey + ez * ez <= tol2_) return id;
          }
        }
    const uint32_t id = static_cast<uint32_t>(points_.size());
    points_.push_back(p);
    grid_[Key(cx, cy, cz)].push_back(id);
    return id;
  }
  /// The position an id keeps.
  Vec3 Position(uint32_t id) const { return points_[id]; }
  size_t size() const { return points_.size(); }

 private:
  int64_t Cell(float v) const {
    const double c = std::floor(v / cell_);
    return c > -4e18 && c < 4e18 ? static_cast<int64_t>(c) : 0;  // NaN and far-off points share a cell
  }
  static uint64_t Key(int64_t x, int64_t y, int64_t z) {
    // Cells wrap around in 21 bits per axis: a collision only costs a few more distance tests.
    return (static_cast<uint64_t>(x & 0x1FFFFF) << 42) | (static_cast<uint64_t>(y & 0x1FFFFF) << 21) |
           static_cast<uint64_t>(z & 0x1FFFFF);
  }
  double tol2_, cell_;
  std::vector<Vec3> points_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> grid_;
};

}  // namespace morvane
