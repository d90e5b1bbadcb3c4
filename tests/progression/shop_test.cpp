// The shop's bookkeeping on lists made for each case: prices by rank growing by 2.3, the window of
// skins for sale, sign-in skins, the price counters, purchases at the exact price and one coin
// short, the free skin, try-ons, and lists long enough for 64-bit prices.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "core/_2_GameManager.h"
#include "player_fixture.h"
#include "progression/Goods.h"
#include "services/AdData.h"

namespace morvane {
namespace {

using testing_support::PlayerScene;
using GT = Goods::GoodsType;
using Strings = std::vector<std::string>;

class ShopBook : public PlayerScene {
 protected:
  void SetUp() override {
    PlayerScene::SetUp();
    player = MakePlayer();
    gm = scene->CreateNode("GameManager")->AddComponent<_2_GameManager>();
    // As at start-up: every coin change refreshes the shop, which is how a purchase opens the next.
    PlayerDataBase::changeMoney.Subscribe([this] { gm->RefreshShop(); });
  }
  /// The unit list: one record per letter, 'D' a coin-bought skin and 'S' a sign-in skin, named
  /// "u0", "u1", ... The record owns the names given.
  void Units(const std::string& kinds, const Strings& owned) {
    gm->shop->unitGoodsGroup.clear();
    for (size_t i = 0; i < kinds.size(); ++i) {
      UnitGoods g;
      g.Name = "u" + std::to_string(i);
      g.Type = kinds[i] == 'S' ? GT::SignIn : GT::Default;
      gm->shop->unitGoodsGroup.push_back(g);
    }
    Rec().GainUnitSkinName = owned;
  }
  void Weapons(const std::string& kinds, const Strings& owned) {
    gm->shop->weaponGoodsGroup.clear();
    for (size_t i = 0; i < kinds.size(); ++i) {
      WeaponGoods g;
      g.Name = "w" + std::to_string(i);
      g.Type = kinds[i] == 'S' ? GT::SignIn : GT::Default;
      gm->shop->weaponGoodsGroup.push_back(g);
    }
    Rec().GainWeaponSkinName = owned;
  }
  UnitGoods& U(size_t i) { return gm->shop->unitGoodsGroup[i]; }
  WeaponGoods& W(size_t i) { return gm->shop->weaponGoodsGroup[i]; }
  /// One letter per unit record: 'g' wearable (owned or tried), 'o' for sale, 'l' locked, 'h' hidden.
  std::string UnitStates() {
    std::string s;
    for (const UnitGoods& g : gm->shop->unitGoodsGroup)
      s += !g.isActive ? 'h' : g.isGain ? 'g' : g.isLock ? 'l' : 'o';
    return s;
  }
  int32_t Counter(const char* name) { return gm->steper.GetSteper(name, 0); }
  void SetMoney(int64_t m) { Rec().Money = m; }

  _2_PlayerData* player = nullptr;
  _2_GameManager* gm = nullptr;
};

TEST(ShopPrices, GrowByTwoPointThreeCutToWholeThousands) {
  const int64_t table[] = {0,      1000,   2000,   5000,    12000,   27000,  64000,
                           148000, 340000, 783000, 1801000, 4142000, 9528000};
  for (int power = -1; power <= 11; ++power) EXPECT_EQ(ShopSkinPrice(power), table[power + 1]) << power;
  // Further along each price is 2.3 times the one before, give or take the thousand cut off.
  for (int power = 12; power < 43; ++power) {
    const double ratio =
        static_cast<double>(ShopSkinPrice(power + 1)) / static_cast<double>(ShopSkinPrice(power));
    EXPECT_NEAR(ratio, 2.3, 0.001) << power;
  }
  EXPECT_GT(ShopSkinPrice(20),
            int64_t{INT32_MAX});  // the 22nd coin skin already costs more than 32 bits hold
  // Past what 64 bits hold the price stops at the largest, never wraps round.
  int64_t last = 0;
  for (int power = 40; power < 200; power += 7) {
    EXPECT_GE(ShopSkinPrice(power), last) << power;
    last = ShopSkinPrice(power);
  }
  EXPECT_GT(last, int64_t{9'000'000'000'000'000'000});
}

TEST_F(ShopBook, ANewPlayerCanBuyTheNextSkinOnlyAndTheCounterNamesItsPrice) {
  Units("DDD", {"u0"});
  Weapons("DDDD", {"w0"});
  gm->ShopWriteData(false);
  EXPECT_EQ(UnitStates(), "gol");
  EXPECT_EQ(U(1).PriceMoney, 1000);
  EXPECT_EQ(U(2).PriceMoney, 2000);
  EXPECT_EQ(Counter("UnitNextSkinPrice"), 1000);
  EXPECT_EQ(Counter("WeaponNextSkinPrice"), 1000);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(U(i).ActiveIndex, static_cast<int32_t>(i));

  // The exact price buys it: no coin left, and the next one opens at its own price.
  SetMoney(1000);
  gm->BuyPlayerSkin(&U(1));
  EXPECT_EQ(PlayerDataBase::Money(), 0);
  EXPECT_EQ(Rec().GainUnitSkinName, (Strings{"u0", "u1"}));
  EXPECT_EQ(UnitStates(), "ggo");
  EXPECT_EQ(Counter("UnitNextSkinPrice"), 2000);
  EXPECT_EQ(Counter("WeaponNextSkinPrice"), 1000);  // the other list is its own
  // The purchase is saved with the coins it cost.
  auto saved = PlayerDataBase::GetJsonGameData();
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["Money"], 0);
  EXPECT_EQ((*saved)["GainUnitSkinName"], nlohmann::json(Strings{"u0", "u1"}));
}

TEST_F(ShopBook, OneCoinShortChangesNothingAtAll) {
  Units("DDD", {"u0"});
  gm->ShopWriteData(false);
  SetMoney(999);
  player->Save();
  const std::string before = prefs.GetString(PlayerDataBase::kGameDataKey, "");
  gm->BuyPlayerSkin(&U(1));
  EXPECT_EQ(PlayerDataBase::Money(), 999);
  EXPECT_EQ(Rec().GainUnitSkinName, Strings{"u0"});
  EXPECT_FALSE(U(1).isGain);
  EXPECT_EQ(UnitStates(), "gol");
  EXPECT_EQ(prefs.GetString(PlayerDataBase::kGameDataKey, ""), before);
  // Nor does a press on a locked or an owned skin, whatever the coins.
  SetMoney(1'000'000);
  gm->BuyPlayerSkin(&U(2));
  gm->BuyPlayerSkin(&U(0));
  EXPECT_EQ(PlayerDataBase::Money(), 1'000'000);
  EXPECT_EQ(Rec().GainUnitSkinName, Strings{"u0"});
}

TEST_F(ShopBook, APlayerWithoutTheStartingSkinGetsItForNothing) {
  // A record whose owned list came back empty: the first coin skin's price is 2.3^-1 cut to 0.
  Units("DDD", {});
  gm->ShopWriteData(false);
  EXPECT_EQ(UnitStates(), "oll");
  EXPECT_EQ(U(0).PriceMoney, 0);
  EXPECT_EQ(U(1).PriceMoney, 1000);
  EXPECT_EQ(Counter("UnitNextSkinPrice"), 0);
  SetMoney(0);
  gm->BuyPlayerSkin(&U(0));
  EXPECT_EQ(Rec().GainUnitSkinName, Strings{"u0"});
  EXPECT_EQ(PlayerDataBase::Money(), 0);
  EXPECT_EQ(UnitStates(), "gol");
}

TEST_F(ShopBook, SignInSkinsShowOnceGivenAndWidenTheWindowAfterThem) {
  struct Case {
    const char* kinds;
    Strings owned;
    const char* states;
    std::vector<int32_t> slots;  // ActiveIndex of each record
    int32_t counter;
  } cases[] = {
      {"DSDD", {"u0"}, "ghol", {0, 0, 1, 2}, 1000},        // hidden, yet it opens the skin after it
      {"DSDD", {"u0", "u1"}, "ggol", {0, 1, 2, 3}, 1000},  // given: shown and wearable
      {"DDSD", {"u0"}, "gohl", {0, 1, 0, 2}, 1000},        // a sign-in skin's place is given back
      {"DDDD", {"u0", "u3"}, "golg", {0, 1, 2, 3}, 1000},  // owned out of order: worn, but locked
      {"SSDD", {}, "hhol", {0, 0, 0, 1}, 0},               // the first coin skin is free
  };
  for (const Case& c : cases) {
    Units(c.kinds, c.owned);
    gm->ShopWriteData(false);
    EXPECT_EQ(UnitStates(), c.states) << c.kinds;
    std::vector<int32_t> slots;
    for (const UnitGoods& g : gm->shop->unitGoodsGroup) slots.push_back(g.ActiveIndex);
    EXPECT_EQ(slots, c.slots) << c.kinds;
    EXPECT_EQ(Counter("UnitNextSkinPrice"), c.counter) << c.kinds;
  }
  // An owned skin locked out of order is wearable all the same.
  Units("DDDD", {"u0", "u3"});
  gm->ShopWriteData(false);
  EXPECT_TRUE(U(3).isGain && U(3).isLock);
}

TEST_F(ShopBook, SkinMaxUnlockOpensThatManyMoreFromAnyValue) {
  struct Case {
    int32_t unlock;
    const char* states;
  } cases[] = {{-7, "glll"}, {0, "glll"}, {1, "goll"}, {2, "gool"}, {3, "gooo"}, {INT32_MAX, "gooo"}};
  for (const Case& c : cases) {
    Units("DDDD", {"u0"});
    gm->adData->SkinMaxUnlock = c.unlock;
    gm->ShopWriteData(false);
    EXPECT_EQ(UnitStates(), c.states) << c.unlock;
  }
}

TEST_F(ShopBook, LongListsPriceInSixtyFourBitsAndTheCounterStopsAtItsLargest) {
  std::string kinds(40, 'D');
  Strings owned;
  for (int i = 0; i < 39; ++i) owned.push_back("u" + std::to_string(i));
  Units(kinds, owned);
  gm->ShopWriteData(false);
  EXPECT_EQ(U(39).PriceMoney, ShopSkinPrice(38));
  EXPECT_GT(U(39).PriceMoney, int64_t{INT32_MAX} * 1000);
  EXPECT_FALSE(U(39).isLock);
  EXPECT_EQ(Counter("UnitNextSkinPrice"), INT32_MAX);
  SetMoney(U(39).PriceMoney + 5);
  gm->BuyPlayerSkin(&U(39));
  EXPECT_TRUE(U(39).isGain);
  EXPECT_EQ(PlayerDataBase::Money(), 5);
}

TEST_F(ShopBook, ANameAlreadyOwnedIsNotAddedTwice) {
  Units("DD", {"u0"});
  gm->ShopWriteData(false);
  Rec().GainUnitSkinName.push_back("u1");  // given by another way since the last pass
  SetMoney(1000);
  gm->BuyPlayerSkin(&U(1));
  EXPECT_EQ(Rec().GainUnitSkinName, (Strings{"u0", "u1"}));
}

TEST_F(ShopBook, ATriedSkinIsWearableForTheRoundAndNeverCharged) {
  Units("DDD", {"u0"});
  Weapons("DDD", {"w0"});
  gm->ShopWriteData(false);
  // One for sale and one locked, of each kind.
  for (Goods* g : std::initializer_list<Goods*>{&U(1), &U(2), &W(1), &W(2)}) g->isTryOn = true;
  gm->ShopWriteData(false);
  EXPECT_EQ(UnitStates(), "ggg");
  EXPECT_TRUE(W(1).isGain && W(2).isGain && !W(2).isLock);
  SetMoney(5000);
  gm->BuyPlayerSkin(&U(1));
  gm->BuyPlayerWeaponSkin(&W(2));
  EXPECT_EQ(PlayerDataBase::Money(), 5000);
  EXPECT_EQ(Rec().GainUnitSkinName, Strings{"u0"});
  EXPECT_EQ(Rec().GainWeaponSkinName, Strings{"w0"});
  // A real pass (the next menu) ends the tries: for sale and locked again, as before.
  gm->ShopWriteData(true);
  EXPECT_EQ(UnitStates(), "gol");
  EXPECT_FALSE(W(1).isGain || W(2).isGain || W(1).isTryOn);
  EXPECT_TRUE(W(2).isLock);
}

TEST_F(ShopBook, TriesAreOfferedOnlyFromSkinsShownAndNotOwned) {
  Units("DDSD", {"u0"});
  gm->ShopWriteData(false);
  U(3).excludeTryOn = true;
  std::vector<Goods*> offers = gm->shop->UnGainGoodsList(Shop::SkinType::UnitSkin);
  ASSERT_EQ(offers.size(), 1u);  // not the owned u0, the hidden u2 nor the excluded u3
  EXPECT_EQ(offers[0], &U(1));
  EXPECT_TRUE(gm->shop->UnGainGoodsList(Shop::SkinType::None).empty());
}

}  // namespace
}  // namespace morvane
