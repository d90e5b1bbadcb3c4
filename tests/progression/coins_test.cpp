// Coins earned and spent through the game manager on the shipped scene: the saved count, the
// flying coins, the counting display, the "-" label and the rewarded coin actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/RoundRules.h"
#include "core/game_fixture.h"
#include "engine/io/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ZorevevBase.h"
#include "progression/CoinMath.h"
#include "progression/NumberFormat.h"
#include "progression/PlayerDataBase.h"
#include "services/AdsController.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

class Coins : public GameFixture {
 protected:
  /// Starts the game with a record already holding `money` coins (a returning player).
  void StartWithCoins(int64_t money) {
    host = std::make_unique<ScriptedHost>();
    // Answers the reward check with "false", so the game starts without a video ready.
    host->SetAnswer(ScriptedHost::Channel::Ads, kRewardReadyCode, "false");
    game = std::make_unique<GameSession>(GameOptions{}, host.get());
    std::string err;
    ASSERT_TRUE(game->Load(&err)) << err;
    // Written after Load and before the first frames, so the start-up code finds the record as a
    // returning player's.
    scene().prefs()->SetString("GameData", "{\"Money\":" + std::to_string(money) + "}");
    Frames(2);
    ASSERT_EQ(PlayerDataBase::Money(), money);
  }
  void TearDown() override { PlayerDataBase::changeMoney.Clear(); }

  _2_UiController& ui() { return *_2_UiController::Instance; }
  std::string Display() { return Ui("PublicPanel/MoneyData_Case/Text")->GetComponent<Text>()->text(); }
  Node* Label() { return Ui("PublicPanel/PayMoney_Case"); }
  Node* FarPoint() { return Ui("MenuPanel/Start_Button"); }
  // Counts the coins in flight: the pool also keeps landed ones, which are inactive, and a slot
  // may have lost its node.
  int ActiveCoins() {
    int n = 0;
    for (const NodeRef& c : Public::Instance->Pool["UiPerformance"]["Coin"])
      if (c && c->activeSelf()) ++n;
    return n;
  }
  // -1 marks a missing record or a record without Money, so it cannot pass for a saved balance of
  // 0.
  int64_t SavedMoney() {
    auto j = PlayerDataBase::GetJsonGameData();
    return j && j->contains("Money") ? (*j)["Money"].get<int64_t>() : -1;
  }
};

// Launch times of the coins of one income, from the coins in the air and the ones that arrived.
TEST_F(Coins, IncomeLaunchesOneCoinPerTwentyAtMostTwentyAtTheirIntervals) {
  struct Case {
    int64_t money;
    int coins;
    float interval;
  };
  // One coin per 20 of income, at least one and at most 20: 15 gives 1, 100 gives 5, and 400 and
  // 5000 both give 20. Three coins are spaced 5 / 3 * 0.025, about 0.042 seconds, apart. A lone
  // coin has no gap to check.
  for (Case c : {Case{15, 1, 0}, Case{100, 5, 0.025f}, Case{60, 3, 5.0f / 3 * 0.025f}, Case{400, 20, 0.025f},
                 Case{5000, 20, 0.025f}}) {
    SCOPED_TRACE(c.money);
    StartGame();
    // Launches are seen only at frame ends, so the frame is kept shorter than the 0.0025 tolerance
    // below.
    const float dt = 0.001f;
    Frames(1, dt);  // a delayed action's first step, inside the call, takes this frame's time
    gm().GetMoney(c.money, FarPoint(), true);
    EXPECT_EQ(ui().MoneySectionCount, c.coins);
    std::vector<float> launches;
    float t = 0;
    // A landed coin is no longer active but has lowered MoneySectionCount by one. With five coins,
    // three in the air and a count of 4, that is 3 + 1 = 4 launched.
    auto launched = [&] { return ActiveCoins() + static_cast<int>(c.coins - ui().MoneySectionCount); };
    while (static_cast<int>(launches.size()) < launched()) launches.push_back(t);
    for (int frame = 0; frame < 1000; ++frame) {
      Frames(1, dt);
      t += dt;
      while (static_cast<int>(launches.size()) < launched()) launches.push_back(t);
    }
    ASSERT_EQ(static_cast<int>(launches.size()), c.coins);
    EXPECT_EQ(launches[0], 0.0f);  // the first coin leaves at once
    for (size_t i = 1; i < launches.size(); ++i)
      EXPECT_NEAR(launches[i] - launches[i - 1], c.interval, 0.0025f) << i;
  }
}

TEST_F(Coins, TheFiveArrivalsOfAHundredCountTheDisplayUpInStepsOfTwenty) {
  StartGame();
  ASSERT_EQ(ui().VirtualMoney, 0);
  ASSERT_EQ(ui().MoneyTarget, 0);
  // Sets the balance without flying coins, so the display stays at 0 and the test plays the
  // arrivals itself.
  PlayerDataBase::Money(100);
  ui().SetMoneyPerformance(5);
  Text* text = Ui("PublicPanel/MoneyData_Case/Text")->GetComponent<Text>();
  for (int64_t step = 1; step <= 5; ++step) {
    ui().MoneyPerformance(text);
    EXPECT_EQ(ui().MoneyTarget, 20 * step);
    Seconds(0.3f);
    EXPECT_EQ(ui().VirtualMoney, 20 * step);
    EXPECT_EQ(text->text(), std::to_string(20 * step));
  }
  EXPECT_EQ(ui().MoneySectionCount, 0);
}

TEST_F(Coins, AFlightCountsAReturningPlayersDisplayUpToTheSavedCoinsWithoutOvershooting) {
  StartWithCoins(123456);
  EXPECT_EQ(ui().VirtualMoney, 123456);  // seeded on the controller's first frame
  EXPECT_EQ(Display(), "123,456");       // written at start-up
  gm().GetMoney(100, FarPoint(), true);
  EXPECT_EQ(PlayerDataBase::Money(), 123556);
  EXPECT_EQ(SavedMoney(), 123556);
  int64_t highest = 0, lowest = INT64_MAX;
  // Watches the count on the way, because an overshoot or a restart from 0 that later settles
  // would not show in the end value.
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    highest = std::max(highest, ui().VirtualMoney);
    lowest = std::min(lowest, ui().VirtualMoney);
  }
  EXPECT_EQ(ActiveCoins(), 0);
  EXPECT_EQ(ui().MoneySectionCount, 0);
  EXPECT_EQ(ui().VirtualMoney, 123556);
  EXPECT_EQ(Display(), "123,556");
  EXPECT_LE(highest, 123556);
  EXPECT_GE(lowest, 123456);
}

TEST_F(Coins, AnIncomeOfNothingLaunchesNoCoinAndLeavesTheDisplay) {
  StartWithCoins(50);
  gm().GetMoney(0, FarPoint(), true);
  Seconds(1);
  EXPECT_TRUE(Public::Instance->Pool["UiPerformance"]["Coin"].empty());
  EXPECT_EQ(ui().VirtualMoney, 50);
  EXPECT_EQ(ui().MoneySectionCount, 0);
}

TEST_F(Coins, AnIncomeWithoutPresentationWaitsForThePerformanceActionAndTheLastOneWins) {
  StartGame();
  // false saves the coins at once but puts off their flight until PerformanceAction.
  gm().GetMoney(40, FarPoint(), false);
  gm().GetMoney(300, FarPoint(), false);
  EXPECT_EQ(PlayerDataBase::Money(), 340);
  EXPECT_EQ(SavedMoney(), 340);
  Seconds(1);
  EXPECT_TRUE(Public::Instance->Pool["UiPerformance"]["Coin"].empty());
  EXPECT_EQ(ui().VirtualMoney, 0);
  gm().PerformanceAction();
  EXPECT_EQ(ui().MoneySectionCount, 15);  // the put-off presentation of 300, not of 40
  Seconds(5);
  // The display ends at the full balance though only the flight of 300 ran, since it counts to the
  // saved coins.
  EXPECT_EQ(Display(), "340");
  // It stays set and may run again.
  gm().PerformanceAction();
  EXPECT_EQ(ui().MoneySectionCount, 15);
}

TEST_F(Coins, PayingExactlyTheCoinsHeldSucceedsAndOneMoreChangesNothing) {
  StartWithCoins(250);
  // The refusal is tried first, while the 250 coins are still there to show that neither balance,
  // record, label nor display moved.
  EXPECT_FALSE(gm().PayMoney(251));
  EXPECT_EQ(PlayerDataBase::Money(), 250);
  EXPECT_EQ(SavedMoney(), 250);
  EXPECT_FALSE(Label()->activeSelf());
  EXPECT_EQ(ui().VirtualMoney, 250);

  EXPECT_TRUE(gm().PayMoney(250));
  EXPECT_EQ(PlayerDataBase::Money(), 0);
  EXPECT_EQ(SavedMoney(), 0);
  EXPECT_EQ(Display(), "0");
  EXPECT_EQ(ui().VirtualMoney, 0);
  EXPECT_TRUE(Label()->activeSelf());
  EXPECT_EQ(Public::GetChild<Text>(Label(), "Text")->text(), "-250");
}

TEST_F(Coins, TheSpendLabelSlidesDownFadesAndHides) {
  StartWithCoins(1000);
  auto* box = Ui("PublicPanel/MoneyData_Case")->GetComponent<RectTransform>();
  auto* rt = Label()->GetComponent<RectTransform>();
  const Vec2 start = box->anchoredPosition();
  const float h = box->rect().height;
  ASSERT_TRUE(gm().PayMoney(10));
  Seconds(0.3f);
  // After 0.3 seconds the slide has ended, one and a half box heights below its start.
  EXPECT_NEAR(rt->anchoredPosition().y, start.y - 1.5f * h, 0.01f);
  EXPECT_FLOAT_EQ(Label()->GetComponent<Image>()->color().a, 0.5f);
  Seconds(0.6f);  // waiting over, fading under way
  EXPECT_LT(Label()->GetComponent<Image>()->color().a, 0.5f);
  EXPECT_TRUE(Label()->activeSelf());
  Seconds(0.5f);
  EXPECT_FALSE(Label()->activeSelf());
}

TEST_F(Coins, ASecondPaymentStopsTheFirstOnesFadeAndRestartsTheLabel) {
  StartWithCoins(1000);
  auto* box = Ui("PublicPanel/MoneyData_Case")->GetComponent<RectTransform>();
  auto* rt = Label()->GetComponent<RectTransform>();
  Text* text = Public::GetChild<Text>(Label(), "Text");
  ASSERT_TRUE(gm().PayMoney(10));
  // Late enough that the second payment lands in the middle of the first fade, which has to be
  // stopped or it would go on dimming the new label.
  Seconds(0.8f);  // the first label is fading
  ASSERT_LT(text->color().a, 1.0f);
  ASSERT_TRUE(gm().PayMoney(20));
  EXPECT_EQ(text->text(), "-20");
  EXPECT_EQ(Display(), "970");
  EXPECT_FLOAT_EQ(text->color().a, 1.0f);
  EXPECT_FLOAT_EQ(Label()->GetComponent<Image>()->color().a, 0.5f);
  // Less than half the slide is done, so the label is back near its start and not at the first
  // payment's resting place.
  EXPECT_GT(rt->anchoredPosition().y, box->anchoredPosition().y - 1.5f * box->rect().height * 0.5f);
  // The first fade would have hidden the label by now.
  Seconds(0.5f);
  EXPECT_TRUE(Label()->activeSelf());
  EXPECT_FLOAT_EQ(text->color().a, 1.0f);
  Seconds(1.0f);
  EXPECT_FALSE(Label()->activeSelf());
}

TEST_F(Coins, TheSettlementsBiggerPayoutPaysOnceHoweverOftenItIsPressed) {
  for (Platform p : {Platform::Auto, Platform::Editor}) {
    SCOPED_TRACE(static_cast<int>(p));
    StartGame();
    ZorevevBase::Instance->platform = p;
    gm().steper.AddSteper("AdsGetMonyValue", 150, false);
    Node* accept = Ui("EndPanel/Default_Settlement_Case/Buttons_Case/AdsAccept_Button");
    // The coins fly from the selected object. Invoke does not select the button as a real press
    // would, so the test does it.
    EventSystem::current()->SetSelectedGameObject(accept);
    accept->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(PlayerDataBase::Money(), 150);
    // 150 / 20 is 7.5, and eight coins fly.
    EXPECT_EQ(ui().MoneySectionCount, 8);  // flown from the pressed button
    // The first press took the offer down to 0, so neither a second press nor a repeated reward
    // pays.
    accept->GetComponent<Button>()->onClick.Invoke();
    gm().AdsGetReward();
    EXPECT_EQ(PlayerDataBase::Money(), 150);
    EXPECT_EQ(gm().steper.GetSteper("AdsGetMonyValue", 0), 0);
    // A new offer pays again.
    gm().steper.AddSteper("AdsGetMonyValue", 40, false);
    accept->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(PlayerDataBase::Money(), 190);
    // With the offer spent, the amount passed in is what gets paid: 190 + 7 = 197.
    gm().AdsGetMoney(7);
    EXPECT_EQ(PlayerDataBase::Money(), 197);
    Seconds(5);
    EXPECT_EQ(Display(), "197");
  }
}

TEST_F(Coins, AnIncomeWithNoPointToFlyFromShowsTheTotalAtOnce) {
  StartGame();
  // Takes away both places the coins could start from: the pressed button here and the menu's
  // reward button on the next line.
  EventSystem::current()->SetSelectedGameObject(nullptr);
  ui().sundries.GetObjectGroup("RewardButtons")->Remove("AdsGetMoney_Button");
  gm().AdsGetMoney(90);  // no pressed button and no reward button to fly from
  EXPECT_EQ(PlayerDataBase::Money(), 90);
  EXPECT_EQ(Display(), "90");
  EXPECT_EQ(ui().VirtualMoney, 90);
  EXPECT_EQ(ui().MoneySectionCount, 0);
}

TEST_F(Coins, TheLengthRewardPaysOncePerOfferAndTheSpeedRewardIsAFactor) {
  StartGame(/*rewardedReady=*/true);
  _2_UnitController* p = _2_PlayerController::Instance->Unit.Get();
  ASSERT_NE(p, nullptr);
  // Gives the factors a round size to work on: 2 * 1.5 = 3, and the later 3 * 2 = 6.
  p->SetWeapon(2.0f);
  // Bound by name, as the scene's reward buttons call them.
  ActionEvent press;
  press.calls.push_back({gm().node(), "_2_GameManager", "AdsLengthen", "1.5"});
  press.calls.push_back({gm().node(), "_2_GameManager", "AdsSpeedUp", "1.3"});
  // Without the menu offering the longer blade, it pays nothing.
  Node* lengthUp = Ui("MenuPanel/LengthUp_Button");
  ASSERT_NE(lengthUp, nullptr);
  // The menu picks its offer anew at each refresh, so this repeats until the length button is up;
  // the limit ends the loop should it never come.
  for (int i = 0; i < 100 && !lengthUp->activeSelf(); ++i) gm().RefreshAdsAttribute();
  ASSERT_TRUE(lengthUp->activeSelf());
  press.Invoke();
  EXPECT_FLOAT_EQ(p->WeaponSize, 3.0f);
  EXPECT_FLOAT_EQ(p->RewardSpeedBuff, 1.3f);
  press.Invoke();
  gm().AdsGetReward();
  EXPECT_FLOAT_EQ(p->WeaponSize, 3.0f);  // the offer was taken
  // Set, not multiplied: a second factor on top would give 1.69.
  EXPECT_FLOAT_EQ(p->RewardSpeedBuff, 1.3f);
  // The next time the menu offers it, it pays again.
  for (int i = 0; i < 100; ++i) {
    gm().RefreshAdsAttribute();
    if (lengthUp->activeSelf()) break;
  }
  ASSERT_TRUE(lengthUp->activeSelf());
  gm().AdsLengthen(2);
  EXPECT_FLOAT_EQ(p->WeaponSize, 6.0f);
}

TEST(NumberFormat, CoinsGroupThousandsAndSizesKeepTwoDecimals) {
  // INT64_MIN has no positive counterpart in 64 bits, so a formatter that just negates the value
  // would fail on it.
  for (auto [v, s] : {std::pair<int64_t, const char*>{0, "0"},
                      {999, "999"},
                      {1000, "1,000"},
                      {123456, "123,456"},
                      {1234567, "1,234,567"},
                      {-1000, "-1,000"},
                      {-12, "-12"},
                      {INT64_MIN, "-9,223,372,036,854,775,808"}})
    EXPECT_EQ(FormatN0(v), s) << v;
  // 0.125 is an exact half and goes up to 0.13, where printf would round to even and give 0.12.
  // -0.004 must lose its sign with its digits.
  for (auto [v, s] : {std::pair<float, const char*>{0, "0.00"},
                      {3.25f, "3.25"},
                      {0.125f, "0.13"},
                      {1, "1.00"},
                      {12.999f, "13.00"},
                      {-0.004f, "0.00"},
                      {-2.5f, "-2.50"},
                      {0.1f, "0.10"}})
    EXPECT_EQ(FormatF2(v), s) << v;
}

TEST_F(Coins, ABalanceAtTheTopOfTheRangeStopsThereInsteadOfWrapping) {
  StartWithCoins(INT64_MAX - 10);
  // Only 10 coins of room are left, so adding 100 must stop at the top.
  gm().GetMoney(100, FarPoint(), true);
  EXPECT_EQ(PlayerDataBase::Money(), INT64_MAX);
  EXPECT_EQ(SavedMoney(), INT64_MAX);
  Frames(120);  // every coin arrives and the display counts up to the balance
  EXPECT_EQ(Display(), FormatN0(INT64_MAX));
  gm().GetMoney(INT64_MAX, FarPoint(), false);
  EXPECT_EQ(PlayerDataBase::Money(), INT64_MAX);
  EXPECT_FALSE(gm().PayMoney(-5));  // no income through a negative price
  EXPECT_EQ(PlayerDataBase::Money(), INT64_MAX);
  EXPECT_TRUE(gm().PayMoney(INT64_MAX));
  EXPECT_EQ(PlayerDataBase::Money(), 0);
}

TEST(CoinMath, SumsProductsAndConversionsStopAtTheEndsOfTheRange) {
  EXPECT_EQ(AddCoins(INT64_MAX, 1), INT64_MAX);
  EXPECT_EQ(AddCoins(INT64_MAX - 5, 5), INT64_MAX);
  EXPECT_EQ(AddCoins(INT64_MIN, -1), INT64_MIN);
  EXPECT_EQ(AddCoins(40, 2), 42);
  // INT64_MAX / 2 + 1 is 2^62, and its double is 2^63, one past the largest value.
  EXPECT_EQ(MultiplyCoins(INT64_MAX / 2 + 1, 2), INT64_MAX);
  EXPECT_EQ(MultiplyCoins(INT64_MAX, -3), INT64_MIN);
  EXPECT_EQ(MultiplyCoins(41, 3), 123);
  EXPECT_EQ(CoinsOf(1e30), INT64_MAX);
  EXPECT_EQ(CoinsOf(static_cast<double>(static_cast<float>(INT64_MAX))), INT64_MAX);  // rounds up to 2^63
  EXPECT_EQ(CoinsOf(-1e30), INT64_MIN);
  // NaN is neither above nor below a limit, so range checks alone would let it through to the
  // cast.
  EXPECT_EQ(CoinsOf(std::nan("")), 0);
  EXPECT_EQ(CoinsOf(2.9), 2);
  EXPECT_EQ(CoinsOf(-2.9), -2);
  EXPECT_EQ(CoinsAsInt32(INT64_MAX), INT32_MAX);
  EXPECT_EQ(CoinsAsInt32(-5), -5);
  // The settlement's payout of a price beyond any balance.
  EXPECT_EQ(round_rules::Payout(INT64_MAX, 100.0f), INT64_MAX);
  // Written in the same order of float steps, as the cast would turn a result just under 92 into
  // 91.
  EXPECT_EQ(round_rules::Payout(1000, 0.92f), static_cast<int64_t>(0.92f * 1000.0f * 0.1f));
}

}  // namespace
}  // namespace morvane
