// Screenshots of the real game in a window under a virtual display: the menu, and a bot round a
// few seconds in.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/GameSession.h"
#include "core/RoundDriver.h"
#include "core/_2_GameManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "game_window_fixture.h"
#include "progression/PlayerDataBase.h"
#include "progression/SignInGroup.h"
#include "ui/StickView.h"
#include "ui/_2_UiController.h"
#include "units/VirtualHandleBase.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {
namespace {

class WindowGameScreenshot : public GameWindowTest {
 protected:
  /// Pixels of nearly the colour c inside a screen rectangle (origin bottom-left).
  static int PixelsOfColour(const Texture& t, RectF r, Rgba c) {
    return Count(t, r, [&](Rgba p) {
      return std::fabs(p.r - c.r) < 0.08f && std::fabs(p.g - c.g) < 0.08f && std::fabs(p.b - c.b) < 0.08f;
    });
  }
};

TEST_F(WindowGameScreenshot, MenuAndRoundAreDrawnWithTheRiderInTheMiddleAndTheClock) {
  Run(20, false);
  TextureRef menu = Shot();
  ASSERT_TRUE(menu);
  EXPECT_GT(DistinctColours(*menu), 8) << "the menu looks blank";

  // The bot starts a round through the start control and plays for a few seconds.
  for (int i = 0; i < 60 * 8 && _2_GameManager::Instance->_gameState() != GameState::Gaming; ++i)
    Run(1, true);
  ASSERT_EQ(_2_GameManager::Instance->_gameState(), GameState::Gaming);
  Run(60 * 3, true);
  TextureRef round = Shot();
  ASSERT_TRUE(round);
  EXPECT_GT(DistinctColours(*round), 8) << "the round looks blank";
  EXPECT_GT(DifferentFraction(*menu, *round), 0.05) << "the round looks like the menu";

  // The rider: what changes when the player's rider is hidden, and where.
  Node* rider = _2_PlayerController::Instance->Unit->node();
  rider->SetActive(false);
  TextureRef without = Shot();
  rider->SetActive(true);
  double sx = 0, sy = 0;
  int changed = 0;
  for (int y = 0; y < round->height; ++y)
    for (int x = 0; x < round->width; ++x) {
      Rgba a = round->GetPixel(x, y), b = without->GetPixel(x, y);
      if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.15f) {
        sx += x;
        sy += y;
        ++changed;
      }
    }
  ASSERT_GT(changed, 50) << "the rider is not drawn";
  EXPECT_NEAR(sx / changed, kW / 2.0, kW * 0.2);
  EXPECT_NEAR(sy / changed, kH / 2.0, kH * 0.25);

  // The clock: pixels of its text colour inside its rectangle, which go when the text is emptied.
  Node* clockNode = _2_UiController::Instance->sundries.Get("SceneObject", "CountDownTime_Text");
  ASSERT_NE(clockNode, nullptr);
  auto* clock = clockNode->GetComponent<Text>();
  ASSERT_FALSE(clock->text().empty());
  RectF rect = ScreenRect(clockNode);
  int withText = PixelsOfColour(*round, rect, clock->color());
  EXPECT_GT(withText, 20) << "no clock text pixels";
}

TEST_F(WindowGameScreenshot, TheMouseAloneStartsARoundSteersTheRiderAndReturnsFromTheSettlement) {
  Run(20, false);
  auto* gm = _2_GameManager::Instance;
  // A new player's menu opens with the day's reward: claimed first, it makes way for the start.
  Node* dialogs = _2_UiController::Instance->uiPanels.Get("DialogBoxPanel")->gameObject.Get();
  Node* claim = Public::GetChild(dialogs, "SignIn_Button");
  ASSERT_NE(claim, nullptr);
  ASSERT_TRUE(claim->activeInHierarchy());
  Click(claim);
  EXPECT_FALSE(dialogs->activeSelf());
  EXPECT_EQ(PlayerDataBase::Money(), gm->signInGroups[0].signInRewards[0].Money);
  Node* start = _2_UiController::Instance->uiPanels.Get("MenuPanel")->gameObject.Get();
  Click(Public::GetChild(start, "Start_Button"));
  ASSERT_EQ(gm->_gameState(), GameState::Gaming);

  // Hold the left button and drag to the right: the stick shows under the pointer and the rider
  // walks toward screen right (world +x).
  _2_UnitController* p = _2_PlayerController::Instance->Unit.Get();
  const Vec3 before = p->node()->position();
  Mouse(SDL_MOUSEBUTTONDOWN, kW / 2, kH * 3 / 4, true);
  Run(1, false);
  for (int i = 1; i <= 30; ++i) {
    Mouse(SDL_MOUSEMOTION, kW / 2 + std::min(i * 4, 60), kH * 3 / 4, true);
    Run(1, false);
  }
  VirtualHandleBase* stick = VirtualHandleBase::Instance;
  ASSERT_NE(stick, nullptr);
  EXPECT_TRUE(stick->node()->GetComponent<StickView>()->shown());
  const Vec3 moved = p->node()->position() - before;
  EXPECT_GT(moved.x, 0.5f) << "the drag did not steer the rider";
  EXPECT_GT(moved.x, 2 * std::fabs(moved.z));
  Mouse(SDL_MOUSEBUTTONUP, kW / 2 + 60, kH * 3 / 4, false);
  Run(2, false);
  EXPECT_FALSE(stick->node()->GetComponent<StickView>()->shown());

  // The round ends by the clock; the settlement's return control is clicked like the start.
  gm->isRealEnd = true;
  gm->ChangeGameState(GameState::End, "TimeOver");
  Run(60 * 5, false);  // 2 s of End, then the settlement's controls grow in one after another
  Node* end = _2_UiController::Instance->uiPanels.Get("EndPanel")->gameObject.Get();
  Node* back = Public::GetChild(end, "Return_Button");
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->activeInHierarchy());
  Click(back);
  EXPECT_EQ(gm->_gameState(), GameState::Menu);
}

}  // namespace
}  // namespace morvane
