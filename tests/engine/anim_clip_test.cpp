/*
 * Checks how clips parsed from JSON are sampled: rotation, position and scale keys, easing,
 * looping and the refusal of malformed data. Parse turns text into a clip, the test picks one of
 * its tracks, and the clip samples that track at a given time. YawOf reduces a sampled rotation to
 * one number that can be compared.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"

namespace morvane {
namespace {

// A refused clip fails the test here with its message but is still returned, so callers assert on
// it before dereferencing.
std::shared_ptr<AnimationClip> Parse(const char* text) {
  std::string err;
  auto clip = AnimationClip::FromJson(nlohmann::json::parse(text), &err);
  EXPECT_TRUE(clip) << err;
  return clip;
}

// Takes the heading from where forward lands in the xz plane. atan2 may give a half turn either
// sign, so a check near 180 needs the absolute value.
float YawOf(Quat q) {
  Vec3 f = q * Vec3::Forward();
  return std::atan2(f.x, f.z) * kRad2Deg;
}

TEST(AnimationClip, SlerpsRotationKeysGivenInEulerDegrees) {
  auto clip = Parse(
      R"({"tracks": {"A": {"rotation": [[0, 0, 0, 0], [1, 0, 90, 0], [2, 0, 170, 0], [3, 0, -170, 0]]}}})");
  ASSERT_TRUE(clip);
  const ClipTrack& t = *clip->FindTrack("A");
  // The data gives no length, so it comes from the last key's time.
  EXPECT_FLOAT_EQ(clip->length, 3);
  EXPECT_NEAR(YawOf(clip->SampleRotation(t, 0.5f)), 45, 0.01f);
  EXPECT_NEAR(YawOf(clip->SampleRotation(t, 0.25f)), 22.5f, 0.01f);  // constant angular speed
  // 170 to -170 turns the short way, through 180.
  EXPECT_NEAR(std::fabs(YawOf(clip->SampleRotation(t, 2.5f))), 180, 0.01f);
  EXPECT_LT(Quat::Angle(clip->SampleRotation(t, 1), Quat::Euler(0, 90, 0)), 0.01f);
}

TEST(AnimationClip, SmoothKeysEaseInAndOut) {
  auto clip = Parse(R"({"interpolation": "smooth", "tracks": {
      "A": {"rotation": [[0, 0, 0, 0], [1, 0, 90, 0]], "position": [[0, 0, 0, 0], [1, 4, 0, 0]]},
      "B": {"interpolation": "linear", "position": [[0, 0, 0, 0], [1, 4, 0, 0]]}}})");
  ASSERT_TRUE(clip);
  const ClipTrack& a = *clip->FindTrack("A");
  // Smooth easing is 3u^2 - 2u^3: at u = 0.25 that is 0.1875 - 0.03125 = 0.15625 of the way.
  EXPECT_NEAR(YawOf(clip->SampleRotation(a, 0.25f)), 90 * 0.15625f, 0.01f);
  EXPECT_NEAR(clip->SamplePosition(a, 0.25f).x, 4 * 0.15625f, 1e-5f);
  EXPECT_NEAR(clip->SamplePosition(a, 0.5f).x, 2, 1e-5f);
  EXPECT_NEAR(clip->SamplePosition(*clip->FindTrack("B"), 0.25f).x, 1, 1e-5f);  // the track's own mode
}

TEST(AnimationClip, LoopingClipsWrapAndOthersHoldTheirEnds) {
  // The looping clip's last segment runs from the key at 0.5 to the end at 1, so 0.75 lies halfway
  // between 1 and 0.
  auto loop =
      Parse(R"({"length": 1, "loop": true, "tracks": {"A": {"position": [[0, 0, 0, 0], [0.5, 1, 0, 0]],
                                                                     "scale": [[0, 2, 2, 2]]}}})");
  auto once = Parse(R"({"length": 1, "tracks": {"A": {"position": [[0, 0, 0, 0], [0.5, 1, 0, 0]]}}})");
  ASSERT_TRUE(loop && once);
  // After the last key a loop heads back toward the first one.
  EXPECT_NEAR(loop->SamplePosition(loop->tracks[0], 0.75f).x, 0.5f, 1e-5f);
  EXPECT_NEAR(once->SamplePosition(once->tracks[0], 0.75f).x, 1, 1e-5f);
  EXPECT_NEAR(once->SamplePosition(once->tracks[0], -1).x, 0, 1e-5f);
  EXPECT_EQ(loop->SampleScale(loop->tracks[0], 0.3f), Vec3(2, 2, 2));

  EXPECT_FLOAT_EQ(loop->TimeAt(1.25f), 0.25f);
  EXPECT_FLOAT_EQ(loop->TimeAt(-0.25f), 0.75f);
  EXPECT_FLOAT_EQ(once->TimeAt(1.25f), 1);
  EXPECT_FLOAT_EQ(once->TimeAt(0.5f), 0.5f);
}

TEST(AnimationClip, RejectsMalformedData) {
  for (const char* bad : {R"([])", R"({"tracks": []})", R"({"tracks": {"A": {"rotation": [[0, 1, 2]]}}})",
                          R"({"tracks": {"A": {"position": 3}}})", R"({"interpolation": "cubic"})",
                          R"({"loop": 1})", R"({"length": -1})", R"({"tracks": {"A": 5}})"}) {
    std::string err;
    EXPECT_FALSE(AnimationClip::FromJson(nlohmann::json::parse(bad), &err)) << bad;
    EXPECT_FALSE(err.empty()) << bad;
  }
}

}  // namespace
}  // namespace morvane
