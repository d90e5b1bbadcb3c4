// The late round in a real window: a seeded bot round played until the player has grown past the
// level at which the sky has turned to space, and what the screen shows then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/GameSession.h"
#include "core/RoundDriver.h"
#include "core/_2_DefaultMode.h"
#include "core/_2_GameManager.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "game_window_fixture.h"
#include "legacy/_1_ViceUiController.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"
#include "world/CameraControllerBase.h"

namespace morvane {
namespace {

class WindowLateRound : public GameWindowTest {
 protected:
  // At this window size this seed's bot grows past the space level some 40 s into its round.
  static constexpr uint64_t kSeed = 8;
  GameOptions Options() const override {
    GameOptions g;
    g.seed = kSeed;
    return g;
  }

  void Frame() { Run(1, true); }
  TextureRef Shot() { return GameWindowTest::Shot(nullptr, true); }
  _2_DefaultMode* Mode() { return dynamic_cast<_2_DefaultMode*>(_2_GameManager::Instance->Map.mode()); }
  _2_UnitController* Player() { return _2_PlayerController::Instance->Unit.Get(); }

  static float Luminance(Rgba c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
  /// A screen rectangle in pixels, origin bottom-left.
  struct Region {
    int x0, y0, x1, y1;
  };
  static float MeanLuminance(const Texture& t, Region r) {
    double sum = 0;
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x, ++n) sum += Luminance(t.GetPixel(x, y));
    return n ? static_cast<float>(sum / n) : 0;
  }
  static int DistinctColours(const Texture& t, Region r) {
    std::set<uint32_t> seen;
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) {
        Rgba c = t.GetPixel(x, y);
        seen.insert(uint32_t(c.r * 31) << 10 | uint32_t(c.g * 31) << 5 | uint32_t(c.b * 31));
      }
    return static_cast<int>(seen.size());
  }
  static double Share(const Texture& t, Region r, Rgba c, float tolerance) {
    int n = 0, near = 0;
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x, ++n) {
        Rgba p = t.GetPixel(x, y);
        if (std::fabs(p.r - c.r) < tolerance && std::fabs(p.g - c.g) < tolerance &&
            std::fabs(p.b - c.b) < tolerance)
          ++near;
      }
    return n ? static_cast<double>(near) / n : 0;
  }
};

TEST_F(WindowLateRound, TheSkyTurnsToSpaceWithItsBodiesAndTheScoresStayOnOneLine) {
  auto* gm = _2_GameManager::Instance;
  for (int i = 0; i < 60 * 10 && gm->_gameState() != GameState::Gaming; ++i) Frame();
  ASSERT_EQ(gm->_gameState(), GameState::Gaming);
  for (int i = 0; i < 60 * 3; ++i) Frame();
  _2_DefaultMode* mode = Mode();
  ASSERT_NE(mode, nullptr);
  ASSERT_EQ(mode->Level, 0);
  TextureRef early = Shot();
  ASSERT_TRUE(early);

  // The round goes on undrawn (drawing changes nothing the round does) until the sky is space.
  RenderSystem& render = game->scene().System<RenderSystem>();
  render.renderEnabled = false;
  for (int i = 0; i < 60 * 60 && mode->Level < 2 && gm->_gameState() == GameState::Gaming; ++i) Frame();
  ASSERT_GE(mode->Level, 2) << "the bot's weapon is " << Player()->WeaponSize;
  render.renderEnabled = true;
  for (int i = 0; i < 60 && gm->_gameState() == GameState::Gaming; ++i) Frame();  // the camera backs away
  ASSERT_EQ(gm->_gameState(), GameState::Gaming);
  TextureRef late = Shot();
  ASSERT_TRUE(late);

  // The top of the screen right of the rank board and clear of the clock: dark space, with stars
  // or bodies in it, not the day sky and not one flat colour.
  const Region top{kW * 2 / 3, kH * 87 / 100, kW, kH * 98 / 100};
  const Material* sky = mode->SkyBoxMaterial.get();
  ASSERT_NE(sky, nullptr);
  EXPECT_LT(MeanLuminance(*late, top), 0.2f);
  EXPECT_LT(Share(*late, top, sky->color(), 0.1f), 0.02);
  EXPECT_GT(DistinctColours(*late, top), 6) << "the space sky is one flat colour";
  EXPECT_GT(MeanLuminance(*early, top), 0.4f) << "the early round is already dark at the top";
  EXPECT_GT(DifferentFraction(*early, *late), 0.3) << "the round looks the same early and late";

  // The Sun is on screen and drawn where it is.
  Node* sun = gm->sundries.Get("Universe", "Sun");
  ASSERT_NE(sun, nullptr);
  const Vec3 s = gm->MainCamera->_theCamera()->WorldToScreenPoint(sun->position());
  ASSERT_GT(s.x, 4);
  ASSERT_LT(s.x, kW - 4);
  ASSERT_GT(s.y, kH / 2);
  ASSERT_LT(s.y, kH - 4);
  const Region round{static_cast<int>(s.x) - 3, static_cast<int>(s.y) - 3, static_cast<int>(s.x) + 3,
                     static_cast<int>(s.y) + 3};
  EXPECT_GT(MeanLuminance(*late, round), 0.5f) << "no Sun drawn at its place";

  // The player's score on the rank board sits on one line inside its strip, with the real font the
  // window measures text with, even at a three-digit score. Its letters are what changes on screen
  // when the score (and its shadow) is hidden: they span the height of one line, where a wrapped
  // score would fill its strip from top to bottom.
  Player()->SetWeapon(102.36f);
  for (int i = 0; i < 40; ++i) Frame();
  _2_UnitUiData* me = Player()->node()->GetComponent<_2_UnitUiData>();
  Node* strip = me->Ui.Get("Information", "RankStrip_Case");
  Text* score = Public::GetChild<Text>(strip, "Score_Text");
  Node* shadow = Public::GetChild(strip, "Score_Text_Shadow");
  ASSERT_NE(score, nullptr);
  ASSERT_NE(shadow, nullptr);
  // The name tags over the riders come and go as they move; they are not what is looked at here.
  _1_ViceUiController::Instance->node()->SetActive(false);
  TextureRef with = Shot();
  ASSERT_GE(score->text().size(), 7u) << score->text();  // "100.00M" or longer
  EXPECT_EQ(score->Lines().size(), 1u) << score->text();
  score->node()->SetActive(false);
  shadow->SetActive(false);
  TextureRef without = Shot();
  ASSERT_TRUE(with && without);
  Vec3 corners[4];
  score->rectTransform()->GetWorldCorners(corners);
  const float pixelsPerUnit = (corners[2].y - corners[0].y) / score->rectTransform()->rect().height;
  const int x0 = static_cast<int>(corners[0].x), x1 = static_cast<int>(corners[2].x);
  const int y0 = static_cast<int>(corners[0].y), y1 = static_cast<int>(corners[2].y);
  ASSERT_GT(x1 - x0, 10);
  int lowest = kH, highest = -1;
  for (int y = std::max(0, y0 - (y1 - y0)); y < std::min(kH, y1 + (y1 - y0)); ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgba a = with->GetPixel(x, y), b = without->GetPixel(x, y);
      if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.6f) {
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
      }
    }
  ASSERT_GE(highest, lowest) << "no score drawn in its box";
  EXPECT_LE(highest - lowest + 1, score->shownFontSize() * pixelsPerUnit * 1.3f)
      << score->text() << " spans more than a line";
  EXPECT_GE(lowest, y0 - 1);
  EXPECT_LE(highest, y1);
}

}  // namespace
}  // namespace morvane
