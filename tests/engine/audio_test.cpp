/*
 * Checks clips synthesised from JSON recipes: their length, level, repeatability and refusal of
 * bad input, and playback by an AudioSource. Clips are made either at once or on first use, and
 * both ways must agree. Playback needs no sound device here, as time advances only through
 * Scene::Frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Synth.h"

namespace morvane {
namespace {

TEST(Synth, EffectRecipesHaveTheirLengthAndStayInRange) {
  std::string err;
  auto clip = SynthesizeClip(
      R"({"sampleRate": 8000, "duration": 0.5, "layers": [{"wave": "square", "freq": 440, "volume": 3}]})",
      &err);
  ASSERT_TRUE(clip) << err;
  EXPECT_NEAR(clip->length(), 0.5f, 1e-3);
  float peak = 0;
  for (float s : clip->samples) peak = std::max(peak, std::fabs(s));
  // The lower limit guards against scaling that leaves a loud layer almost silent.
  EXPECT_GT(peak, 0.5f);
  EXPECT_LE(peak, 0.95f + 1e-4f);  // loud layers are scaled back instead of clipping
}

TEST(Synth, MusicLengthFollowsTempoAndNoteLengths) {
  // Four beats at 120 bpm: 2 s; "/2" halves a beat, "*2" doubles it, "-" rests.
  auto clip =
      SynthesizeClip(R"({"sampleRate": 8000, "tempo": 120, "tracks": [{"notes": "C4 D4/2 E4/2 - F4*2"}]})");
  ASSERT_TRUE(clip);
  // The notes last 1 + 0.5 + 0.5 + 1 + 2 = 5 beats of 0.5 s each, which makes 2.5 s.
  EXPECT_NEAR(clip->length(), 2.5f, 1e-3);
}

TEST(Synth, TheSameRecipeGivesTheSameSamples) {
  const char* r = R"({"sampleRate": 8000, "duration": 0.1, "layers": [{"wave": "noise", "freq": 1}]})";
  // Compared exactly: noise must start from the same state on every call, not carry on from the
  // last one.
  EXPECT_EQ(SynthesizeClip(r)->samples, SynthesizeClip(r)->samples);
}

TEST(Synth, ClipsMadeOnFirstUseKnowTheirLengthAndThenHaveTheSameSamples) {
  // Effects, music that outlasts its duration field, tones starting late: the length reckoned
  // without synthesising must be the length synthesising gives.
  const char* recipes[] = {
      R"({"sampleRate": 8000, "duration": 0.1, "layers": [{"wave": "noise", "freq": 1}]})",
      R"({"sampleRate": 8000, "duration": 0.1, "layers": [{"freq": 300, "start": 0.2, "length": 0.15}]})",
      R"({"sampleRate": 8000, "tempo": 150, "tracks": [{"notes": "C4 D4/2 - E4*3"}, {"notes": "G3/4"}]})",
  };
  for (const char* r : recipes) {
    SCOPED_TRACE(r);
    auto now = SynthesizeClip(r);
    auto later = SynthesizeClipOnFirstUse(r);
    ASSERT_TRUE(now && later);
    // The samples are still missing, yet sampleCount and length must already answer, so code that
    // only needs the duration doesn't have to synthesise.
    EXPECT_TRUE(later->samples.empty());
    EXPECT_EQ(later->sampleCount(), now->samples.size());
    EXPECT_FLOAT_EQ(later->length(), now->length());
    later->Realize();
    EXPECT_EQ(later->samples, now->samples);
    later->Realize();  // once made, they stay
    EXPECT_EQ(later->samples, now->samples);
  }
  std::string err;
  // A bad recipe is refused when the clip is asked for, not later in Realize, so the caller still
  // gets the reason.
  EXPECT_FALSE(SynthesizeClipOnFirstUse("[1,2]", &err));
  EXPECT_FALSE(err.empty());
}

TEST(Synth, BadRecipesAreRefusedWithAReason) {
  std::string err;
  EXPECT_FALSE(SynthesizeClip("[1,2]", &err));
  EXPECT_FALSE(err.empty());
  // An object is not enough: a recipe with neither layers nor tracks is refused too.
  EXPECT_FALSE(SynthesizeClip(R"({"sampleRate": 8000})", &err));
}

TEST(AudioSource, PlaysHeadlessForTheClipLengthAtItsPitch) {
  Scene scene;
  auto* src = scene.CreateNode("S")->AddComponent<AudioSource>();
  src->clip = SynthesizeClip(R"({"sampleRate": 1000, "duration": 0.1, "layers": [{"freq": 100}]})");
  src->pitch = 2.0f;  // twice as fast: 0.05 s
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  // The frames add up to 0.04 s and then 0.06 s, one on each side of the 0.05 s end. At pitch 1
  // the source would still be playing after both.
  scene.Frame(0.04f);
  EXPECT_TRUE(src->isPlaying());
  scene.Frame(0.02f);
  EXPECT_FALSE(src->isPlaying());
}

}  // namespace
}  // namespace morvane
