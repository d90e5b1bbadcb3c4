// Merging points that lie within a tolerance of each other into one id, on a hashed grid.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace morvane {

/// Ids count up from 0, each keeping the position of the first point given it.
class PointWelder {
 public:
  explicit PointWelder(double tolerance)
      : tol2_(tolerance * tolerance), cell_(std::max(tolerance * 2, 1e-30)) {}

  /// The id of the first point kept within the tolerance, else a new id. Points welded one by one
  /// this way keep their ids more than the tolerance apart.
  uint32_t Id(Vec3 p) {
    const int64_t found = Near(p);
    if (found >= 0) return ids_[found];
    const uint32_t id = static_cast<uint32_t>(reps_.size());
    reps_.push_back(p);
    Keep(p, id);
    return id;
  }

  /// Ids for a batch of points (before any Id), joined wherever two lie within the tolerance,
  /// however far the chain runs: points that a welding with a smaller tolerance puts together
  /// always share an id here. Later points (Id) take the id of any of them within the tolerance.
  std::vector<uint32_t> Cluster(const std::vector<Vec3>& points) {
    std::vector<uint32_t> up(points.size());
    std::iota(up.begin(), up.end(), 0u);
    auto find = [&](uint32_t x) {
      while (up[x] != x) x = up[x] = up[up[x]];
      return x;
    };
    std::unordered_map<uint64_t, std::vector<uint32_t>> grid;
    for (uint32_t i = 0; i < points.size(); ++i) {
      ForNear(grid, points[i], [&](uint32_t j) {
        if (Within(points[i], points[j])) up[find(i)] = find(j);
      });
      grid[Key(Cell(points[i].x), Cell(points[i].y), Cell(points[i].z))].push_back(i);
    }
    std::unordered_map<uint32_t, uint32_t> idOfRoot;
    std::vector<uint32_t> out(points.size());
    for (uint32_t i = 0; i < points.size(); ++i) {
      auto [it, added] = idOfRoot.emplace(find(i), static_cast<uint32_t>(reps_.size()));
      if (added) reps_.push_back(points[i]);
      out[i] = it->second;
      Keep(points[i], it->second);
    }
    return out;
  }

  /// The position an id keeps.
  Vec3 Position(uint32_t id) const { return reps_[id]; }
  size_t size() const { return reps_.size(); }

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
  bool Within(Vec3 p, Vec3 q) const {
    const double ex = double(q.x) - p.x, ey = double(q.y) - p.y, ez = double(q.z) - p.z;
    return ex * ex + ey * ey + ez * ez <= tol2_;
  }
  // Calls f with every point index in the cells around p (cells are twice the tolerance wide).
  template <class F>
  void ForNear(const std::unordered_map<uint64_t, std::vector<uint32_t>>& grid, Vec3 p, F&& f) const {
    const int64_t cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          auto it = grid.find(Key(cx + dx, cy + dy, cz + dz));
          if (it != grid.end())
            for (uint32_t i : it->second) f(i);
        }
  }
  // The first kept point within the tolerance, or -1.
  int64_t Near(Vec3 p) const {
    int64_t found = -1;
    ForNear(grid_, p, [&](uint32_t i) {
      if ((found < 0 || i < found) && Within(p, kept_[i])) found = i;
    });
    return found;
  }
  void Keep(Vec3 p, uint32_t id) {
    grid_[Key(Cell(p.x), Cell(p.y), Cell(p.z))].push_back(static_cast<uint32_t>(kept_.size()));
    kept_.push_back(p);
    ids_.push_back(id);
  }

  double tol2_, cell_;
  std::vector<Vec3> reps_;  // per id
  std::vector<Vec3> kept_;  // every point kept, with its id
  std::vector<uint32_t> ids_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> grid_;
};

}  // namespace morvane
