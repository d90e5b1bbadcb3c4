/*
 * Exercises the angle, line, plane and random-position helpers, then the clock, screen and
 * seeded-number helpers. The geometry functions are checked with small hand-worked cases within a
 * tolerance. The clock and screen helpers take no scene argument and read the live one, so those
 * tests create a Scene first. The seeded generator keeps static state, namely the last number and
 * the set already handed out, so each sequence starts by setting the seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Time.h"
#include "framework/utils.h"
#include "hub_fixture.h"

namespace morvane {
namespace {

using test::HubTest;

// Compares each axis separately with an absolute tolerance.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Angles, VectorToDegreesIsInZeroTo360) {
  struct Case {
    Vec2 v;
    float degrees;
  };
  const Case cases[] = {{{1, 0}, 0},    {{0, 1}, 90},    {{-1, 0}, 180}, {{0, -1}, 270},
                        {{1, -1}, 315}, {{-1, -1}, 225}, {{3, 3}, 45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y);
    // Directions below the x axis come back as 180 to 360 instead of negative: {0,-1} gives 270,
    // not -90.
    float d = utils::xAxleVTD(c.v);
    EXPECT_NEAR(d, c.degrees, 1e-3f);
    EXPECT_GE(d, 0.0f);
    EXPECT_LT(d, 360.0f);
  }
}

TEST(Angles, DegreesToDirectionsAndCirclePoints) {
  Vec2 d = utils::xAxleDTV(90);
  EXPECT_NEAR(d.x, 0, 1e-6f);
  EXPECT_NEAR(d.y, 1, 1e-6f);
  ExpectNear(utils::xAxleDTV3(180), {-1, 0, 0});
  // Centre (1,2), radius 3, pointing straight down: (1 + 0, 2 - 3) is (1,-1).
  Vec2 p = utils::PointOnCircle({1, 2}, 3, 270);
  EXPECT_NEAR(p.x, 1, 1e-5f);
  EXPECT_NEAR(p.y, -1, 1e-5f);
  EXPECT_NEAR(utils::xAxleVTD(utils::xAxleDTV(123)), 123, 1e-3f);
}

TEST(PlanarGeometry, DistanceToALineAndTheFootOnItIgnoreZ) {
  // The line is the x axis, so the distance is 3 whatever the z values say.
  EXPECT_NEAR(utils::DisPoint2Line({0, 3, 5}, {-1, 0, 0}, {1, 0, 9}), 3, 1e-5f);
  EXPECT_NEAR(utils::DisPoint2Line({2, 2, 0}, {0, 0, 0}, {1, 1, 0}), 0, 1e-5f);  // on the line, not NaN
  EXPECT_NEAR(utils::DisPoint2Line({0, 1, 0}, {0, 0, 0}, {1, 1, 0}), std::sqrt(0.5f), 1e-5f);
  // The foot has z 0, not a z taken from the point or the line.
  ExpectNear(utils::PointProjectLine({2, 3, 7}, {0, 0, 1}, {4, 0, 2}), {2, 0, 0});
  ExpectNear(utils::PointProjectLine({0, 2, 0}, {0, 0, 0}, {2, 2, 0}), {1, 1, 0});
}

TEST(SpaceGeometry, UnitDirectionsAndLinePlaneIntersection) {
  ExpectNear(Public::GetUnitDirection(Vec3(3, 0, 4)), {0.6f, 0, 0.8f});
  ExpectNear(Public::GetUnitDirection(Vec2(0, 2)), {0, 1, 0});
  // The direction need not be unit length.
  ExpectNear(Public::GetIntersectWithLineAndPlane({0, 5, 0}, {0, -2, 0}, {0, 1, 0}, {7, 1, 7}), {0, 1, 0});
  // The arguments are a point on the line, its direction, the plane's normal and a point on the
  // plane. From height 2, falling 1 per step, the line meets y = 0 after two steps, at x = 2.
  ExpectNear(Public::GetIntersectWithLineAndPlane({0, 2, 0}, {1, -1, 0}, {0, 1, 0}, {0, 0, 0}), {2, 0, 0});
}

TEST_F(HubTest, RandomPositionsLieBetweenTheTwoDistances) {
  for (bool is3D : {false, true}) {
    SCOPED_TRACE(is3D);
    float nearest = 1e9f, farthest = 0;
    for (int i = 0; i < 2000; ++i) {
      Vec3 p = Public::GetRandomPos(2, 5, is3D);
      if (!is3D) {
        // The flat mode spreads positions over the xz plane.
        EXPECT_EQ(p.y, 0.0f);
      }
      float d = p.Magnitude();
      nearest = std::min(nearest, d);
      farthest = std::max(farthest, d);
    }
    EXPECT_GE(nearest, 2.0f - 1e-4f);
    EXPECT_LE(farthest, 5.0f + 1e-4f);
    EXPECT_LT(nearest, 2.5f);  // the whole band is used
    EXPECT_GT(farthest, 4.5f);
  }
}

TEST(UtilsClock, CurrentSecondsComesFromTheScenesUtcClock) {
  Scene scene;
  scene.time().SetUtcClock([] { return DateTime{2024, 1, 2, 3, 4, 5, 999}; });
  // The expected value is 2024-01-02 03:04:05 UTC in Unix seconds; the 999 milliseconds are
  // dropped, not rounded up.
  EXPECT_EQ(utils::CurrentSeconds(), int64_t{1704164645});
}

TEST(UtilsScreen, TallScreensCountAsIphoneX) {
  Scene scene;
  struct Case {
    int w, h;
    bool tall;
  };
  // A height of twice the width already counts as tall, while 960 by 540, about 1.78, does not.
  const Case cases[] = {{540, 960, false}, {500, 1000, true}, {1125, 2436, true}, {1000, 500, false}};
  for (const auto& c : cases) {
    scene.screen().width = c.w;
    scene.screen().height = c.h;
    EXPECT_EQ(utils::IsIphoneX(), c.tall) << c.w << "x" << c.h;
  }
  EXPECT_EQ(utils::OffsetIphoneX(), 0);
}

TEST(SeededRandom, UniqueNumbersInRangeRepeatablePerSeed) {
  utils::setRandomSeed(42);
  std::vector<int32_t> first;
  std::set<int32_t> seen;
  for (int i = 0; i < 500; ++i) {
    int32_t k = utils::getRandomBySeed();
    EXPECT_GE(k, 23);
    EXPECT_LT(k, 16777215);
    EXPECT_EQ(utils::randomSend, k);
    EXPECT_TRUE(seen.insert(k).second) << "repeated " << k;
    first.push_back(k);
  }
  utils::setRandomSeed(42);
  // Setting the seed also empties the set of used numbers; otherwise the replay below would skip
  // every one of them.
  EXPECT_TRUE(utils::alreadyUse.empty());
  for (int32_t want : first) ASSERT_EQ(utils::getRandomBySeed(), want);

  // A number already handed out is skipped: the generator is reseeded and draws again.
  utils::setRandomSeed(7);
  int32_t k1 = utils::getRandomBySeed();
  utils::setRandomSeed(7);
  // Must come after the reseed, which would clear it.
  utils::alreadyUse.insert(k1);
  int32_t k2 = utils::getRandomBySeed();
  EXPECT_NE(k2, k1);
  EXPECT_EQ(utils::randomSend, k2);
  // Only k1 and k2 are in the set.
  EXPECT_EQ(utils::alreadyUse.size(), 2u);
}

}  // namespace
}  // namespace morvane
