// The daily sign-in on the shipped scene and its schedule: once per calendar day, one claim per
// offer, the week view, the week change, the end of the schedule, and clocks that go back.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/GameSession.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/host/ScriptedHost.h"
#include "engine/io/PrefsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "progression/PlayerDataBase.h"
#include "progression/SignInGroup.h"
#include "progression/_2_PlayerData.h"

namespace morvane {
namespace {

// The hour is noon each time, so two values made here differ only by their calendar day.
DateTime Day(int y, int m, int d) {
  DateTime t;
  t.year = y;
  t.month = m;
  t.day = d;
  t.hour = 12;
  return t;
}

// Boot must run before the helpers below it are used: they go through the running game, its scene
// or the loaded record. The cases move the calendar by changing now, which the game's clock reads.
class SignInTest : public ::testing::Test {
 protected:
  // changeMoney is static and outlives the session, so subscriptions left in it would still be
  // called in the next case. Some cases also call this by hand to end one session before booting
  // another; running it again with no game is harmless.
  void TearDown() override {
    game.reset();
    PlayerDataBase::changeMoney.Clear();
  }

  /// Starts the game on that day with a saved record (members over a new player's), or none.
  void Boot(DateTime day, nlohmann::json record = nullptr) {
    now = day;
    game = std::make_unique<GameSession>(GameOptions{}, &host);
    // Set before Load, so that start-up already sees the chosen day. The lambda reads the member
    // on each call, so a later change of now needs no new clock.
    game->scene().time().SetLocalClock([this] { return now; });
    if (!record.is_null()) {
      // A new player's lists, for records that do not name their own. update replaces whole
      // members: a record that gives GainUnitSkinName supplies the full list and nothing is
      // appended to this one.
      nlohmann::json r = {{"GainUnitSkinName", {"小白人"}}, {"GainWeaponSkinName", {"剑"}}};
      r.update(record);
      game->prefs().SetString("GameData", r.dump());
    }
    std::string err;
    // A failed ASSERT returns from Boot alone; the calling test is marked failed but runs on.
    ASSERT_TRUE(game->Load(&err)) << err;
    Frames(3);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) game->Frame(1.0f / 60.0f);
  }
  /// Back to the menu on another day, as after a round.
  void NextVisit(DateTime day) {
    // The day changes before the round trip, so the return to the menu judges the offer by the new
    // date.
    now = day;
    gm().StartGame();
    gm().TurnToMenu();
    Frames(3);
  }
  _2_GameManager& gm() { return *_2_GameManager::Instance; }
  DataBase& Rec() { return *PlayerDataBase::_Data(); }
  _2_Data& Game() { return *_2_PlayerData::_Data(); }
  Node* Dialog() { return game->scene().FindPath("UiRoot/DialogBoxPanel/DailySignIn_Case"); }
  // Asks for the hierarchy and not the node's own flag, so a dialog left active under a closed
  // parent does not count as offered.
  bool Offered() { return Dialog()->activeInHierarchy(); }
  // Slots count from 0 while their labels count from 1: Day_0 shows "Day 1".
  Node* Slot(int i) { return Public::GetChild(Dialog(), "Day_" + std::to_string(i)); }
  Rgba LabelColour(int i) { return Public::GetChild<Text>(Slot(i), "Daily_Text")->color(); }
  // Derived from two things on screen, the veil and the label's colour. Orange without a veil is
  // today, a veil without orange is still to come, neither is already claimed. Orange under a veil
  // gives "?", which no case expects, so that mix fails.
  std::string State(int i) {
    const bool veiled = Public::GetChild<Image>(Slot(i), "Black_Image")->color().a > 0;
    if (LabelColour(i) == gm().sundries.GetColor("Orange_0")) return veiled ? "?" : "Now";
    return veiled ? "Future" : "Before";
  }
  // The stored record, as opposed to Rec(), which is the live one. A record must have been saved,
  // since the result is dereferenced unchecked.
  nlohmann::json Saved() { return *PlayerDataBase::GetJsonGameData(); }

  ScriptedHost host;
  std::unique_ptr<GameSession> game;
  DateTime now;
};

TEST_F(SignInTest, ANewPlayerIsOfferedTheFirstDayAtOnceAndNotAgainThatDay) {
  Boot(Day(2024, 3, 7));
  ASSERT_TRUE(Offered());
  // The date is stamped when the offer is made, before anything is claimed.
  EXPECT_EQ(Rec().Date, "03/07/2024");
  EXPECT_EQ(State(0), "Now");
  for (int i = 1; i < 7; ++i) EXPECT_EQ(State(i), "Future") << i;
  EXPECT_EQ(Public::GetChild<Text>(Slot(0), "Daily_Text")->text(), "Day 1");
  EXPECT_EQ(Public::GetChild<Text>(Slot(6), "Daily_Text")->text(), "Day 7");
  EXPECT_EQ(Public::GetChild<Text>(Slot(0), "Money_Text")->text(), "+100");
  EXPECT_EQ(Public::GetChild<Image>(Slot(0), "Reward_Image")->sprite()->name, "Coins_Active");
  // The last day of the first week is a skin: its picture instead of coins.
  EXPECT_TRUE(Public::GetChild(Slot(6), "SkinCase_Image")->activeSelf());
  EXPECT_FALSE(Public::GetChild(Slot(6), "Money_Text")->activeSelf());

  gm().SignIn();
  gm().CloseDialogBox();
  EXPECT_EQ(Rec().SignInDays, 1);
  EXPECT_EQ(Rec().Money, 100);
  EXPECT_EQ(Saved()["SignInDays"], 1);
  EXPECT_EQ(Saved()["Date"], "03/07/2024");
  // The stored date now equals today, so coming back to the menu offers nothing.
  NextVisit(Day(2024, 3, 7));
  EXPECT_FALSE(Offered());
}

TEST_F(SignInTest, ASecondClaimWhileTheDialogIsOpenTakesNothingMore) {
  Boot(Day(2024, 3, 7));
  ASSERT_TRUE(Offered());
  // The first claim uses up the offer: three calls move the count from 0 to 1 and pay 100, not
  // 300.
  gm().SignIn();
  gm().SignIn();
  gm().SignIn();
  EXPECT_EQ(Rec().SignInDays, 1);
  EXPECT_EQ(Rec().Money, 100);
}

TEST_F(SignInTest, NineDaysInTheSecondWeekShowsTwoClaimedTodayAndFourToCome) {
  // 9 / 7 = 1 picks the second week and 9 % 7 = 2 its third slot, so slots 0 and 1 are claimed and
  // 3 to 6 lie ahead.
  Boot(Day(2024, 3, 7), {{"SignInDays", 9}, {"Date", "03/06/2024"}});
  ASSERT_TRUE(Offered());
  const std::string expected[] = {"Before", "Before", "Now", "Future", "Future", "Future", "Future"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(State(i), expected[i]) << i;
  EXPECT_EQ(Public::GetChild<Image>(Slot(0), "Reward_Image")->sprite()->name, "Coins_InActive");
  EXPECT_EQ(Public::GetChild<Text>(Slot(2), "Money_Text")->text(),
            "+" + std::to_string(gm().signInGroups[1].signInRewards[2].Money));
  const int64_t before = Rec().Money;
  gm().SignIn();
  EXPECT_EQ(Rec().Money, before + gm().signInGroups[1].signInRewards[2].Money);
  EXPECT_EQ(Rec().SignInDays, 10);
}

TEST_F(SignInTest, TheOfferComesOncePerCalendarDayAcrossMonthAndYearEnds) {
  struct Case {
    const char* stored;
    DateTime today;
    bool offered;
  } cases[] = {
      {"01/31/2024", Day(2024, 2, 1), true},  // one coarse day number, but the next day
      {"12/31/2023", Day(2024, 1, 1), true},  // the same across the year's end
      {"02/28/2023", Day(2023, 3, 1), true},
      {"03/07/2024", Day(2024, 3, 7), false},  // the same day
      {"03/07/2024", Day(2024, 3, 6), false},  // a clock set back
      {"03/07/2024", Day(2023, 12, 31), false},
      {"03/07/2099", Day(2024, 3, 8), false},  // a date once set far ahead blocks until it comes
      {"not a date", Day(2024, 3, 7), true},   // unreadable: as a first start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Boot(c.today, {{"Date", c.stored}, {"SignInDays", 3}, {"Money", 50}});
    EXPECT_EQ(Offered(), c.offered);
    if (c.offered) {
      // An offer moves the stored date to today, which also replaces the unreadable text.
      EXPECT_EQ(Rec().Date, PlayerDataBase::TodayText());
      continue;
    }
    // Nothing offered: nothing moves, and a claim takes nothing.
    EXPECT_EQ(Rec().Date, c.stored);
    gm().SignIn();
    EXPECT_EQ(Rec().SignInDays, 3);
    EXPECT_EQ(Rec().Money, 50);
    TearDown();
  }
}

TEST_F(SignInTest, TheNextDayOffersTheNextRewardAndTheWeekTurnsAfterItsSeventh) {
  // Six days claimed puts today at 6 / 7 = 0, 6 % 7 = 6, the last slot of the first week. The
  // claim makes it 7, which is week 1, slot 0 on the next day.
  Boot(Day(2024, 12, 30), {{"SignInDays", 6}, {"Date", "12/29/2024"}});
  ASSERT_TRUE(Offered());
  EXPECT_EQ(State(6), "Now");
  gm().SignIn();
  gm().CloseDialogBox();
  // The seventh day of the first week is the astronaut rider.
  EXPECT_EQ(Game().GainUnitSkinName, (std::vector<std::string>{"小白人", "小宇航员"}));
  EXPECT_EQ(Rec().SignInDays, 7);
  EXPECT_EQ(Saved()["GainUnitSkinName"], nlohmann::json({"小白人", "小宇航员"}));
  NextVisit(Day(2024, 12, 31));
  ASSERT_TRUE(Offered());
  EXPECT_EQ(State(0), "Now");
  for (int i = 1; i < 7; ++i) EXPECT_EQ(State(i), "Future") << i;
  EXPECT_EQ(Public::GetChild<Text>(Slot(0), "Money_Text")->text(),
            "+" + std::to_string(gm().signInGroups[1].signInRewards[0].Money));
}

TEST_F(SignInTest, ASkinThePlayerOwnsAlreadyPaysItsCoinsInsteadOfASecondEntry) {
  Boot(Day(2024, 3, 7), {{"SignInDays", 6}, {"GainUnitSkinName", {"小白人", "小宇航员"}}, {"Money", 5}});
  ASSERT_TRUE(Offered());
  gm().SignIn();
  EXPECT_EQ(Game().GainUnitSkinName, (std::vector<std::string>{"小白人", "小宇航员"}));
  EXPECT_EQ(Rec().Money, 5 + gm().signInGroups[0].signInRewards[6].Money);
  // The day counts as claimed even though no skin was added.
  EXPECT_EQ(Rec().SignInDays, 7);
}

TEST_F(SignInTest, TheLastRewardEndsTheScheduleAndNothingIsOfferedOrTakenAfterIt) {
  // This first session serves to read how many weeks the schedule has. The last reward has index 7
  // * weeks - 1; with two weeks that would be 13, week 1 and slot 6.
  Boot(Day(2024, 3, 7));
  const int last = 7 * static_cast<int>(gm().signInGroups.size()) - 1;
  TearDown();
  Boot(Day(2024, 3, 7), {{"SignInDays", last}, {"Date", "03/06/2024"}});
  ASSERT_TRUE(Offered());
  EXPECT_EQ(State(6), "Now");
  gm().SignIn();
  gm().CloseDialogBox();
  EXPECT_EQ(Rec().SignInDays, last + 1);
  const int64_t money = Rec().Money;
  NextVisit(Day(2024, 3, 8));
  EXPECT_FALSE(Offered());
  // With nothing offered the date is not stamped, so it stays at the day of the last claim.
  EXPECT_EQ(Rec().Date, "03/07/2024");
  gm().SignIn();
  gm().RefreshSignIn(7);  // past the end: nothing to show
  EXPECT_EQ(Rec().SignInDays, last + 1);
  EXPECT_EQ(Rec().Money, money);
}

TEST_F(SignInTest, ADayThatNamesNoSkinOfTheShopPaysItsCoinsAndSaysSo) {
  Boot(Day(2024, 3, 7));
  // Changed while the offer is already open: the claim reads the reward when it is made, not when
  // the dialog was filled.
  SignInReward& first = gm().signInGroups[0].signInRewards[0];
  first.rewardType = SignInReward::RewardType::WeaponSkin;
  first.GoodsID = 99;
  first.Money = 321;
  // Created after Boot, so start-up messages cannot satisfy the check.
  LogCapture log;
  gm().SignIn();
  EXPECT_TRUE(log.Contains("names no skin of the shop"));
  EXPECT_EQ(Rec().Money, 321);
  EXPECT_EQ(Game().GainWeaponSkinName, std::vector<std::string>{"剑"});
  EXPECT_EQ(Rec().SignInDays, 1);
}

}  // namespace
}  // namespace morvane
