// The menu's reward offer: which reward button shows and how it is dressed for the video's readiness.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/game_fixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progression/NumberFormat.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"
#include "units/ButtonContrroller.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

const char* const kRewards[] = {"LengthUp_Button", "SpeedUp_Button", "AdsGetMoney_Button"};

// The shipped menu's three reward offers.
class RewardOffer : public GameFixture {
 protected:
  void SetUp() override { StartGame(); }
  // changeMoney is static and outlives the game, so what this test left there is cleared before
  // the next one starts.
  void TearDown() override { PlayerDataBase::changeMoney.Clear(); }

  // A member called Button would hide the Button type that the tests name.
  Node* Button_(const char* name) { return Ui(std::string("MenuPanel/") + name); }
  /// The one reward button shown; fails when none or several are.
  std::string Shown() {
    // Stays empty when no offer is up. With two, the failure is recorded and the later name is
    // returned.
    std::string shown;
    for (const char* name : kRewards)
      if (Button_(name)->activeSelf()) {
        EXPECT_EQ(shown, "") << "two offers at once";
        shown = name;
      }
    return shown;
  }
};

TEST_F(RewardOffer, WithoutAVideoOnlyTheLengthOrSpeedButtonShowsGreyAndDisabled) {
  AdsController::Instance->isAvAdsReady = false;
  std::map<std::string, int> seen;
  // The offer changes between refreshes, so one call proves little; 60 give both buttons the
  // chance to turn up.
  for (int i = 0; i < 60; ++i) {
    gm().RefreshAdsAttribute();
    std::string name = Shown();
    ASSERT_NE(name, "");
    ++seen[name];
    Node* b = Button_(name.c_str());
    EXPECT_FALSE(b->GetComponent<Button>()->interactable());
    EXPECT_EQ(Public::GetChild<Text>(b, "Title_Text")->color(), Rgba(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Public::GetChild<Image>(b, "Ads_Image")->color(), Rgba(0.5f, 0.5f, 0.5f, 1));
    Node* bg = Public::GetChild(b, "Background_Image");
    EXPECT_FALSE(bg->GetComponent<ButtonContrroller>()->isActive);
    // The disabled picture's name is the button's with "In" before it, as in "InSpeedUp_Button".
    EXPECT_EQ(bg->GetComponent<Image>()->sprite()->name, "In" + name);
  }
  EXPECT_EQ(seen.count("AdsGetMoney_Button"), 0u);
  EXPECT_GT(seen["LengthUp_Button"], 0);
  EXPECT_GT(seen["SpeedUp_Button"], 0);
}

TEST_F(RewardOffer, WithAVideoAnyOfTheThreeShowsAndTheCoinOfferPaysWhatItShows) {
  AdsController::Instance->isAvAdsReady = true;
  gm().steper.AddSteper("UnitNextSkinPrice", 5000, false);
  gm().steper.AddSteper("WeaponNextSkinPrice", 7001, false);
  // The offer is a tenth of the time price plus the two skin prices (5000 + 7001 = 12001), cut to
  // whole coins and then doubled. With a time price of 500 that is 1250.1, then 1250, then 2500.
  const int32_t value =
      2 * static_cast<int32_t>(0.1f * static_cast<float>(_2_PlayerData::AttributeTimeNeedPay() + 12001));
  std::map<std::string, int> seen;
  for (int i = 0; i < 60; ++i) {
    gm().RefreshAdsAttribute();
    std::string name = Shown();
    ++seen[name];
    Node* b = Button_(name.c_str());
    // The coin offer is checked for its amount; the dressing checks below are for the other two.
    if (name == "AdsGetMoney_Button") {
      EXPECT_EQ(gm().steper.GetSteper("AdsGetMonyValue", 0), value);
      EXPECT_EQ(Public::GetChild<Text>(b, "PayMoney_Text")->text(), "+" + FormatN0(value));
      continue;
    }
    EXPECT_TRUE(b->GetComponent<Button>()->interactable());
    EXPECT_EQ(Public::GetChild<Text>(b, "PayMoney_Text")->color(), Rgba::White());
    Node* bg = Public::GetChild(b, "Background_Image");
    EXPECT_TRUE(bg->GetComponent<ButtonContrroller>()->isActive);
    EXPECT_EQ(bg->GetComponent<Image>()->sprite()->name, name);
  }
  // Also makes sure that the coin offer came up, so its value is stored before AdsGetMoney pays
  // it.
  for (const char* name : kRewards) EXPECT_GT(seen[name], 0) << name;
  const int64_t before = PlayerDataBase::Money();
  // With 0 passed in, the gain can come only from the stored offer.
  gm().AdsGetMoney(0);
  EXPECT_EQ(PlayerDataBase::Money(), before + value);
}

}  // namespace
}  // namespace morvane
