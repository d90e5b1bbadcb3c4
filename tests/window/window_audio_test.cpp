// OpenAL playback of audio sources (skipped where no output device opens).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/audio/openal/OpenAlAudioBackend.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace morvane {
namespace {

// Plays generated clips through an OpenAL backend and checks the state the sources report and the
// AL objects the backend counts. Each test puts a source on a scene node, gives it a quiet sine
// clip and plays it, so the scene's audio system must already have the backend that SetUp
// attaches.
AudioClipRef Tone(float seconds) {
  auto c = std::make_shared<AudioClip>();
  c->name = "Tone";
  c->samples.resize(static_cast<size_t>(c->sampleRate * seconds));
  for (size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = 0.2f * std::sin(i * 0.05f);
  return c;
}

class WindowAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests play into OpenAL Soft's silent output, which keeps time like a real device.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // A skip here still runs TearDown, which then detaches a backend that was never attached.
    std::string why;
    if (!backend.Open("", &why)) GTEST_SKIP() << why;
    scene.System<AudioSystem>().SetBackend(&backend);
  }
  void TearDown() override { scene.System<AudioSystem>().SetBackend(nullptr); }
  AudioSource* Source(AudioClipRef clip, const char* name = "Source") {
    auto* s = scene.CreateNode(name)->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  // Declared before the scene, so it is destroyed after it.
  OpenAlAudioBackend backend;
  Scene scene;
};

TEST_F(WindowAudioTest, WindowAudioSourcesPlayStopAndShareClipBuffers) {
  auto clip = Tone(2.0f);
  AudioSource* music = Source(clip, "Music");
  music->loop = true;
  AudioSource* shot = Source(clip, "Shot");
  music->Play();
  shot->SetPitch(1.5f);
  shot->Play();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(shot->isPlaying());
  EXPECT_EQ(backend.sourceCount(), 2u);
  EXPECT_EQ(backend.bufferCount(), 1u) << "one buffer per clip";
  shot->Stop();
  EXPECT_FALSE(shot->isPlaying());
  EXPECT_TRUE(music->isPlaying());
  // The stopped shot still counts afterwards: only the destroyed music source leaves, taking the
  // count from 2 to 1.
  scene.Destroy(music->node());
  scene.FlushDestroyed();
  EXPECT_EQ(backend.sourceCount(), 1u) << "a destroyed source lets its AL source go";
}

TEST_F(WindowAudioTest, WindowAudioOneShotEndsByItself) {
  AudioSource* blip = Source(Tone(0.05f));
  blip->Play();
  EXPECT_TRUE(blip->isPlaying());
  // Playback runs in real time, so the wait is capped at 100 sleeps of 10 ms, about 1 s for a 0.05
  // s clip.
  for (int i = 0; i < 100 && blip->isPlaying(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(blip->isPlaying());
}

TEST_F(WindowAudioTest, WindowAudioDropsBuffersOfClipsNobodyHolds) {
  AudioSource* s = Source(Tone(0.1f));
  s->Play();
  EXPECT_EQ(backend.bufferCount(), 1u);
  // The clip was moved into the source, so this drops the test's last reference while the source
  // itself lives on.
  s->clip.reset();
  for (int i = 0; i < 240; ++i) backend.Tick();
  EXPECT_EQ(backend.bufferCount(), 0u);
}

}  // namespace
}  // namespace morvane
