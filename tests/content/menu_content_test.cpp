// The shipped scene holds everything the menu between rounds looks up by name: the upgrade and
// reward buttons with every child their dressing names, the sprites, the sign-in weeks and the
// dialog's seven days, the option strip, the click sound.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/game_fixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "progression/Goods.h"
#include "progression/PlayerDataBase.h"
#include "progression/SignInGroup.h"
#include "ui/_2_UiController.h"
#include "units/ButtonContrroller.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

// Each test gets its own freshly started game, because gtest builds a new fixture and runs SetUp
// for every TEST_F. The checks then read the loaded scene through two registries: the one on gm()
// and the one on the UI controller.
class MenuContent : public GameFixture {
 protected:
  void SetUp() override { StartGame(); }
  // changeMoney is static and outlives the fixture. Handlers added while one test's game ran would
  // still be registered for the next test, so they are dropped here.
  void TearDown() override { PlayerDataBase::changeMoney.Clear(); }
  Sundries& UiRegistry() { return _2_UiController::Instance->sundries; }
};

TEST_F(MenuContent, TheSixMenuButtonsHaveEveryChildTheirDressingNames) {
  ObjectGroup* buttons = UiRegistry().GetObjectGroup("RewardButtons");
  ASSERT_NE(buttons, nullptr);
  // The table lists per button only what that button really has: the first three carry a
  // Level_Text, the last three do not, and AdsGetMoney_Button also has no Up_Image. A child added
  // to or removed from a button in the scene needs the same change here.
  struct Entry {
    const char* name;
    std::vector<const char*> texts, images;
  } entries[] = {
      {"Speed_Button",
       {"Title_Text", "Level_Text", "PayMoney_Text"},
       {"Up_Image", "Coin_Image", "Logo_Image"}},
      {"Strong_Button",
       {"Title_Text", "Level_Text", "PayMoney_Text"},
       {"Up_Image", "Coin_Image", "Logo_Image"}},
      {"AdsGetTime_Button",
       {"Title_Text", "Level_Text", "PayMoney_Text"},
       {"Up_Image", "Ads_Image", "Coin_Image", "Logo_Image"}},
      {"LengthUp_Button", {"Title_Text", "PayMoney_Text"}, {"Up_Image", "Ads_Image", "Logo_Image"}},
      {"SpeedUp_Button", {"Title_Text", "PayMoney_Text"}, {"Up_Image", "Ads_Image", "Logo_Image"}},
      {"AdsGetMoney_Button", {"Title_Text", "PayMoney_Text"}, {"Ads_Image", "Logo_Image"}},
  };
  // An ASSERT inside the loop leaves the whole test, so a missing button hides the results for
  // those after it, while an EXPECT lets the loop go on. The trace puts the button's name into
  // each failure message.
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    ObjectPack* pack = buttons->Get(e.name);
    ASSERT_NE(pack, nullptr);
    Node* b = pack->gameObject.Get();
    ASSERT_NE(b, nullptr);
    auto* button = b->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->onClick.calls.empty()) << "bound to nothing";
    for (const char* t : e.texts) EXPECT_NE(Public::GetChild<Text>(b, t), nullptr) << t;
    for (const char* i : e.images) {
      // The pointer is asserted first because the next line reads the sprite through it. A child
      // that exists but has no sprite is a separate failure with its own message.
      Image* im = Public::GetChild<Image>(b, i);
      ASSERT_NE(im, nullptr) << i;
      EXPECT_NE(im->sprite(), nullptr) << i << " has no picture";
    }
    Node* bg = Public::GetChild(b, "Background_Image");
    ASSERT_NE(bg, nullptr);
    EXPECT_NE(bg->GetComponent<ButtonContrroller>(), nullptr);
    EXPECT_NE(bg->GetComponent<Image>()->sprite(), nullptr);
  }
}

TEST_F(MenuContent, EverySpriteTheMenuAsksForByNameIsThere) {
  const std::pair<const char*, std::vector<const char*>> manager[] = {
      {"OptionButton", {"Option_On", "Option_Off", "Voice_On", "Voice_Off"}},
      {"DialogBoxPanel", {"Coins_Active", "Coins_InActive"}},
  };
  for (auto& [group, names] : manager)
    for (const char* n : names) EXPECT_NE(gm().sundries.GetSprite(group, n), nullptr) << group << "/" << n;
  // Three buttons with two pictures each, one under the button's own name and one with "In" in
  // front. These come from the UI controller's registry, unlike the groups above, which come from
  // gm().
  for (const char* n : {"LengthUp_Button", "InLengthUp_Button", "SpeedUp_Button", "InSpeedUp_Button",
                        "AdsGetMoney_Button", "InAdsGetMoney_Button"})
    EXPECT_NE(UiRegistry().GetSprite("AttributeButtons", n), nullptr) << n;
  const VoicePack* click = gm().sundries.voiceGroup.Get("PressButton");
  ASSERT_NE(click, nullptr);
  EXPECT_NE(click->voice, nullptr);
}

TEST_F(MenuContent, EverySignInWeekHasSevenRewardsAndItsSkinsAreTheShopsSignInSkins) {
  ASSERT_GE(gm().signInGroups.size(), 2u);
  // Declared outside the week loop so that names pile up over all weeks: a skin offered in week 0
  // and again in week 1 fails just like one repeated within a week.
  std::set<std::string> skins;
  for (size_t w = 0; w < gm().signInGroups.size(); ++w) {
    const auto& week = gm().signInGroups[w].signInRewards;
    ASSERT_EQ(week.size(), 7u) << "week " << w;
    for (size_t d = 0; d < week.size(); ++d) {
      SCOPED_TRACE("week " + std::to_string(w) + " day " + std::to_string(d));
      const SignInReward& r = week[d];
      // Checked before the Money rewards are skipped, so skin days need a positive amount too.
      EXPECT_GT(r.Money, 0) << "coins, or what an owned skin pays instead";
      if (r.rewardType == SignInReward::RewardType::Money) continue;
      // After the skip above, whatever is not a UnitSkin is looked up among the weapon goods. A
      // new reward type would land there as well and needs its own branch.
      const bool unit = r.rewardType == SignInReward::RewardType::UnitSkin;
      const size_t n = unit ? gm().shop->unitGoodsGroup.size() : gm().shop->weaponGoodsGroup.size();
      // Keeps the indexing below in range. The cast also catches a negative id, since -1 would
      // become the largest size_t and fail the comparison.
      ASSERT_LT(static_cast<size_t>(r.GoodsID), n);
      // Casting both arms to const Goods& gives the conditional a single type, so g refers to the
      // entry in the shop itself, whichever list it comes from.
      const Goods& g = unit ? static_cast<const Goods&>(gm().shop->unitGoodsGroup[r.GoodsID])
                            : static_cast<const Goods&>(gm().shop->weaponGoodsGroup[r.GoodsID]);
      EXPECT_EQ(g.Type, Goods::GoodsType::SignIn) << g.Name;
      // insert returns false in second when the name is already in the set. Unit and weapon skins
      // share this set, so a name used by one of each also counts as a repeat.
      EXPECT_TRUE(skins.insert(g.Name).second) << g.Name << " twice";
    }
  }
  // Without this the test would pass when every reward was Money, as the loop would then never
  // reach a skin check.
  EXPECT_FALSE(skins.empty());
}

TEST_F(MenuContent, TheSignInDialogHasSevenDaysWithEveryPartAndAClaimThatCloses) {
  Node* dialog = Ui("DialogBoxPanel/DailySignIn_Case");
  ASSERT_NE(dialog, nullptr);
  // Siblings are drawn in child order, so the backdrop has to be child 0 to stay behind the
  // dialogs.
  EXPECT_EQ(Ui("DialogBoxPanel")->GetChild(0)->name(), "Black_Image")
      << "the backdrop lies under the dialogs";
  Node* days = Public::GetChild(dialog, "Content_Case", std::string("Viewport_Case"));
  ASSERT_NE(days, nullptr);
  // Asserted rather than expected because the loop below fetches children 0 to 6 by index.
  ASSERT_EQ(days->childCount(), 7);
  for (int i = 0; i < 7; ++i) {
    Node* slot = days->GetChild(i);
    SCOPED_TRACE(slot->name());
    EXPECT_NE(slot->GetComponent<Image>(), nullptr);
    for (const char* c : {"Black_Image", "Reward_Image", "SkinCase_Image"})
      EXPECT_NE(Public::GetChild<Image>(slot, c), nullptr) << c;
    for (const char* c : {"Daily_Text", "Money_Text"})
      EXPECT_NE(Public::GetChild<Text>(slot, c), nullptr) << c;
    EXPECT_NE(Public::GetChild<RawImage>(slot, "Model_Image", std::string("SkinCase_Image")), nullptr);
  }
  auto* claim = Public::GetChild<Button>(dialog, "SignIn_Button");
  ASSERT_NE(claim, nullptr);
  std::vector<std::string> methods;
  for (auto& c : claim->onClick.calls) methods.push_back(c.method);
  // Comparing whole vectors fixes the order and the number of calls as well as their names: SignIn
  // has to come before CloseDialogBox, and an extra call fails the test.
  EXPECT_EQ(methods, (std::vector<std::string>{"SignIn", "CloseDialogBox", "PressVoice"}));
}

TEST_F(MenuContent, TheOptionStripHasItsGridSwitchesAndToggle) {
  Node* strip = Ui("MenuPanel/OptionStrip_Case");
  ASSERT_NE(strip, nullptr);
  Node* content = Public::GetChild(strip, "Content");
  ASSERT_NE(content, nullptr);
  EXPECT_NE(content->GetComponent<GridLayoutGroup>(), nullptr);
  // Both switches are looked up under Content, the node that holds the grid, while the toggle
  // further down is looked up from the strip itself.
  for (const char* b : {"Voice_Button", "PhoneShake_Button"}) {
    Node* n = Public::GetChild(content, b);
    ASSERT_NE(n, nullptr) << b;
    EXPECT_NE(Public::GetChild<Image>(n, "EventTrigger"), nullptr) << b;
    EXPECT_FALSE(n->GetComponent<Button>()->onClick.calls.empty()) << b;
  }
  Node* toggle = Public::GetChild(strip, "OptionState_Button");
  ASSERT_NE(toggle, nullptr);
  EXPECT_NE(toggle->GetComponent<Image>(), nullptr);
  // Only the first bound call is compared, so more calls may follow it in the scene without
  // failing here.
  EXPECT_EQ(toggle->GetComponent<Button>()->onClick.calls.front().method, "ChangeOptionState");
}

}  // namespace
}  // namespace morvane
