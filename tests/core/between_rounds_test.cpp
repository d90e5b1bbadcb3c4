// What the manager does between rounds on the shipped scene: its coin handlers go with it, the
// best score rises with the rounds played, and the developer keys change the player's rider.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/TempFolder.h"
#include "core/PlayerBot.h"
#include "core/game_fixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "progression/Goods.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"
#include "services/TesselNative.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

class BetweenRounds : public GameFixture {
 protected:
  void TearDown() override { PlayerDataBase::changeMoney.Clear(); }
  _2_UnitController* Player() { return _2_PlayerController::Instance->Unit.Get(); }
  void EndWithBlade(float size) {
    gm().StartGame();
    Player()->WeaponSize = size;
    gm().isRealEnd = true;
    gm().ChangeGameState(GameState::End, "TimeOver");
  }
};

TEST_F(BetweenRounds, TheCoinHandlersGoWithTheManagerSoTheNextSceneNeverCallsAGoneOne) {
  PlayerDataBase::changeMoney.Clear();
  StartGame();
  const size_t live = PlayerDataBase::changeMoney.size();
  EXPECT_GE(live, 2u);  // the upgrade buttons follow the coins
  game.reset();
  EXPECT_EQ(PlayerDataBase::changeMoney.size(), 0u);
  StartGame();
  EXPECT_EQ(PlayerDataBase::changeMoney.size(), live);
  PlayerDataBase::Money(260);  // only the live manager hears it
  EXPECT_TRUE(Ui("MenuPanel/Speed_Button")->GetComponent<Button>()->interactable());
}

TEST_F(BetweenRounds, TheBestScoreIsTheLongestBladeARoundEndedWithAndIsSentOnceSignedIn) {
  StartGame();
  AdsController::Instance->isLoginGameCenter = true;
  EndWithBlade(12.34f);
  EXPECT_EQ(PlayerDataBase::BestScore(), 1234);
  EXPECT_EQ((*PlayerDataBase::GetJsonGameData())["BestScore"], 1234);
  auto sent = host->CallsOf(ScriptedHost::Channel::Native, TesselNative::TN_UPLOADSCORE);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].msg.find("1234"), std::string::npos) << sent[0].msg;
  // A shorter round keeps the best, and sends nothing new.
  gm().TurnToMenu();
  EndWithBlade(3.0f);
  EXPECT_EQ(PlayerDataBase::BestScore(), 1234);
  EXPECT_EQ(host->CallsOf(ScriptedHost::Channel::Native, TesselNative::TN_UPLOADSCORE).size(), 1u);
  gm().TurnToMenu();
  EndWithBlade(20.0f);
  EXPECT_EQ(PlayerDataBase::BestScore(), 2000);
}

TEST(BestScore, ABladeScoresItsHundredthsHeldToThe32BitRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<float, int32_t> cases[] = {
      {1.0f, 100},         {12.345f, 1235},    {0.004f, 0},
      {-3.0f, 0},          {nan, 0},           {2.1e7f, 2100000000},
      {2.2e7f, INT32_MAX}, {1e30f, INT32_MAX}, {std::numeric_limits<float>::infinity(), INT32_MAX},
  };
  for (auto [blade, score] : cases) EXPECT_EQ(_2_GameManager::ScoreOfWeapon(blade), score) << blade;
}

TEST_F(BetweenRounds, DeveloperKeysOneToFourPutThePlayerInTheFirstSkinsWithTheirWeapons) {
  StartGame();
  _2_GameManager::devKeysEnabled = true;  // a run switch the session sets
  scene().input().SetHasKeyboard(true);
  const Key keys[] = {Key::Alpha1, Key::Alpha2, Key::Alpha3, Key::Alpha4};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    _2_UnitController* before = Player();
    scene().input().InjectKeyDown(keys[k]);
    Frames(1);
    scene().input().InjectKeyUp(keys[k]);
    Frames(1);
    _2_UnitController* now = Player();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, before);  // a new body
    const std::string skin = gm().shop->unitGoodsGroup[static_cast<size_t>(k == 0 ? 1 : k)].Name;
    EXPECT_EQ(now->node()->GetComponent<_2_UnitUiData>()->UnitSkinName, skin);
    EXPECT_FLOAT_EQ(now->WeaponSize, 1.0f);
  }
  _2_GameManager::devKeysEnabled = false;
}

TEST_F(BetweenRounds, TheBotClaimsTheDaysRewardDeclinesOtherOffersAndTouchesNothingElse) {
  StartGame(/*rewardedReady=*/false, 1, /*keepDialogs=*/true);
  Node* claim = Ui("DialogBoxPanel/DailySignIn_Case/SignIn_Button");
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(PlayerBot::DialogControl(), claim);
  // An offer behind it, with a control that asks for a video and one that says no.
  Node* offer = scene().CreateNode("Offer_Case", Ui("DialogBoxPanel"));
  offer->AddComponent<RectTransform>();
  offer->SetActive(false);
  auto control = [&](const char* name, std::vector<const char*> methods) {
    Node* n = scene().CreateNode(name, offer);
    n->AddComponent<RectTransform>()->SetSizeDelta({200, 100});
    n->AddComponent<Image>();
    auto* b = n->AddComponent<Button>();
    for (const char* m : methods) b->onClick.calls.push_back({gm().node(), "_2_GameManager", m, ""});
    return n;
  };
  control("Take_Button", {"AdsTryOnSkin", "CloseDialogBox"});
  Node* no = control("No_Button", {"CloseDialogBox"});
  gm().OpenDialogBox("Offer_Case", 0.01f, [] {});
  Tap(claim);
  EXPECT_EQ(PlayerDataBase::Money(), 100);
  EXPECT_TRUE(offer->activeInHierarchy());
  EXPECT_EQ(PlayerBot::DialogControl(), no);
  Tap(no);
  EXPECT_EQ(PlayerBot::DialogControl(), nullptr);
  EXPECT_FALSE(Ui("DialogBoxPanel")->activeSelf());
}

// The desktop program's host: a rewarded video is ready and granted at once, unless its settings
// say otherwise; the game offers or withholds the free Time level accordingly.
TEST(DesktopGame, TheVideoIsReadyByDefaultAndTheSettingsCanSayItIsNot) {
  const testing_support::TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string settings = folder.File("not_ready.json");
  std::ofstream(settings) << R"({"rewardedVideoReady": false})";
  for (bool ready : {true, false}) {
    SCOPED_TRACE(ready);
    GameOptions o;
    o.desktopHost = true;
    if (!ready) o.hostSettings = settings;
    GameSession game(o);
    ASSERT_TRUE(game.Load());
    for (int i = 0; i < 3; ++i) game.Frame();
    EXPECT_EQ(AdsController::Instance->isAvAdsReady, ready);
    auto* gm = _2_GameManager::Instance;
    gm->DropDialogBoxes();
    gm->steper.AddSteper("ShowAdsNow", 0, false);
    gm->AdsTimeAttributeUp();  // no coins: only the free level can be had
    EXPECT_EQ(_2_PlayerData::_Data()->AttributeTime, ready ? 1 : 0);
    PlayerDataBase::changeMoney.Clear();
  }
}

}  // namespace
}  // namespace morvane
