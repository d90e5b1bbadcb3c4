// The arena a cut's maps take their nodes from: aligned, never handing out room twice, and large
// requests past a block's size served too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/mesh/MeshCutter.h"

namespace morvane::meshcut {
namespace {

TEST(CutArena, RoomIsAlignedAndNeverHandedOutTwice) {
  Arena arena;
  struct Ask {
    size_t bytes, align;
  };
  // Small and odd sizes, a request bigger than a whole block, and many more after it.
  std::vector<Ask> asks = {{1, 1}, {3, 2}, {8, 8}, {5, 4}, {40000, 16}, {24, 8}};
  for (int i = 0; i < 3000; ++i) asks.push_back({static_cast<size_t>(1 + i % 37), size_t{1} << (i % 4)});
  std::vector<std::pair<uintptr_t, uintptr_t>> taken;
  for (const Ask& a : asks) {
    auto* p = static_cast<unsigned char*>(arena.Take(a.bytes, a.align));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % a.align, 0u) << a.bytes << " bytes at " << a.align;
    std::memset(p, 0xAB, a.bytes);  // the sanitizer build sees writes past what was given
    taken.emplace_back(reinterpret_cast<uintptr_t>(p), reinterpret_cast<uintptr_t>(p) + a.bytes);
  }
  std::sort(taken.begin(), taken.end());
  for (size_t i = 1; i < taken.size(); ++i) ASSERT_LE(taken[i - 1].second, taken[i].first);
}

TEST(CutArena, AMapOnItKeepsEveryEntryThroughItsGrowth) {
  Arena arena;
  using Map = std::unordered_map<uint64_t, int, std::hash<uint64_t>, std::equal_to<uint64_t>,
                                 ArenaAllocator<std::pair<const uint64_t, int>>>;
  Map map{Map::allocator_type(&arena)};
  for (int i = 0; i < 20000; ++i) map[static_cast<uint64_t>(i) * 7919u] = i;
  ASSERT_EQ(map.size(), 20000u);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(map.at(static_cast<uint64_t>(i) * 7919u), i);
}

}  // namespace
}  // namespace morvane::meshcut
