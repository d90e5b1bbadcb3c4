#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/internal/BulletMemory.h"

namespace morvane {
namespace {

using physics_internal::BulletPoolAlloc;
using physics_internal::BulletPoolFree;

// Blocks of every size class and past the largest: each keeps what is written into it while the
// others are written too, a freed block is handed out again for its size, and none overlaps
// another in use.
TEST(BulletPool, BlocksHoldTheirBytesAndAreReusedBySize) {
  const size_t sizes[] = {0, 1, 16, 31, 32, 33, 100, 255, 256, 257, 511, 512, 513, 4096, 100000};
  std::vector<std::pair<unsigned char*, size_t>> live;
  for (int round = 0; round < 3; ++round)
    for (size_t n : sizes) {
      auto* p = static_cast<unsigned char*>(BulletPoolAlloc(n));
      ASSERT_NE(p, nullptr) << n;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << n;
      std::memset(p, static_cast<int>(live.size() & 0xff), n);
      live.emplace_back(p, n);
    }
  std::set<std::pair<uintptr_t, uintptr_t>> spans;
  for (size_t i = 0; i < live.size(); ++i) {
    const auto [p, n] = live[i];
    for (size_t k = 0; k < n; ++k) ASSERT_EQ(p[k], static_cast<unsigned char>(i & 0xff)) << i;
    const auto a = reinterpret_cast<uintptr_t>(p);
    const auto b = a + (n ? n : 1);
    auto next = spans.lower_bound({a, 0});
    if (next != spans.end()) {
      EXPECT_LE(b, next->first) << i;
    }
    if (next != spans.begin()) {
      EXPECT_LE(std::prev(next)->second, a) << i;
    }
    spans.insert({a, b});
  }
  for (size_t n : {size_t{40}, size_t{300}}) {
    void* p = BulletPoolAlloc(n);
    BulletPoolFree(p);
    EXPECT_EQ(BulletPoolAlloc(n - 1), p) << n;  // the same class
    BulletPoolFree(p);
  }
  for (const auto& [p, n] : live) BulletPoolFree(p);
  BulletPoolFree(nullptr);
}

}  // namespace
}  // namespace morvane
