#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game_fixture.h"
#include "progression/Goods.h"
#include "progression/_2_PlayerData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

class GameFlow : public GameFixture {
 protected:
  Node* Relife() { return Ui("EndPanel/Relife_Case"); }
  bool Active(const std::string& path) {
    Node* n = Ui(path);
    return n && n->activeInHierarchy();
  }
};

TEST_F(GameFlow, BootEndsInMenuWithTheMenuPanelsAndNoRoundCounter) {
  StartGame(/*rewardedReady=*/true);
  EXPECT_EQ(gm()._gameState(), GameState::Menu);
  EXPECT_FALSE(gm().steper.FindSteper("Round"));
  EXPECT_TRUE(Active("MenuPanel"));
  EXPECT_TRUE(Active("PublicPanel"));
  EXPECT_TRUE(Active("BasePanel"));
  EXPECT_FALSE(Active("GamingPanel"));
  EXPECT_FALSE(Active("EndPanel"));
  // No try-once offer: nothing queued in the dialog panel.
  EXPECT_FALSE(Active("DialogBoxPanel"));
  EXPECT_TRUE(gm().isNewGame);
  EXPECT_TRUE(gm().canRelife);
}

TEST_F(GameFlow, TheStartControlEntersGamingOnceAndCountsTheRound) {
  StartGame();
  Tap(Ui("MenuPanel/Start_Button"));
  EXPECT_EQ(gm()._gameState(), GameState::Gaming);
  EXPECT_EQ(gm().steper.GetSteper("Round", 0), 1);
  EXPECT_TRUE(Active("GamingPanel"));
  EXPECT_FALSE(Active("MenuPanel"));
  EXPECT_FALSE(gm().isNewGame);
  // A second start changes nothing.
  gm().StartGame();
  EXPECT_EQ(gm()._gameState(), GameState::Gaming);
  EXPECT_EQ(gm().steper.GetSteper("Round", 0), 1);
  EXPECT_TRUE(Active("GamingPanel"));
}

TEST_F(GameFlow, AKnockOutWithTheRewardReadyOffersTheContinueTwoSecondsLater) {
  StartGame(/*rewardedReady=*/true);
  gm().StartGame();
  gm().ChangeGameState(GameState::End, "GameOver");
  EXPECT_FALSE(Active("EndPanel"));  // entering End hides the panels; the offer waits
  Seconds(1.9f);
  EXPECT_FALSE(Active("EndPanel/Relife_Case"));
  Seconds(0.15f);
  ASSERT_TRUE(Active("EndPanel/Relife_Case"));
  EXPECT_FALSE(Active("EndPanel/Default_Settlement_Case"));
  EXPECT_FALSE(gm().canRelife);
}

TEST_F(GameFlow, TheContinueCountdownReadsNineFirstAndEndsOnZero) {
  StartGame(/*rewardedReady=*/true);
  gm().StartGame();
  gm().ChangeGameState(GameState::End, "GameOver");
  auto* text = Ui("EndPanel/Relife_Case/CountDownTime_Text")->GetComponent<Text>();
  auto* fill = Ui("EndPanel/Relife_Case/ProgressStrip_Image")->GetComponent<Image>();
  // Step one frame at a time until the offer appears: its first step already took a frame off.
  for (int i = 0; i < 200 && !Active("EndPanel/Relife_Case"); ++i) Frames(1);
  ASSERT_TRUE(Active("EndPanel/Relife_Case"));
  EXPECT_EQ(text->text(), "9");
  EXPECT_LT(fill->fillAmount(), 1.0f);
  EXPECT_GT(fill->fillAmount(), 0.99f);
  EXPECT_FALSE(Active("EndPanel/Relife_Case/Continue_Button"));
  Seconds(1.45f);
  EXPECT_FALSE(Active("EndPanel/Relife_Case/Continue_Button"));
  Seconds(0.1f);
  EXPECT_TRUE(Active("EndPanel/Relife_Case/Continue_Button"));
  std::vector<std::string> seen;
  for (int i = 0; i < 12 * 60; ++i) {
    Frames(1);
    if (seen.empty() || seen.back() != text->text()) seen.push_back(text->text());
  }
  EXPECT_EQ(seen.back(), "0");
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
  // It counted down through every whole second.
  std::vector<std::string> want = {"8", "7", "6", "5", "4", "3", "2", "1", "0"};
  EXPECT_EQ(std::vector<std::string>(seen.end() - 9, seen.end()), want);
}

TEST_F(GameFlow, TheContinueControlResumesTheRoundAsRoundTwo) {
  StartGame(/*rewardedReady=*/true);
  gm().StartGame();
  gm().ChangeGameState(GameState::End, "GameOver");
  Seconds(2.1f + 1.6f);
  ASSERT_TRUE(Active("EndPanel/Relife_Case/Continue_Button"));
  Tap(Ui("EndPanel/Relife_Case/Continue_Button"));
  EXPECT_EQ(gm()._gameState(), GameState::Gaming);
  EXPECT_EQ(gm().steper.GetSteper("Round", 0), 2);
  EXPECT_EQ(gm().steper.GetSteper("isTurnToSettlement", 0), 1);
  EXPECT_TRUE(Active("GamingPanel"));
  // The countdown runs on unseen and, when it ends, does not settle. The standing player is kept
  // from the opponents' blows, which would end the round for another reason.
  _2_PlayerController::Instance->Unit->Invincible(20);
  Seconds(11);
  EXPECT_EQ(gm()._gameState(), GameState::Gaming);
  EXPECT_FALSE(Active("EndPanel"));
}

TEST_F(GameFlow, AnEndByTimeNeverOffersTheContinue) {
  StartGame(/*rewardedReady=*/true);
  gm().StartGame();
  gm().isRealEnd = true;  // the clock ending sets this before it ends the round
  gm().ChangeGameState(GameState::End, "TimeOver");
  Seconds(3);
  EXPECT_FALSE(Active("EndPanel/Relife_Case"));
  EXPECT_FALSE(gm().steper.FindSteper("isTurnToSettlement"));  // it went to the settlement
  EXPECT_TRUE(gm().canRelife);                                 // no offer was spent
}

TEST_F(GameFlow, WithoutARewardedVideoTheKnockOutGoesStraightToTheSettlement) {
  StartGame(/*rewardedReady=*/false);
  gm().StartGame();
  gm().ChangeGameState(GameState::End, "GameOver");
  Seconds(2.1f);
  EXPECT_FALSE(Active("EndPanel/Relife_Case"));
}

TEST_F(GameFlow, TheReturnControlGoesBackToTheMenuForANewRound) {
  StartGame();
  gm().StartGame();
  gm().isRealEnd = true;
  gm().ChangeGameState(GameState::End, "TimeOver");
  Seconds(2.1f);
  gm().TurnToMenu();
  EXPECT_EQ(gm()._gameState(), GameState::Menu);
  EXPECT_TRUE(gm().isNewGame);
  EXPECT_FALSE(gm().isRealEnd);
  EXPECT_TRUE(Active("MenuPanel"));
}

// The body a round leaves behind, dead or alive, goes back to the pool with the field's; the menu
// dresses a fresh one in the chosen skins, and the stick still steers it in the next round.
TEST_F(GameFlow, APlayerKilledInARoundComesBackInAFreshBodyThatTheNextRoundSteers) {
  StartGame();
  auto* pc = _2_PlayerController::Instance;
  ASSERT_NE(pc, nullptr);
  ASSERT_NE(pc->Unit.Get(), nullptr);
  EXPECT_NE(pc->Unit->node(), pc->node());  // the finger's reader is not the body it steers
  gm().ChangeGameState(GameState::Gaming, "");
  _2_UnitController* body = pc->Unit.Get();
  _2_UnitController* killer = nullptr;
  for (auto& u : gm().Units)
    if (u.Get() && u.Get() != body) killer = u.Get();
  ASSERT_NE(killer, nullptr);
  body->Dead(killer);
  gm().isRealEnd = true;
  gm().ChangeGameState(GameState::End, "GameOver");
  Seconds(4.0f);
  gm().TurnToMenu();
  Frames(2);

  _2_UnitController* fresh = pc->Unit.Get();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->node()->activeInHierarchy());
  EXPECT_EQ(fresh->Hp, 1);
  EXPECT_TRUE(pc->node()->activeInHierarchy());
  EXPECT_EQ(gm().shop->seletdUnitGoods, gm().shop->GetUnitGood(_2_PlayerData::PlayerSelectUnitName()));

  gm().ChangeGameState(GameState::Gaming, "");
  const Vec3 start = fresh->node()->position();
  Input& in = scene().input();
  in.InjectPointerDown(Input::kPrimary, {200, 300});
  Frames(1);
  for (int i = 0; i < 60; ++i) {
    in.InjectPointerMove({260, 300});  // a drag to the right walks toward world +x
    Frames(1);
  }
  EXPECT_GT(fresh->node()->position().x - start.x, 0.5f);
}

}  // namespace
}  // namespace morvane
