// The try-once offer: a skin for sale worn for one round without a coin, offered every third menu
// while a video is ready, and its previews put away for the round.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"
#include "ui/shop_fixture.h"

namespace morvane {
namespace {

using testing_support::ShopView;
using SkinType = Shop::SkinType;
using GT = Goods::GoodsType;
using Strings = std::vector<std::string>;

class TryOnce : public ShopView {
 protected:
  Node* Dialog() { return Ui("DialogBoxPanel/TryOnceSkin_Case"); }
  void Offer(Goods& g, SkinType t) {
    gm().OpenTryOnceSkin(&g, t);
    Seconds(0.5f);
    ASSERT_TRUE(Dialog()->activeInHierarchy());
  }
};

TEST_F(TryOnce, ASkinForSaleIsWornForTheRoundWithoutACoinAndOnlyOnce) {
  StartWith(R"({"Money": 5000})", true);
  UnitGoods& knight = Unit("小骑士");
  ASSERT_TRUE(knight.isShow);  // in view on the open tab: the dialog shows its shop slot
  Offer(knight, SkinType::UnitSkin);
  auto* picture = Public::GetChild<RawImage>(Dialog(), "Goods_RawImage");
  EXPECT_EQ(picture->uvRect(),
            _2_GameManager::GetUvRectBySkin(knight.ActiveIndex, SkinType::UnitSkin, GT::Default));
  EXPECT_EQ(picture->texture(), gm().sundries.Get<Camera>("SceneObject", "Goods_Camera")->targetTexture);
  const std::string before = Saved();
  Tap(Public::GetChild(Dialog(), "Accept_Button"));
  EXPECT_FALSE(Dialog()->activeInHierarchy());
  EXPECT_EQ(WornSkin(), "小骑士");
  EXPECT_EQ(PlayerDataBase::Money(), 5000);
  EXPECT_EQ(_2_PlayerData::PlayerSelectUnitName(), "小白人");
  EXPECT_EQ(_2_PlayerData::_Data()->GainUnitSkinName, Strings{"小白人"});
  // The offer pays once: pressed again, nothing more happens.
  _2_UnitController* body = Player();
  gm().AdsTryOnSkin();
  EXPECT_EQ(Player(), body);
  // Its card wears it, it does not buy it.
  OpenSheet();
  Tap(Card(knight));
  EXPECT_EQ(PlayerDataBase::Money(), 5000);
  EXPECT_EQ(WornSkin(), "小骑士");
  EXPECT_EQ(TextOf(Part(knight, "Text")), "Using");
  auto saved = nlohmann::json::parse(Saved());
  EXPECT_EQ(saved["GainUnitSkinName"], nlohmann::json(Strings{"小白人"}));

  // The round keeps it, a continue included; the next menu brings the chosen skin back.
  Tap(Public::GetChild(Sheet(), "Close_Button"));
  gm().StartGame();
  ASSERT_EQ(gm()._gameState(), GameState::Gaming);
  EXPECT_EQ(WornSkin(), "小骑士");
  gm().Map.mode()->ContinueGame();
  EXPECT_EQ(WornSkin(), "小骑士");
  gm().TurnToMenu();
  EXPECT_EQ(WornSkin(), "小白人");
  EXPECT_FALSE(knight.isGain || knight.isTryOn);
  EXPECT_EQ(TextOf(Part(knight, "PayMoney_Text")), "1,000");
  EXPECT_EQ(PlayerDataBase::Money(), 5000);
}

TEST_F(TryOnce, ATriedWeaponStaysInHandWhenTheBodyChanges) {
  StartWith(R"({"GainUnitSkinName": ["小白人", "小骑士"]})", true);
  WeaponGoods& hammer = Weapon("锤");
  ASSERT_TRUE(hammer.isLock);
  ASSERT_FALSE(hammer.isShow);  // its tab is closed: the dialog shows it in the first showcase slot
  Offer(hammer, SkinType::WeaponSkin);
  Seconds(0.2f);
  EXPECT_EQ(Public::GetChild<RawImage>(Dialog(), "Goods_RawImage")->uvRect(),
            _2_GameManager::GetUvRectBySkin(0, SkinType::WeaponSkin, GT::AdsAward));
  EXPECT_EQ(hammer.Model->position(),
            _2_GameManager::ShopModelSetPosition(CameraAt(), 0, true, SkinType::WeaponSkin, GT::AdsAward));
  Tap(Public::GetChild(Dialog(), "Accept_Button"));
  EXPECT_EQ(gm().shop->shopType, SkinType::WeaponSkin);  // the accept opens the skin's tab
  EXPECT_EQ(WornWeapon(), WeaponModelOf(hammer));
  EXPECT_EQ(_2_PlayerData::PlayerSelectWeaponName(), "剑");
  gm().SelectPlayerSkin(&Unit("小骑士"), gm().shop->lastUnitGoods, true);
  EXPECT_EQ(WornSkin(), "小骑士");
  EXPECT_EQ(WornWeapon(), WeaponModelOf(hammer));
  gm().StartGame();
  EXPECT_EQ(WornWeapon(), WeaponModelOf(hammer));
  gm().TurnToMenu();
  EXPECT_EQ(WornWeapon(), WeaponModelOf(Weapon("剑")));
  EXPECT_TRUE(hammer.isLock);
}

// Nobody sees the previews during a round: they are put away, and come back with the menu (the
// open tab's in the shop, another tab's as soon as a dialog shows one).
TEST_F(TryOnce, PreviewsArePutAwayForTheRoundAndComeBackWhenShown) {
  StartWith("", true);
  gm().StartGame();
  for (UnitGoods& g : gm().shop->unitGoodsGroup) EXPECT_FALSE(g.Model->activeSelf()) << g.Name;
  for (WeaponGoods& g : gm().shop->weaponGoodsGroup) EXPECT_FALSE(g.Model->activeSelf()) << g.Name;
  gm().TurnToMenu();
  ASSERT_EQ(gm().shop->shopType, SkinType::UnitSkin);
  UnitGoods& knight = Unit("小骑士");
  EXPECT_TRUE(knight.Model->activeSelf() && knight.isShow);
  EXPECT_EQ(knight.Model->position(),
            _2_GameManager::ShopModelSetPosition(CameraAt(), knight.ActiveIndex, true, SkinType::UnitSkin,
                                                 GT::Default));
  WeaponGoods& hammer = Weapon("锤");
  EXPECT_FALSE(hammer.Model->activeSelf());
  Offer(hammer, SkinType::WeaponSkin);
  Seconds(0.2f);
  EXPECT_TRUE(hammer.Model->activeInHierarchy());
  EXPECT_EQ(hammer.Model->position(),
            _2_GameManager::ShopModelSetPosition(CameraAt(), 0, true, SkinType::WeaponSkin, GT::AdsAward));
  // It turns on its stand again.
  const Quat before = hammer.Model->localRotation();
  Frames(3);
  EXPECT_FALSE(hammer.Model->localRotation() == before);
}

TEST_F(TryOnce, TheDeveloperKeyNOffersOneWhateverTheRoundAndTheVideo) {
  StartWith("", /*rewardedReady=*/false);
  _2_GameManager::devKeysEnabled = true;  // a run switch the session sets
  scene().input().SetHasKeyboard(true);
  scene().input().InjectKeyDown(Key::N);
  Frames(1);
  scene().input().InjectKeyUp(Key::N);
  Seconds(0.5f);
  _2_GameManager::devKeysEnabled = false;
  EXPECT_TRUE(Dialog()->activeInHierarchy());
  ASSERT_NE(gm().shop->TryOnGoods, nullptr);
  EXPECT_FALSE(gm().shop->TryOnGoods->isGain);
}

TEST_F(TryOnce, EveryThirdMenuOffersASkinNotOwnedWhileAVideoIsReady) {
  for (bool ready : {true, false}) {
    SCOPED_TRACE(ready);
    StartWith("", ready);
    EXPECT_FALSE(Dialog()->activeInHierarchy());  // not in the menu that follows start-up
    for (int round = 1; round <= 3; ++round) {
      gm().StartGame();
      gm().TurnToMenu();
      Seconds(0.5f);
      EXPECT_EQ(Dialog()->activeInHierarchy(), ready && round == 3) << round;
    }
    if (ready) {
      Goods* offered = gm().shop->TryOnGoods;
      ASSERT_NE(offered, nullptr);
      EXPECT_FALSE(offered->isGain);
      // Declined, nothing is worn and nothing is left to accept.
      Tap(Public::GetChild(Dialog(), "Close_Button"));
      EXPECT_FALSE(Dialog()->activeInHierarchy());
      EXPECT_EQ(WornSkin(), "小白人");
    }
    game.reset();
    PlayerDataBase::changeMoney.Clear();
  }
}

TEST_F(TryOnce, NoOfferWhenEverySkinIsOwned) {
  std::string units = "[", weapons = "[";
  StartWith("");
  for (UnitGoods& g : gm().shop->unitGoodsGroup) units += (units.size() > 1 ? ",\"" : "\"") + g.Name + "\"";
  for (WeaponGoods& g : gm().shop->weaponGoodsGroup)
    weapons += (weapons.size() > 1 ? ",\"" : "\"") + g.Name + "\"";
  game.reset();
  PlayerDataBase::changeMoney.Clear();
  StartWith(R"({"GainUnitSkinName": )" + units + R"(], "GainWeaponSkinName": )" + weapons + "]}", true);
  gm().OfferTryOnceSkin();
  Seconds(0.5f);
  EXPECT_FALSE(Dialog()->activeInHierarchy());
  EXPECT_EQ(gm().shop->TryOnGoods, nullptr);
}

}  // namespace
}  // namespace morvane
