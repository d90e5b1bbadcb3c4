// Merging points that lie within a tolerance of each other into one id, on a hashed grid.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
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
    // Every point goes in first and meets every other within the tolerance: the groups are the
    // chains of such pairs, whichever way each pair is met. The points are kept as they go in,
    // so the grid that finds later points finds these pairs too; points kept before the batch
    // take no part.
    const uint32_t base = static_cast<uint32_t>(kept_.size());
    grid_.Reserve(kept_.size() + points.size());
    kept_.reserve(kept_.size() + points.size());
    for (const Vec3& p : points) {
      grid_.Add(CellKey(p), static_cast<uint32_t>(kept_.size()));
      kept_.push_back(p);
    }
    for (uint32_t i = 0; i < points.size(); ++i) {
      // A point where an earlier one lies (a seam's corners) meets whatever that one meets.
      bool seen = false;
      grid_.ForCell(CellKey(points[i]), [&](uint32_t k) {
        if (!seen && k >= base && k - base < i && kept_[k] == points[i]) {
          seen = true;
          up[find(i)] = find(k - base);
        }
      });
      if (seen) continue;
      ForNear(grid_, points[i], [&](uint32_t k) {
        if (k < base) return;
        const uint32_t j = k - base;
        if (j != i && Within(points[i], points[j])) up[find(i)] = find(j);
      });
    }
    // Ids in the order of each group's first point.
    std::vector<uint32_t> idOfRoot(points.size(), UINT32_MAX);
    std::vector<uint32_t> out(points.size());
    ids_.reserve(ids_.size() + points.size());
    for (uint32_t i = 0; i < points.size(); ++i) {
      uint32_t& id = idOfRoot[find(i)];
      if (id == UINT32_MAX) {
        id = static_cast<uint32_t>(reps_.size());
        reps_.push_back(points[i]);
      }
      out[i] = id;
      ids_.push_back(id);
    }
    return out;
  }

  /// The position an id keeps.
  Vec3 Position(uint32_t id) const { return reps_[id]; }
  size_t size() const { return reps_.size(); }

 private:
  // Point indices by cell: an open-addressed table of cells, each the head of a list threaded
  // through next (no storage per cell; the welder is made anew for every cut).
  class Grid {
   public:
    /// Room for this many points without growing.
    void Reserve(size_t points) {
      if (points * 2 > keys_.size()) Grow(points * 2);
      if (next_.size() < points) next_.reserve(points);
    }
    void Add(uint64_t key, uint32_t index) {
      if ((count_ + 1) * 2 > keys_.size()) Grow(keys_.size() * 2);
      const size_t slot = Slot(key);
      if (heads_[slot] == kNone) {
        keys_[slot] = key;
        ++count_;
      }
      if (next_.size() <= index) next_.resize(index + 1, kNone);
      next_[index] = heads_[slot];
      heads_[slot] = index;
    }
    template <class F>
    void ForCell(uint64_t key, F&& f) const {
      if (keys_.empty()) return;
      const size_t mask = keys_.size() - 1;
      for (size_t s = Hash(key) & mask;; s = (s + 1) & mask) {
        if (heads_[s] == kNone) return;
        if (keys_[s] == key) {
          for (uint32_t i = heads_[s]; i != kNone; i = next_[i]) f(i);
          return;
        }
      }
    }

   private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static size_t Hash(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 17); }
    // The slot of key, or the empty slot where it goes.
    size_t Slot(uint64_t key) const {
      const size_t mask = keys_.size() - 1;
      size_t s = Hash(key) & mask;
      while (heads_[s] != kNone && keys_[s] != key) s = (s + 1) & mask;
      return s;
    }
    // At least `least` slots, a power of two.
    void Grow(size_t least) {
      size_t slots = 64;
      while (slots < least) slots *= 2;
      std::vector<uint64_t> keys;
      std::vector<uint32_t> heads;
      keys.swap(keys_);
      heads.swap(heads_);
      keys_.assign(slots, 0);
      heads_.assign(keys_.size(), kNone);
      for (size_t s = 0; s < keys.size(); ++s)
        if (heads[s] != kNone) {
          const size_t t = Slot(keys[s]);
          keys_[t] = keys[s];
          heads_[t] = heads[s];
        }
    }
    std::vector<uint64_t> keys_;
    std::vector<uint32_t> heads_;  // the cell's last point, kNone for an empty slot
    std::vector<uint32_t> next_;   // per point, the one before it in its cell
    size_t count_ = 0;
  };

  int64_t Cell(float v) const {
    const double c = std::floor(v / cell_);
    return c > -4e18 && c < 4e18 ? static_cast<int64_t>(c) : 0;  // NaN and far-off points share a cell
  }
  static uint64_t Key(int64_t x, int64_t y, int64_t z) {
    // Cells wrap around in 21 bits per axis: a collision only costs a few more distance tests.
    return (static_cast<uint64_t>(x & 0x1FFFFF) << 42) | (static_cast<uint64_t>(y & 0x1FFFFF) << 21) |
           static_cast<uint64_t>(z & 0x1FFFFF);
  }
  uint64_t CellKey(Vec3 p) const { return Key(Cell(p.x), Cell(p.y), Cell(p.z)); }
  bool Within(Vec3 p, Vec3 q) const {
    const double ex = double(q.x) - p.x, ey = double(q.y) - p.y, ez = double(q.z) - p.z;
    return ex * ex + ey * ey + ez * ez <= tol2_;
  }
  // The cells along one axis that may hold a point within the tolerance of v: cells are twice
  // the tolerance wide, so only the neighbour on the side of the cell's half that v lies in can,
  // bar rounding (a hundredth of a cell is kept either side of the middle).
  void Span(float v, int64_t& from, int64_t& to) const {
    const int64_t c = Cell(v);
    const double at = v / cell_;
    from = to = c;
    if (!(std::fabs(at) < 1e12)) {  // too far off to trust the fraction: both neighbours
      from = c - 1;
      to = c + 1;
      return;
    }
    const double f = at - static_cast<double>(c);
    if (f < 0.51) from = c - 1;
    if (f > 0.49) to = c + 1;
  }
  // Calls f with every point index in the cells around p that may hold a point within the
  // tolerance of it.
  template <class F>
  void ForNear(const Grid& grid, Vec3 p, F&& f) const {
    int64_t x0, x1, y0, y1, z0, z1;
    Span(p.x, x0, x1);
    Span(p.y, y0, y1);
    Span(p.z, z0, z1);
    for (int64_t x = x0; x <= x1; ++x)
      for (int64_t y = y0; y <= y1; ++y)
        for (int64_t z = z0; z <= z1; ++z) grid.ForCell(Key(x, y, z), f);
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
    grid_.Add(CellKey(p), static_cast<uint32_t>(kept_.size()));
    kept_.push_back(p);
    ids_.push_back(id);
  }

  double tol2_, cell_;
  std::vector<Vec3> reps_;  // per id
  std::vector<Vec3> kept_;  // every point kept, with its id
  std::vector<uint32_t> ids_;
  Grid grid_;
};

}  // namespace morvane
