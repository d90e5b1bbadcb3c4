/*
 * Checks curve evaluation between, on and outside the keys, then editing by AddKey, reading from
 * JSON, and one curve taken from the asset library. Keys are written as time, value, in tangent,
 * out tangent. Most expected values are cubic Hermite results worked out by hand for a single
 * segment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Asset.h"

namespace morvane {
namespace {

TEST(AnimationCurve, HermiteBetweenKeysScalesTangentsBySegmentLength) {
  struct Case {
    const char* what;
    AnimationCurve curve;
    float t, expected;
  };
  // At the middle of a segment the out tangent weighs 0.125 and the in tangent -0.125, each times
  // the segment length. So an out tangent of 1 over 2 s gives 0.125 * 2 * 1 = 0.25, and an in
  // tangent of -2 over 1 s gives 0.25 as well.
  const Case cases[] = {
      {"flat tangents ease", AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}), 0.25f, 0.15625f},
      {"on a key", AnimationCurve({{0, 3, 0, 0}, {1, 5, 0, 0}, {2, 1, 0, 0}}), 1.0f, 5.0f},
      {"out tangent only", AnimationCurve({{0, 0, 0, 2}, {1, 0, 0, 0}}), 0.5f, 0.25f},
      {"tangent over a 2 s segment", AnimationCurve({{0, 0, 0, 1}, {2, 0, 0, 0}}), 1.0f, 0.25f},
      {"in tangent of the right key", AnimationCurve({{0, 0, 0, 0}, {1, 0, -2, 0}}), 0.5f, 0.25f},
      {"straight line", *AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1.0f},
      {"keys given out of order", AnimationCurve({{1, 1, 0, 0}, {0, 0, 0, 0}}), 0.25f, 0.15625f},
      {"step on an infinite tangent",
       AnimationCurve({{0, 2, 0, std::numeric_limits<float>::infinity()}, {1, 7, 0, 0}}), 0.9f, 2.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.what;
}

TEST(AnimationCurve, IsClampedOutsideItsKeys) {
  // The end tangents are steep on purpose: a curve that ran on past its keys would miss these
  // values by far.
  AnimationCurve c({{0.2f, -1, 5, 5}, {0.8f, 3, 5, 5}});
  EXPECT_FLOAT_EQ(c.Evaluate(-10), -1);
  EXPECT_FLOAT_EQ(c.Evaluate(0.2f), -1);
  EXPECT_FLOAT_EQ(c.Evaluate(0.8f), 3);
  EXPECT_FLOAT_EQ(c.Evaluate(12), 3);
  // NaN has no place in the key order; it must still give a defined result, the first key's value.
  EXPECT_FLOAT_EQ(c.Evaluate(std::nanf("")), -1);
  EXPECT_FLOAT_EQ(AnimationCurve({{0.5f, 4, 0, 0}}).Evaluate(9), 4);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0);
}

TEST(AnimationCurve, AddKeyKeepsTimeOrderAndReplacesEqualTimes) {
  AnimationCurve c;
  c.AddKey({1, 10, 0, 0});
  c.AddKey({0, 0, 0, 0});
  // An equal time replaces the key, so three calls leave two keys and no segment of zero length.
  c.AddKey({1, 20, 0, 0});
  ASSERT_EQ(c.keys().size(), 2u);
  EXPECT_FLOAT_EQ(c.keys()[0].time, 0);
  EXPECT_FLOAT_EQ(c.Evaluate(1), 20);
}

TEST(AnimationCurve, ReadsArrayAndObjectKeysAndRejectsMalformedData) {
  std::string err;
  auto c = AnimationCurve::FromJson(
      nlohmann::json::parse(R"({"keys": [[0, 0, 0, 2], {"time": 1, "value": 0}]})"), &err);
  ASSERT_TRUE(c) << err;
  // The object key leaves out its tangents, which must count as 0: only the left key's out tangent
  // of 2 contributes, 0.125 * 2 = 0.25.
  EXPECT_NEAR(c->Evaluate(0.5f), 0.25f, 1e-5f);

  for (const char* bad : {R"([])", R"({"keys": 3})", R"({"keys": [[0, 1, 2]]})", R"({"keys": [["a", 1]]})",
                          R"({"keys": [{"time": 0}]})", R"({"keys": [{"time": 0, "value": "x"}]})"}) {
    // The string is shared by all the inputs, so it is emptied first; otherwise an old message
    // would pass the check below.
    err.clear();
    EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse(bad), &err)) << bad;
    EXPECT_FALSE(err.empty()) << bad;
  }
}

TEST(AnimationCurve, TheRidersErectCurveRisesFromZeroToOne) {
  CurveRef erect = AssetLibrary::Get().Find<AnimationCurve>("erect");
  ASSERT_TRUE(erect);
  EXPECT_FLOAT_EQ(erect->Evaluate(0), 0);
  EXPECT_FLOAT_EQ(erect->Evaluate(1), 1);
  // Starts below the curve's first value so that the first comparison holds.
  float last = -1;
  for (int i = 0; i <= 20; ++i) {
    float v = erect->Evaluate(i / 20.0f);
    EXPECT_GE(v, last) << "at " << i / 20.0f;
    EXPECT_LE(v, 1.0f);
    last = v;
  }
}

}  // namespace
}  // namespace morvane
