// The shipped game in a 360 x 640 window under a virtual display: loaded as a player starts it,
// with a bot driver for rounds and the picture helpers the game's screenshot tests share.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "core/GameSession.h"
#include "core/RoundDriver.h"
#include "engine/render/ImageEncode.h"
#include "engine/ui/RectTransform.h"
#include "window_fixture.h"

namespace morvane {

class GameWindowTest : public ::testing::Test {
 protected:
  static constexpr int kW = 360, kH = 640;

  /// The session's options; a test overrides this to pick a seed.
  virtual GameOptions Options() const { return {}; }

  void SetUp() override {
    std::string why;
    if (!VirtualDisplay::Ensure(&why)) GTEST_SKIP() << why;
    ASSERT_TRUE(window.Open(TestWindowOptions(kW, kH), &why)) << why;
    game = std::make_unique<GameSession>(Options());
    window.Attach(game->scene());
    ASSERT_TRUE(game->Load(&why)) << why;
    driver = std::make_unique<RoundDriver>(game->scene());
  }
  void TearDown() override {
    driver.reset();
    window.Detach();
    game.reset();
  }

  /// Frames in the window; with the bot, it steers as in a bot round.
  void Run(int frames, bool bot = false) {
    for (int i = 0; i < frames; ++i) {
      if (bot) driver->BeforeFrame();
      window.RunFrame();
      if (bot) driver->AfterFrame();
    }
  }
  /// The next frame as shown; named, it is also saved to $MORVANE_SHOTS/<name>.png.
  TextureRef Shot(const char* name = nullptr, bool bot = false) {
    window.CaptureNextFrame();
    Run(1, bot);
    TextureRef t = window.lastCapture();
    if (const char* dir = std::getenv("MORVANE_SHOTS"); dir && name && t)
      SaveTexturePNG(std::string(dir) + "/" + name + ".png", *t);
    return t;
  }

  static RectF ScreenRect(Node* n) {
    Vec3 w[4];
    n->GetComponent<RectTransform>()->GetWorldCorners(w);
    return {w[0].x, w[0].y, w[2].x - w[0].x, w[2].y - w[0].y};
  }
  /// A real mouse event through SDL, at a point in window pixels (origin top-left).
  static void Mouse(Uint32 type, int x, int y, bool held) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  /// The window pixel over the middle of an interface node.
  static void WindowPoint(Node* n, int& x, int& y) {
    const RectF r = ScreenRect(n);
    x = static_cast<int>(r.x + r.width * 0.5f);
    y = kH - static_cast<int>(r.y + r.height * 0.5f);
  }
  /// A real mouse click over the middle of a node.
  void Click(Node* n) {
    int x = 0, y = 0;
    WindowPoint(n, x, y);
    Mouse(SDL_MOUSEBUTTONDOWN, x, y, true);
    Run(1);
    Mouse(SDL_MOUSEBUTTONUP, x, y, false);
    Run(2);
  }

  /// Colours in a sparse sample of the picture, at five bits a channel.
  static int DistinctColours(const Texture& t) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < t.pixels.size(); i += 4 * 7)
      seen.insert((t.pixels[i] >> 3) << 10 | (t.pixels[i + 1] >> 3) << 5 | (t.pixels[i + 2] >> 3));
    return static_cast<int>(seen.size());
  }
  /// The share of pixels that differ clearly, in the whole picture or inside a screen rectangle.
  static double DifferentFraction(const Texture& a, const Texture& b, RectF r = {0, 0, kW, kH}) {
    size_t diff = 0, n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(a.height, int(r.yMax())); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(a.width, int(r.xMax())); ++x, ++n) {
        Rgba p = a.GetPixel(x, y), q = b.GetPixel(x, y);
        if (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.12f) ++diff;
      }
    return n ? static_cast<double>(diff) / static_cast<double>(n) : 0;
  }
  /// Pixels inside r (screen pixels, origin bottom-left) that pass the test.
  template <class F>
  static int Count(const Texture& t, RectF r, F&& test) {
    int n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(t.height, int(r.yMax())); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(t.width, int(r.xMax())); ++x)
        if (test(t.GetPixel(x, y))) ++n;
    return n;
  }

  Window window;
  std::unique_ptr<GameSession> game;
  std::unique_ptr<RoundDriver> driver;
};

}  // namespace morvane
