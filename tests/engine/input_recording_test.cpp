// The input layer's recorder: it hears what each frame applied, once, and injecting what it heard
// into another input gives that input the same frames.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"

namespace morvane {
namespace {

using Kind = InputEvent::Kind;

struct State {
  bool down, held, up, key, keyDown;
  Vec2 pos, stick;
  std::string text;
  bool keyboard;
  bool operator==(const State&) const = default;
};

State Read(const Input& in) {
  return {in.GetPointerDown(0), in.GetPointer(0),      in.GetPointerUp(0),
          in.GetKey(Key::E),    in.GetKeyDown(Key::E), in.pointerPosition(),
          in.stick(),           in.inputString(),      in.hasKeyboard()};
}

TEST(InputRecorder, HearsWhatEachFrameAppliedAndReplaysToTheSameFrames) {
  Input live;
  std::vector<std::vector<InputEvent>> heard;
  live.SetRecorder([&heard](const std::vector<InputEvent>& e) { heard.push_back(e); });
  std::vector<State> liveStates;
  // Frame 1: a press, a drag, a key, the stick, typing; a move to where the pointer already is
  // changes nothing and is not heard.
  live.InjectPointerDown(0, {10, 20});
  live.InjectPointerMove({10, 20});
  live.InjectPointerMove({15, 25});
  live.InjectKeyDown(Key::E);
  live.InjectStick({0.5f, -1});
  live.InjectText("ab");
  live.SetHasKeyboard(true);
  live.BeginFrame();
  liveStates.push_back(Read(live));
  // Frame 2: nothing new; the stick is held, which is not news either.
  live.InjectPointerMove({15, 25});
  live.InjectStick({0.5f, -1});
  live.BeginFrame();
  liveStates.push_back(Read(live));
  // Frame 3: a pause between frames, the release, the key let go.
  live.NotePause(true);
  live.InjectPointerUp(0, {16, 26});
  live.InjectKeyUp(Key::E);
  live.InjectPointerDown(5, {1, 1});  // no such button: applies nothing
  live.BeginFrame();
  liveStates.push_back(Read(live));

  ASSERT_EQ(heard.size(), 3u);
  std::vector<Kind> first;
  for (auto& e : heard[0]) first.push_back(e.kind);
  EXPECT_EQ(first, (std::vector<Kind>{Kind::Keyboard, Kind::PointerDown, Kind::PointerMove, Kind::KeyDown,
                                      Kind::Stick, Kind::Text}));
  EXPECT_TRUE(heard[1].empty());
  std::vector<Kind> third;
  for (auto& e : heard[2]) third.push_back(e.kind);
  EXPECT_EQ(third, (std::vector<Kind>{Kind::Pause, Kind::PointerUp, Kind::KeyUp}));
  EXPECT_TRUE(heard[2][0].on);

  // Played into another input, frame by frame, it reads the same.
  Input replay;
  for (size_t f = 0; f < heard.size(); ++f) {
    for (auto& e : heard[f]) replay.Inject(e);
    replay.BeginFrame();
    EXPECT_EQ(Read(replay), liveStates[f]) << "frame " << f + 1;
  }

  // Stopped, it hears nothing more.
  live.SetRecorder(nullptr);
  live.InjectPointerDown(0, {1, 2});
  live.BeginFrame();
  EXPECT_EQ(heard.size(), 3u);
}

TEST(InputRecorder, APauseOfTheSceneIsHeardWithTheNextFrame) {
  Scene scene;
  std::vector<std::vector<InputEvent>> heard;
  scene.input().SetRecorder([&heard](const std::vector<InputEvent>& e) { heard.push_back(e); });
  scene.Frame(1.0f / 60.0f);
  scene.SetPaused(true);
  scene.SetPaused(false);
  scene.Frame(1.0f / 60.0f);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].empty());
  ASSERT_EQ(heard[1].size(), 2u);
  EXPECT_EQ(heard[1][0].kind, Kind::Pause);
  EXPECT_TRUE(heard[1][0].on);
  EXPECT_FALSE(heard[1][1].on);
}

}  // namespace
}  // namespace morvane
