// The upgrade buttons of the shipped menu, pressed through the pointer: Speed and Strong for coins
// up to their top level, Time for its price or free once per visit, and what the levels do in play.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/game_fixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "progression/NumberFormat.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"
#include "units/ButtonContrroller.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

// Compared with the shown colours for exact equality, so these must hold the same floats as the
// game's own grey and yellow.
const Rgba kGrey{0.5f, 0.5f, 0.5f, 1};
const Rgba kYellow{1, 0.92f, 0.016f, 1};

// The cases press buttons with Tap, so a button that does not respond is tested as a player meets
// it. Where the rule itself must hold, they call the game manager directly and bypass the button.
class Upgrades : public GameFixture {
 protected:
  // changeMoney is static, so its subscribers would otherwise outlast the game they belong to.
  void TearDown() override { PlayerDataBase::changeMoney.Clear(); }

  // The trailing underscore keeps the name from hiding the type Button, which Responds needs
  // inside this class.
  Node* Button_(const std::string& name) { return Ui("MenuPanel/" + name); }
  Text* TextOf(const std::string& button, const char* child) {
    return Public::GetChild<Text>(Button_(button), child);
  }
  Image* ImageOf(const std::string& button, const char* child) {
    return Public::GetChild<Image>(Button_(button), child);
  }
  bool Responds(const std::string& button) { return Button_(button)->GetComponent<Button>()->interactable(); }
  _2_Data& Rec() { return *_2_PlayerData::_Data(); }
  void SetCoins(int64_t c) { PlayerDataBase::Money(c); }  // tells the buttons, as every change does
  // Sets the visit's roll by hand, so the outcome does not hang on what the menu drew. 0 makes the
  // level free whenever a video is ready, 2 only when the coins fall short, and -1 is what a used
  // free level leaves behind. The refresh must follow, as it redraws the button from the new
  // value.
  void Offer(int32_t showAdsNow) {
    gm().steper.AddSteper("ShowAdsNow", showAdsNow, false);
    gm().RefreshTimeAttribute();
  }
  _2_UnitController* Player() { return _2_PlayerController::Instance->Unit.Get(); }
};

TEST_F(Upgrades, SpeedAndStrongShowLevelStepAndPriceAndAreBoughtWithExactlyThePrice) {
  StartGame();
  struct Kind {
    const char* button;
    AttributeType type;
    const char* step;
  } kinds[] = {{"Speed_Button", AttributeType::Speed, "+1.5%"},
               {"Strong_Button", AttributeType::Strong, "+2%"}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.button);
    // One coin under the first price of 260. It also resets the purse for the second kind, after
    // the first has spent everything.
    SetCoins(259);
    EXPECT_FALSE(Responds(k.button));
    EXPECT_EQ(TextOf(k.button, "Title_Text")->color(), kGrey);
    EXPECT_EQ(TextOf(k.button, "PayMoney_Text")->text(), "260");
    EXPECT_EQ(TextOf(k.button, "PayMoney_Text")->color(), kGrey);
    EXPECT_FALSE(
        Public::GetChild(Button_(k.button), "Background_Image")->GetComponent<ButtonContrroller>()->isActive);
    const std::string level = TextOf(k.button, "Level_Text")->text();
    // Position 0 means the text begins with the level; the step may stand anywhere in it.
    EXPECT_EQ(level.find("Lv.1\n"), 0u) << level;
    EXPECT_NE(level.find(k.step), std::string::npos) << level;
    Tap(Button_(k.button));
    EXPECT_EQ(_2_PlayerData::AttrbuteLevel(k.type), 1);  // one coin short: nothing
    EXPECT_EQ(PlayerDataBase::Money(), 259);

    SetCoins(260);
    EXPECT_TRUE(Responds(k.button));
    EXPECT_EQ(TextOf(k.button, "PayMoney_Text")->color(), kYellow);
    EXPECT_EQ(TextOf(k.button, "Title_Text")->color(), Rgba::White());
    Tap(Button_(k.button));
    EXPECT_EQ(_2_PlayerData::AttrbuteLevel(k.type), 2);
    EXPECT_EQ(PlayerDataBase::Money(), 0);
    // No refresh is called here: paying changes the coins, and that redraws the button with the
    // next price, 320, which an empty purse cannot meet.
    EXPECT_EQ(TextOf(k.button, "PayMoney_Text")->text(), "320");
    EXPECT_EQ(TextOf(k.button, "Level_Text")->text().find("Lv.2\n"), 0u);
    EXPECT_FALSE(Responds(k.button));
    // The level was saved with the payment.
    EXPECT_EQ((*PlayerDataBase::GetJsonGameData())[k.type == AttributeType::Speed ? "AttributeSpeed"
                                                                                  : "AttributeStrong"],
              2);
  }
}

TEST_F(Upgrades, TheTopLevelShowsMaxAndIsNotSoldHoweverManyCoins) {
  StartGame();
  // Written before SetCoins, because the coin change is what redraws the button with this level.
  Rec().AttributeSpeed = _2_PlayerData::kMaxAttributeLevel;
  SetCoins(1000000);
  EXPECT_FALSE(gm().JudgeUpperAttribute(AttributeType::Speed));
  EXPECT_FALSE(Responds("Speed_Button"));
  EXPECT_NE(TextOf("Speed_Button", "Level_Text")->text().find(" Max"), std::string::npos);
  EXPECT_EQ(TextOf("Speed_Button", "PayMoney_Text")->text(), "");
  // Both forms, by type and by name, are called past the button, so the top level has to be
  // guarded in the purchase itself.
  gm().UpperAttribute(AttributeType::Speed);
  gm().UpperAttribute("Speed");
  EXPECT_EQ(Rec().AttributeSpeed, _2_PlayerData::kMaxAttributeLevel);
  EXPECT_EQ(PlayerDataBase::Money(), 1000000);
  // Strong is still below its top and sells.
  EXPECT_TRUE(Responds("Strong_Button"));
}

TEST_F(Upgrades, AnAttributeNameThatIsNoneOfTheTwoBuysNothingAndSaysSo) {
  StartGame();
  SetCoins(5000);
  // Names match exactly: a small letter or a trailing space is enough to be refused. "Time" is
  // refused too, since that level is bought through AdsTimeAttributeUp.
  for (const char* bad : {"speed", "None", "Time", "", "Speed "}) {
    SCOPED_TRACE(bad);
    // A new capture for each name, so one refusal's message cannot stand in for the next.
    LogCapture log;
    gm().UpperAttribute(std::string(bad));
    EXPECT_TRUE(log.Contains("is not an attribute"));
  }
  EXPECT_EQ(PlayerDataBase::Money(), 5000);
  EXPECT_EQ(Rec().AttributeSpeed, 1);
  EXPECT_EQ(Rec().AttributeStrong, 1);
}

TEST_F(Upgrades, TimeForExactlyItsPriceWhenNothingIsFree) {
  StartGame(/*rewardedReady=*/false);
  SetCoins(500);
  Offer(1);
  EXPECT_TRUE(Responds("AdsGetTime_Button"));
  EXPECT_EQ(TextOf("AdsGetTime_Button", "PayMoney_Text")->text(), "500");
  EXPECT_EQ(TextOf("AdsGetTime_Button", "PayMoney_Text")->color(), kYellow);
  EXPECT_EQ(ImageOf("AdsGetTime_Button", "Ads_Image")->color().a, 0.0f);
  // The label writes +4s although the step is 3.99 seconds: level 0 gives 60.01 and level 1
  // exactly 64.
  EXPECT_EQ(TextOf("AdsGetTime_Button", "Level_Text")->text(),
            "60.01s\n<color=#FFF45B><size=32>+4s</size></color>");
  Tap(Button_("AdsGetTime_Button"));
  EXPECT_EQ(Rec().AttributeTime, 1);
  EXPECT_EQ(PlayerDataBase::Money(), 0);
  EXPECT_EQ(_2_PlayerData::AttributeTime(), 64.0f);
  EXPECT_EQ((*PlayerDataBase::GetJsonGameData())["AttributeTime"], 1);
  EXPECT_FALSE(Responds("AdsGetTime_Button"));
  EXPECT_EQ(TextOf("AdsGetTime_Button", "PayMoney_Text")->text(), "650");
  EXPECT_EQ(TextOf("AdsGetTime_Button", "PayMoney_Text")->color(), kGrey);
  gm().AdsTimeAttributeUp();  // the button would not respond; called anyway, it gives nothing
  EXPECT_EQ(Rec().AttributeTime, 1);
}

TEST_F(Upgrades, TheFreeTimeLevelIsOfferedOnceAndThenThePriceShowsAgain) {
  StartGame(/*rewardedReady=*/true);
  SetCoins(10000);
  Offer(0);  // this visit's roll: free whenever a video is ready, even for a player who could pay
  EXPECT_EQ(TextOf("AdsGetTime_Button", "PayMoney_Text")->text(), "Watch Video");
  EXPECT_EQ(ImageOf("AdsGetTime_Button", "Ads_Image")->color(), Rgba::White());
  EXPECT_EQ(ImageOf("AdsGetTime_Button", "Up_Image")->color().a, 0.0f);
  Tap(Button_("AdsGetTime_Button"));
  EXPECT_EQ(Rec().AttributeTime, 1);
  EXPECT_EQ(PlayerDataBase::Money(), 10000);
  // The used offer is marked with -1, so the button falls back to the price of the next level,
  // 650.
  EXPECT_EQ(gm().steper.GetSteper("ShowAdsNow", 0), -1);
  EXPECT_EQ(TextOf("AdsGetTime_Button", "PayMoney_Text")->text(), "650");
  gm().AdsGetReward();  // the free level handed over again pays nothing
  EXPECT_EQ(Rec().AttributeTime, 1);
  // The same button now sells: the second level takes 650 of the 10000 coins, which the free one
  // left untouched.
  Tap(Button_("AdsGetTime_Button"));
  EXPECT_EQ(Rec().AttributeTime, 2);
  EXPECT_EQ(PlayerDataBase::Money(), 10000 - 650);
}

TEST_F(Upgrades, APlayerWhoCannotPayGetsTheFreeLevelOnceAndThenTheButtonRests) {
  StartGame(/*rewardedReady=*/true);
  SetCoins(0);
  Offer(2);  // free only for a player who cannot pay
  EXPECT_TRUE(Responds("AdsGetTime_Button"));
  EXPECT_EQ(TextOf("AdsGetTime_Button", "PayMoney_Text")->text(), "Watch Video");
  Tap(Button_("AdsGetTime_Button"));
  EXPECT_EQ(Rec().AttributeTime, 1);
  // The free level is used and the purse is empty, so neither way to a level is left. The direct
  // calls below confirm that this is more than the button's look.
  EXPECT_FALSE(Responds("AdsGetTime_Button"));
  EXPECT_EQ(TextOf("AdsGetTime_Button", "Title_Text")->color(), kGrey);
  gm().AdsTimeAttributeUp();
  gm().AdsTimeAttributeUp();
  EXPECT_EQ(Rec().AttributeTime, 1);
  // The next visit to the menu may offer it again.
  gm().StartGame();
  gm().TurnToMenu();
  Offer(2);
  EXPECT_TRUE(Responds("AdsGetTime_Button"));
}

TEST_F(Upgrades, AtLevel92TheTimeButtonShowsMaxAnEmptyPriceAndDoesNotRespond) {
  StartGame(/*rewardedReady=*/true);
  Rec().AttributeTime = 92;
  SetCoins(2000000000);
  // A free offer, a paid one and a used one: at the top level none of them may sell, whatever the
  // coins.
  for (int32_t s : {0, 1, -1}) {
    SCOPED_TRACE(s);
    Offer(s);
    EXPECT_FALSE(Responds("AdsGetTime_Button"));
    EXPECT_EQ(TextOf("AdsGetTime_Button", "Level_Text")->text(),
              "100s\n<color=#FFF45B><size=32> Max</size></color>");
    EXPECT_EQ(TextOf("AdsGetTime_Button", "PayMoney_Text")->text(), "");
    EXPECT_EQ(ImageOf("AdsGetTime_Button", "Ads_Image")->color().a, 0.0f);
    // The upgrade picture stays visible here, while a free offer hides it in favour of the video
    // picture.
    EXPECT_EQ(ImageOf("AdsGetTime_Button", "Up_Image")->color(), Rgba::White());
    gm().AdsTimeAttributeUp();
    EXPECT_EQ(Rec().AttributeTime, 92);
    EXPECT_EQ(PlayerDataBase::Money(), 2000000000);
  }
}

TEST_F(Upgrades, LevelOneChangesNothingInPlayAndHigherLevelsRunFasterWithALongerBlade) {
  struct Case {
    int speed, strong;
    float speedFactor, blade;
  } cases[] = {{1, 1, 1.0f, 1.0f}, {11, 6, 1.15f, 1.1f}, {20, 20, 1.285f, 1.38f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    StartGame();
    // Read in the menu, where the speed level is not applied, so it can serve as the base for the
    // round's speed.
    const float templateSpeed = Player()->Speed;
    Rec().AttributeSpeed = c.speed;
    Rec().AttributeStrong = c.strong;
    gm().StartGame();  // leave the menu the record was loaded for, and come back to it
    gm().TurnToMenu();
    EXPECT_FLOAT_EQ(Player()->WeaponSize, c.blade);  // the showcase already holds it
    EXPECT_FLOAT_EQ(Player()->Speed, templateSpeed);
    gm().StartGame();
    EXPECT_FLOAT_EQ(Player()->WeaponSize, c.blade);
    EXPECT_FLOAT_EQ(Player()->Speed, templateSpeed * c.speedFactor);
    // EXPECT_FLOAT_EQ forgives a few units in the last place. Level 1 must leave the values
    // exactly equal, so it is compared again with plain equality.
    if (c.speed == 1) {
      EXPECT_EQ(Player()->WeaponSize, 1.0f);
      EXPECT_EQ(Player()->Speed, templateSpeed);
    }
    // TearDown runs once, after the loop, so each pass clears the subscriptions before the next
    // StartGame adds its own.
    PlayerDataBase::changeMoney.Clear();
  }
}

TEST(FloatText, TheFewestDigitsThatReadBackAndNoExponentForEverydayValues) {
  // 60.01f really holds about 60.009998, yet "60.01" is the shortest text that reads back as the
  // same float. 1234567 stays plain, while 1e12 is large enough for an exponent.
  const std::pair<float, const char*> cases[] = {{60.01f, "60.01"},       {64.0f, "64"},   {100.0f, "100"},
                                                 {0.01f, "0.01"},         {3.24f, "3.24"}, {1.5f, "1.5"},
                                                 {99.63f, "99.63"},       {0.0f, "0"},     {-2.5f, "-2.5"},
                                                 {1234567.0f, "1234567"}, {1e12f, "1e+12"}};
  for (auto [v, text] : cases) EXPECT_EQ(FormatFloat(v), text) << v;
}

}  // namespace
}  // namespace morvane
