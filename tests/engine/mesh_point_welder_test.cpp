// The welder the slicer reads its source with: a batch joined through chains of near points, and
// later points finding the batch's.
#include <gtest/gtest.h>

#include <vector>

#include "engine/mesh/PointWelder.h"

namespace morvane {
namespace {

TEST(PointWelder, BatchJoinsChainsAndLaterPointsFindTheBatch) {
  PointWelder welder(0.01);
  // a-b and b-c lie within the tolerance, a-c does not: one chain, one id. d is alone. f lies
  // just beyond the tolerance of e, g within it of f. Then points where earlier ones lie, as at
  // a seam: they take their twins' ids.
  const std::vector<Vec3> batch = {{0, 0, 0},    {0.008f, 0, 0},     {0.016f, 0, 0},    {1, 1, 1},
                                   {0.5f, 0, 0}, {0.5f, 0.0199f, 0}, {0.5f, 0.029f, 0}, {0.008f, 0, 0},
                                   {1, 1, 1},    {0.5f, 0.0199f, 0}};
  const std::vector<uint32_t> ids = welder.Cluster(batch);
  ASSERT_EQ(ids.size(), batch.size());
  EXPECT_EQ(ids[0], 0u);
  EXPECT_EQ(ids[1], 0u);
  EXPECT_EQ(ids[2], 0u);
  EXPECT_EQ(ids[3], 1u);
  EXPECT_EQ(ids[4], 2u);
  EXPECT_EQ(ids[5], 3u);  // 0.0199 away from the one before: apart
  EXPECT_EQ(ids[6], 3u);
  EXPECT_EQ(ids[7], 0u);
  EXPECT_EQ(ids[8], 1u);
  EXPECT_EQ(ids[9], 3u);
  EXPECT_EQ(welder.size(), 4u);
  EXPECT_EQ(welder.Position(0), batch[0]);  // an id keeps its first point

  struct Later {
    Vec3 p;
    uint32_t id;
  };
  const Later later[] = {
      {{0.02f, 0.005f, 0}, 0},                                           // near the chain's last point only
      {{1.004f, 1, 0.999f}, 1}, {{0.5f, 0.036f, 0}, 3}, {{2, 2, 2}, 4},  // new
      {{2.005f, 2, 2}, 4},
  };
  for (const Later& l : later) EXPECT_EQ(welder.Id(l.p), l.id) << l.p.x << " " << l.p.y << " " << l.p.z;
}

TEST(PointWelder, LargeBatchesAndManyLaterPointsKeepEveryCell) {
  // Enough points that the grid grows both for the batch and for the points welded after it.
  PointWelder welder(0.001);
  std::vector<Vec3> grid;
  for (int x = 0; x < 12; ++x)
    for (int y = 0; y < 12; ++y)
      for (int z = 0; z < 12; ++z) grid.push_back({x * 0.1f, y * 0.1f, z * 0.1f});
  const std::vector<uint32_t> ids = welder.Cluster(grid);
  for (uint32_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], i);
  for (uint32_t i = 0; i < grid.size(); ++i) {
    const Vec3 shifted = grid[i] + Vec3{0.0004f, -0.0004f, 0.0004f};
    ASSERT_EQ(welder.Id(shifted), i);
    // A new point off each one: new ids, found again afterwards.
    const Vec3 off = grid[i] + Vec3{0.05f, 0.05f, 0.05f};
    const uint32_t fresh = welder.Id(off);
    ASSERT_EQ(fresh, static_cast<uint32_t>(grid.size() + i));
    ASSERT_EQ(welder.Id(off + Vec3{0, 0.0009f, 0}), fresh);
  }
}

}  // namespace
}  // namespace morvane
