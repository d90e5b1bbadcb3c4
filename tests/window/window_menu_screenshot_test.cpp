// Screenshots of the menu between rounds in a window under a virtual display: the day's sign-in
// dialog a new player meets, the menu with its upgrades and offer once it is claimed, and the
// option strip folded out. Each is drawn, and none looks like another.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/GameSession.h"
#include "core/_2_GameManager.h"
#include "engine/ui/RectTransform.h"
#include "framework/Public.h"
#include "ui/_2_UiController.h"
#include "window_fixture.h"

namespace morvane {
namespace {

class WindowMenuScreenshot : public ::testing::Test {
 protected:
  static constexpr int kW = 360, kH = 640;

  void SetUp() override {
    std::string why;
    if (!VirtualDisplay::Ensure(&why)) GTEST_SKIP() << why;
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.resizable = false;
    o.vsync = false;
    o.frameCap = 0;
    o.audio = false;
    o.fixedStep = true;
    ASSERT_TRUE(window.Open(o, &why)) << why;
    game = std::make_unique<GameSession>(GameOptions{});
    window.Attach(game->scene());
    ASSERT_TRUE(game->Load(&why)) << why;
  }
  void TearDown() override {
    window.Detach();
    game.reset();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) window.RunFrame();
  }
  TextureRef Shot() {
    window.CaptureNextFrame();
    window.RunFrame();
    return window.lastCapture();
  }
  Node* Ui(const std::string& panel, const std::string& name) {
    return Public::GetChild(_2_UiController::Instance->uiPanels.Get(panel)->gameObject.Get(), name);
  }
  static RectF ScreenRect(Node* n) {
    Vec3 w[4];
    n->GetComponent<RectTransform>()->GetWorldCorners(w);
    return {w[0].x, w[0].y, w[2].x - w[0].x, w[2].y - w[0].y};
  }
  // A real mouse click through SDL over the middle of a node.
  void Click(Node* n) {
    const RectF r = ScreenRect(n);
    const int x = static_cast<int>(r.x + r.width * 0.5f), y = kH - static_cast<int>(r.y + r.height * 0.5f);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
      Run(1);
    }
    Run(1);
  }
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
    return n ? static_cast<double>(diff) / n : 0;
  }

  Window window;
  std::unique_ptr<GameSession> game;
};

TEST_F(WindowMenuScreenshot, TheSignInDialogTheMenuAndTheOptionStripAreDrawnAndDiffer) {
  Run(20);
  TextureRef dialog = Shot();
  ASSERT_TRUE(dialog);
  EXPECT_GT(DistinctColours(*dialog), 8) << "the sign-in dialog looks blank";
  Node* claim = Ui("DialogBoxPanel", "SignIn_Button");
  ASSERT_TRUE(claim->activeInHierarchy());

  Click(claim);
  Run(40);  // the coins fly home
  TextureRef menu = Shot();
  ASSERT_TRUE(menu);
  EXPECT_GT(DistinctColours(*menu), 8) << "the menu looks blank";
  EXPECT_GT(DifferentFraction(*dialog, *menu), 0.2) << "the menu looks like the dialog over it";
  // The upgrade row is drawn where its buttons are.
  for (const char* b : {"Speed_Button", "Strong_Button", "AdsGetTime_Button"}) {
    const RectF r = ScreenRect(Ui("MenuPanel", b));
    EXPECT_GE(r.width, 44 * kW / 540.0f) << b;  // a finger's width on a 540 x 960 phone
    EXPECT_GE(r.height, 44 * kH / 960.0f) << b;
    EXPECT_GT(DifferentFraction(*dialog, *menu, r), 0.3) << b << " hidden by the dialog, shown after";
  }

  Node* toggle = Ui("MenuPanel", "OptionState_Button");
  Click(toggle);
  Run(20);
  TextureRef strip = Shot();
  ASSERT_TRUE(strip);
  EXPECT_GT(DistinctColours(*strip), 8);
  const RectF where = ScreenRect(Ui("MenuPanel", "OptionStrip_Case"));
  EXPECT_GT(where.y, kH * 0.5f);  // folded out from the top
  EXPECT_GT(DifferentFraction(*menu, *strip, where), 0.3) << "the strip is not drawn where it folds out";
  EXPECT_LT(DifferentFraction(*menu, *strip), 0.3) << "the rest of the menu stays as it was";
  EXPECT_GT(DifferentFraction(*dialog, *strip), 0.2);
}

}  // namespace
}  // namespace morvane
