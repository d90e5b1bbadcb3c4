// The continue: the player's new body and what the round keeps of the old one and of the field.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/_2_EnemyAiData.h"
#include "game_fixture.h"
#include "progression/Goods.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

class Continue : public GameFixture {
 protected:
  _2_UnitController* Player() { return _2_PlayerController::Instance->Unit.Get(); }
  bool InRanks(_2_UnitUiData* d) {
    for (auto& r : gm().Ranks)
      if (r.Get() == d) return true;
    return false;
  }
  /// Knocks the player out and presses the continue once it is offered.
  void KnockOutAndContinue() {
    gm().ChangeGameState(GameState::End, "GameOver");
    Seconds(2.1f + 1.6f);
    Node* button = Ui("EndPanel/Relife_Case/Continue_Button");
    ASSERT_TRUE(button && button->activeInHierarchy());
    Tap(button);
    ASSERT_EQ(gm()._gameState(), GameState::Gaming);
  }
};

// A felled or killed opponent's node is inactive, which is how the pools mark a node free; but it
// still belongs to the round (in Units, on the rank board). The player's new body must never be it.
TEST_F(Continue, TheNewBodyIsNeverAnOpponentLeftInTheRound) {
  StartGame(/*rewardedReady=*/true);
  gm().StartGame();
  _2_UnitController* old = Player();
  // Kill one opponent and dress the player in that opponent's skin, so that both share a pool.
  _2_UnitController* victim = nullptr;
  for (auto& u : gm().Units)
    if (u.Get() && u.Get() != old) victim = u.Get();
  ASSERT_NE(victim, nullptr);
  _2_UnitUiData* victimData = victim->node()->GetComponent<_2_UnitUiData>();
  ASSERT_NE(victimData, nullptr);
  _2_PlayerData::_Data()->SelectUnitName = victimData->UnitSkinName;
  victim->Dead(old);
  ASSERT_FALSE(victim->node()->activeSelf());
  const size_t fieldBefore = gm().Units.size();

  KnockOutAndContinue();

  _2_UnitController* fresh = Player();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, victim);
  EXPECT_NE(fresh, old);
  // Every rider of the round is still a rider of its own: the dead opponent keeps its place on the
  // board with its name, and the old body stays as a dead rider.
  EXPECT_EQ(victim->Hp, -1);
  EXPECT_FALSE(victim->node()->activeSelf());
  EXPECT_TRUE(InRanks(victimData));
  EXPECT_NE(victimData->UserName, _2_PlayerData::PlayerName());
  EXPECT_EQ(gm().Units.size(), fieldBefore + 1);
  for (auto& u : gm().Units) {
    if (u.Get() != fresh) {
      EXPECT_NE(u->node(), fresh->node());
    }
  }
  // No opponent data rides along on the player's body, and the nearest-opponent lookup never
  // answers with the player.
  EXPECT_EQ(fresh->node()->GetComponent<_2_EnemyAiData>(), nullptr);
  for (auto& e : gm().Enemys) EXPECT_NE(e->Unit(), fresh);
  _2_EnemyAiData* nearest = gm().closePlayerEnemy();
  if (nearest) {
    EXPECT_NE(nearest->Unit(), fresh);
  }
  Frames(60);  // the opponents' decisions run on: none of them steers the player
  EXPECT_EQ(Player(), fresh);
  EXPECT_TRUE(fresh->node()->activeInHierarchy());
}

// A node an opponent wore in an earlier round comes back from the pool with its opponent data;
// the player wearing it must not carry that data.
TEST_F(Continue, APooledBodyLosesTheOpponentDataOfAnEarlierRound) {
  StartGame(/*rewardedReady=*/true);
  gm().StartGame();
  _2_UnitController* old = Player();
  for (auto& u : gm().Units)
    if (u.Get() && u.Get() != old) u->Dead(old);
  gm().TurnToMenu();
  Frames(2);
  // Every pooled rider node is free now; the player's body comes out of the same pools.
  for (auto& g : gm().shop->unitGoodsGroup) {
    gm().SelectPlayerSkin(&g, nullptr, false);
    _2_UnitController* p = Player();
    ASSERT_NE(p, nullptr) << g.Name;
    EXPECT_EQ(p->node()->GetComponent<_2_EnemyAiData>(), nullptr) << g.Name;
  }
}

// Without an ads controller the reward cannot be asked for; the continue is granted rather than
// leaving the player on the continue panel with its countdown told not to settle.
TEST_F(Continue, WithoutAnAdsControllerTheContinueStillContinues) {
  StartGame(/*rewardedReady=*/true);
  gm().StartGame();
  gm().ChangeGameState(GameState::End, "GameOver");
  Seconds(2.1f + 1.6f);
  Node* button = Ui("EndPanel/Relife_Case/Continue_Button");
  ASSERT_TRUE(button && button->activeInHierarchy());
  ASSERT_NE(AdsController::Instance, nullptr);
  scene().Destroy(AdsController::Instance);
  Frames(1);
  ASSERT_EQ(AdsController::Instance, nullptr);
  Tap(button);
  EXPECT_EQ(gm()._gameState(), GameState::Gaming);
}

}  // namespace
}  // namespace morvane
