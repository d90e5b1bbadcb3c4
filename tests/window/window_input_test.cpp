// What the window turns into engine input: keys, sizes, mouse, touch, controllers, focus.
#include <SDL.h>

#include <cstring>

#include "engine/core/Component.h"
#include "window_fixture.h"

namespace morvane {
namespace {

// Checks how the window turns SDL values and events into engine input. The two table tests call
// static converters and need no display. The others push made-up events into SDL's queue, run a
// frame so the window takes them in, then read the scene's input or a probe component. Down and up
// states are read straight after the frame that took in their event.
TEST(WindowKeys, WindowMapsSdlKeysToEngineKeys) {
  struct Case {
    int sdl;
    Key key;
  } cases[] = {
      {SDLK_a, Key::A},
      {SDLK_z, Key::Z},
      {SDLK_0, Key::Alpha0},
      {SDLK_9, Key::Alpha9},
      {SDLK_F1, Key::F1},
      {SDLK_F12, Key::F12},
      {SDLK_ESCAPE, Key::Escape},
      {SDLK_AC_BACK, Key::Escape},
      {SDLK_SPACE, Key::Space},
      {SDLK_RETURN, Key::Return},
      {SDLK_KP_ENTER, Key::Return},
      {SDLK_BACKSPACE, Key::Backspace},
      {SDLK_TAB, Key::Tab},
      {SDLK_LEFT, Key::Left},
      {SDLK_RIGHT, Key::Right},
      {SDLK_UP, Key::Up},
      {SDLK_DOWN, Key::Down},
      {SDLK_EQUALS, Key::Equals},
      {SDLK_MINUS, Key::Minus},
      {SDLK_LSHIFT, Key::None},
      {SDLK_PRINTSCREEN, Key::None},
  };
  // Several SDL keys may share one engine key, as Return and keypad Enter do, and keys without a
  // counterpart must give None.
  for (const Case& c : cases) EXPECT_EQ(Window::KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

TEST(WindowSize, WindowParsesSizeArguments) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  } cases[] = {{"540x960", true, 540, 960},
               {"720X1280", true, 720, 1280},
               {"1x1", true, 1, 1},
               {"0x960", false, 0, 0},
               {"540", false, 0, 0},
               {"540x", false, 0, 0},
               {"x960", false, 0, 0},
               {"540x960x2", false, 0, 0},
               {"-5x10", false, 0, 0},
               {"99999x10", false, 0, 0},
               {"", false, 0, 0}};
  for (const Case& c : cases) {
    // No row expects -1, so an untouched output can be told from a written one. For "540x" a
    // parser that stored the width before finding the height missing would leave w at 540 and
    // fail.
    int w = -1, h = -1;
    EXPECT_EQ(Window::ParseSize(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    } else {
      EXPECT_EQ(w, -1) << "left alone on failure";
    }
  }
}

// Records each pause callback in order, so a test can look at the latest state.
class PauseProbe : public Component {
  MORVANE_COMPONENT(PauseProbe)
 public:
  void OnPauseChanged(bool paused) override { calls.push_back(paused); }
  std::vector<bool> calls;
};

class WindowInputTest : public WindowTest {
 protected:
  void SetUp() override {
    // A skip or failed assertion in the base only returns from the base, so the code below still
    // runs and has to check that the window opened.
    WindowTest::SetUp();
    // The display's own first events (pointer position, focus) come before the test's.
    if (window.isOpen())
      for (int i = 0; i < 3; ++i) window.RunFrame();
  }
  // A failed assertion returns from this helper only; the calling test is marked failed but
  // carries on.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Coordinates are window pixels counted from the top left. A which of 0 marks a real mouse,
  // unlike SDL_TOUCH_MOUSEID.
  void Mouse(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = 0;
    Push(e);
  }
};

TEST_F(WindowInputTest, WindowScreenAndKeyboardFlagReachTheScene) {
  EXPECT_EQ(scene.screen().width, kW);
  EXPECT_EQ(scene.screen().height, kH);
  EXPECT_TRUE(scene.input().hasKeyboard());
}

TEST_F(WindowInputTest, WindowMouseButtonsArePointersWithABottomLeftOrigin) {
  Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 40);
  window.RunFrame();
  const Input& in = scene.input();
  EXPECT_TRUE(in.GetPointerDown(Input::kPrimary));
  EXPECT_FLOAT_EQ(in.pointerPosition().x, 30);
  // 40 pixels below the top of a 320-pixel window is 280 above the bottom.
  EXPECT_FLOAT_EQ(in.pointerPosition().y, kH - 40);
  Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 40);
  Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5);
  window.RunFrame();
  EXPECT_TRUE(in.GetPointerUp(Input::kPrimary));
  EXPECT_TRUE(in.GetPointerDown(Input::kSecondary));
  // Touch-synthesised mouse events are dropped: the touch itself is the pointer.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = SDL_TOUCH_MOUSEID;
  Push(e);
  window.RunFrame();
  // The left button went up a frame earlier, so a press seen here could only come from the touch
  // event.
  EXPECT_FALSE(in.GetPointerDown(Input::kPrimary));
}

TEST_F(WindowInputTest, WindowFirstFingerIsThePrimaryPointer) {
  // SDL gives finger positions as fractions of the window with y growing downward: (0.25, 0.75) in
  // 180 x 320 becomes pixel (45, 80) from the bottom left.
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  };
  finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
  finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger changes nothing
  window.RunFrame();
  const Input& in = scene.input();
  EXPECT_TRUE(in.GetPointerDown(Input::kPrimary));
  EXPECT_NEAR(in.pointerPosition().x, 0.25f * kW, 0.01f);
  EXPECT_NEAR(in.pointerPosition().y, 0.25f * kH, 0.01f);
  // Lifting the second finger must not release the pointer, which stays with finger 7 and follows
  // its move in the same frame.
  finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
  finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
  window.RunFrame();
  EXPECT_TRUE(in.GetPointer(Input::kPrimary));
  EXPECT_FALSE(in.GetPointerUp(Input::kPrimary));
  EXPECT_NEAR(in.pointerPosition().x, 0.5f * kW, 0.01f);
  finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  window.RunFrame();
  EXPECT_TRUE(in.GetPointerUp(Input::kPrimary));
}

TEST_F(WindowInputTest, WindowKeysTextAndControllerStick) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_w;
  Push(e);
  SDL_Event r = e;
  r.key.repeat = 1;  // key repeat is not a new press
  Push(r);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::strcpy(t.text.text, "名a");
  Push(t);
  SDL_Event ax{};
  ax.type = SDL_CONTROLLERAXISMOTION;
  ax.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // The axis maximum, which reads as a full 1.0 on the stick.
  ax.caxis.value = 32767;
  Push(ax);
  ax.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  ax.caxis.value = 1000;  // inside the dead zone
  Push(ax);
  window.RunFrame();
  const Input& in = scene.input();
  EXPECT_TRUE(in.GetKeyDown(Key::W));
  EXPECT_EQ(in.inputString(), "名a");
  EXPECT_FLOAT_EQ(in.stick().x, 1.0f);
  EXPECT_FLOAT_EQ(in.stick().y, 0.0f);
  ax.caxis.value = -32767;  // pushed up: SDL's y grows downward, ours upward
  Push(ax);
  // The event still carries the W key, so only its type has to change.
  e.type = SDL_KEYUP;
  Push(e);
  window.RunFrame();
  EXPECT_FALSE(in.GetKey(Key::W));
  EXPECT_FLOAT_EQ(in.stick().y, 1.0f);
}

TEST_F(WindowInputTest, WindowFocusLossPausesTheScene) {
  auto* probe = scene.CreateNode("Probe")->AddComponent<PauseProbe>();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
  window.RunFrame();
  // Stops the test before back() is called on an empty vector.
  ASSERT_FALSE(probe->calls.empty());
  EXPECT_TRUE(probe->calls.back());
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(e);
  window.RunFrame();
  // Without a second callback the last entry would still be true, so this also proves that
  // regaining focus was reported.
  EXPECT_FALSE(probe->calls.back());
}

TEST_F(WindowInputTest, WindowQuitEventEndsTheLoop) {
  // Shows that the loop goes on before the quit event, so the false below comes from that event.
  EXPECT_TRUE(window.RunFrame());
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
  EXPECT_FALSE(window.RunFrame());
}

}  // namespace
}  // namespace morvane
