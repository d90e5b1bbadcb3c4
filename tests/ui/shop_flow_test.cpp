// A new player's way through the game between rounds, on the shipped scene with a data folder of
// its own: bot rounds earn the coins, then taps on the menu buy the Time upgrade and the next rider
// skin and switch the music off; the next round is longer and the rider wears the new skin; and a
// restart on the same folder finds the purchases, the choice and the option as they were left.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "core/GameSession.h"
#include "core/RoundDriver.h"
#include "core/_2_DefaultMode.h"
#include "core/_2_GameManager.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "progression/Goods.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"
#include "ui/_2_UiController.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {
namespace {

class ShopFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "morvane-shop-flow-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    game.reset();
    PlayerDataBase::changeMoney.Clear();
    std::filesystem::remove_all(dir);
  }
  void Start() {
    GameOptions o;
    o.seed = 4;
    o.dataDir = dir;
    game = std::make_unique<GameSession>(o);
    std::string err;
    ASSERT_TRUE(game->Load(&err)) << err;
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) game->Frame();
  }
  _2_GameManager& gm() { return *_2_GameManager::Instance; }
  Node* Ui(const std::string& path) { return game->scene().FindPath("UiRoot/" + path); }
  /// A finger's tap on the middle of a control, as the pointer sees it.
  void Tap(Node* n) {
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(n->activeInHierarchy()) << n->Path();
    Vec3 w[4];
    n->GetComponent<RectTransform>()->GetWorldCorners(w);
    const Vec3 c = (w[0] + w[2]) * 0.5f;
    game->scene().input().InjectPointerDown(Input::kPrimary, {c.x, c.y});
    Frames(1);
    game->scene().input().InjectPointerUp(Input::kPrimary, {c.x, c.y});
    Frames(1);
  }
  /// Whole bot rounds through the menu's controls until the coins reach `coins` (or give up).
  void PlayUntil(int64_t coins, int maxRounds) {
    RoundDriver driver(game->scene());
    for (int64_t f = 0; f < int64_t{60} * 60 * 5 * maxRounds; ++f) {
      driver.BeforeFrame();
      game->Frame();
      driver.AfterFrame();
      ASSERT_FALSE(driver.stuck());
      if (driver.roundsDone() > played) {
        played = driver.roundsDone();
        if (PlayerDataBase::Money() >= coins || played >= maxRounds) break;
      }
    }
    Frames(30);  // the menu settles: coins fly home, the day's dialog is claimed and gone
  }
  std::string Worn() {
    return _2_PlayerController::Instance->Unit->node()->GetComponent<_2_UnitUiData>()->UnitSkinName;
  }

  std::filesystem::path dir;
  std::unique_ptr<GameSession> game;
  int played = 0;
};

TEST_F(ShopFlow, ANewPlayerEarnsBuysAndFindsItAllAgainAfterARestart) {
  Start();
  const float firstRound = _2_PlayerData::AttributeTime();
  UnitGoods* next = gm().shop->GetUnitGood("小骑士");
  ASSERT_TRUE(next && !next->isGain && !next->isLock);
  const int64_t needed = _2_PlayerData::AttributeTimeNeedPay() + next->PriceMoney;
  PlayUntil(needed, 12);
  ASSERT_GE(PlayerDataBase::Money(), needed) << "after " << played << " rounds";
  ASSERT_EQ(gm()._gameState(), GameState::Menu);
  ASSERT_FALSE(Ui("DialogBoxPanel")->activeInHierarchy());
  const int64_t before = PlayerDataBase::Money();

  // The Time upgrade on the menu.
  Tap(Ui("MenuPanel/AdsGetTime_Button"));
  EXPECT_EQ(_2_PlayerData::_Data()->AttributeTime, 1);
  EXPECT_EQ(PlayerDataBase::Money(), before - 500);
  // The shop: its button, then the next rider skin's card, which buys and wears it.
  Tap(Ui("MenuPanel/ShopOpen_Button"));
  Frames(30);
  Tap(next->button->node());
  EXPECT_TRUE(next->isGain);
  EXPECT_EQ(Worn(), "小骑士");
  EXPECT_EQ(PlayerDataBase::Money(), before - 500 - 1000);
  Tap(Ui("MenuPanel/Shop_Case/ShopPublic_Case/Close_Button"));
  // The music off, in the option strip.
  Tap(Ui("MenuPanel/OptionStrip_Case/OptionState_Button"));
  Frames(30);
  Tap(Ui("MenuPanel/OptionStrip_Case/Content/Voice_Button"));
  EXPECT_FALSE(gm().isVoice);

  // The next round: the start control, a longer clock, the new skin on the rider.
  Tap(Ui("MenuPanel/Start_Button"));
  ASSERT_EQ(gm()._gameState(), GameState::Gaming);
  auto* mode = dynamic_cast<_2_DefaultMode*>(gm().Map.mode());
  ASSERT_NE(mode, nullptr);
  EXPECT_GT(_2_PlayerData::AttributeTime(), firstRound);
  EXPECT_NEAR(mode->_countDownTime, _2_PlayerData::AttributeTime(), 0.1f);
  EXPECT_EQ(Worn(), "小骑士");
  gm().TurnToMenu();
  const int64_t coins = PlayerDataBase::Money();

  // A restart on the same folder.
  ASSERT_TRUE(game->SaveProgress());
  game.reset();
  PlayerDataBase::changeMoney.Clear();
  Start();
  EXPECT_EQ(_2_PlayerData::_Data()->AttributeTime, 1);
  EXPECT_EQ(PlayerDataBase::Money(), coins);
  EXPECT_TRUE(gm().shop->GetUnitGood("小骑士")->isGain);
  EXPECT_EQ(Worn(), "小骑士");
  EXPECT_EQ(gm().shop->lastUnitGoods->Name, "小骑士");
  EXPECT_EQ(Ui("MenuPanel/Shop_Case")->activeSelf(), false);
  EXPECT_EQ(gm().steper.GetSteper("UnitNextSkinPrice", 0), 2000);
  EXPECT_FALSE(gm().isVoice);
}

}  // namespace
}  // namespace morvane
