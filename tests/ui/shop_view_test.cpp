// The shop on the shipped scene, pressed through the pointer as a finger would: the sheet and its
// tabs, the cards' dress, buying and wearing, and saved records whose skins the shop cannot give.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"
#include "ui/shop_fixture.h"

namespace morvane {
namespace {

using testing_support::ShopView;
using SkinType = Shop::SkinType;
using GT = Goods::GoodsType;
using Strings = std::vector<std::string>;

// Every node, template part and setting the shop looks up by name is in the shipped scene.
TEST_F(ShopView, TheShippedSceneHoldsWhatTheShopLooksUp) {
  StartWith("");
  Node* goodsButton = gm().sundries.Get("Prefab", "Goods_Button");
  ASSERT_NE(goodsButton, nullptr);
  EXPECT_NE(goodsButton->GetComponent<Button>(), nullptr);
  EXPECT_NE(Public::GetChild<RawImage>(goodsButton, "Model_Image"), nullptr);
  EXPECT_NE(Public::GetChild<Text>(goodsButton, "Text", std::string("Use_Image")), nullptr);
  for (const char* part : {"PayMoney_Case", "Lock_Image", "Level_Image"})
    EXPECT_NE(Public::GetChild(goodsButton, part), nullptr) << part;
  EXPECT_NE(Public::GetChild(goodsButton, "Coin_Image", std::string("PayMoney_Case")), nullptr);
  EXPECT_NE(Public::GetChild<Text>(goodsButton, "PayMoney_Text"), nullptr);
  ASSERT_NE(Sheet(), nullptr);
  for (const char* tab : {"UnitSkin", "WeaponSkin"}) {
    SCOPED_TRACE(tab);
    Node* t = Sheet()->Find(tab);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(Public::GetChild<ScrollRect>(t, "Buttons_ScrollView"), nullptr);
    EXPECT_NE(Public::GetChild<GridLayoutGroup>(t, "SkinContent_Case", std::string("Content")), nullptr);
    EXPECT_NE(Public::GetChild(t, "Select_Image", std::string("Content")), nullptr);
    EXPECT_NE(Public::GetChild<ScrollRect>(t, "Buttons_ScrollView")->content(), nullptr);
  }
  Node* common = Sheet()->Find("ShopPublic_Case");
  ASSERT_NE(common, nullptr);
  for (const char* b : {"UnitSkin_Button", "WeaponSkin_Button", "Close_Button"})
    EXPECT_NE(Public::GetChild<Button>(common, b), nullptr) << b;
  EXPECT_NE(Public::GetChild<Text>(common, "ShopNotice_Text"), nullptr);
  EXPECT_NE(Ui("MenuPanel/ShopOpen_Button"), nullptr);
  Node* dialog = Ui("DialogBoxPanel/TryOnceSkin_Case");
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(Public::GetChild<RawImage>(dialog, "Goods_RawImage"), nullptr);
  Camera* camera = gm().sundries.Get<Camera>("SceneObject", "Goods_Camera");
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(camera->targetTexture);
  EXPECT_TRUE(camera->orthographic);
  // Ten columns of two units across the picture: the slot geometry depends on it.
  EXPECT_NEAR(camera->orthographicSize * camera->aspect(), 10.0f, 0.05f);
  EXPECT_EQ(camera->cullingMask, 1u << Layers::NameToLayer("UI"));
  for (const UnitGoods& g : gm().shop->unitGoodsGroup)
    EXPECT_EQ(g.Model->layer(), Layers::NameToLayer("UI")) << g.Name;
}

TEST_F(ShopView, StartUpBuildsBothTabsAndDressesEachCard) {
  StartWith("");
  EXPECT_FALSE(Sheet()->activeSelf());  // the sheet waits for its button
  EXPECT_EQ(gm().shop->shopType, SkinType::UnitSkin);
  EXPECT_TRUE(Sheet()->Find("UnitSkin")->activeSelf());
  EXPECT_FALSE(Sheet()->Find("WeaponSkin")->activeSelf());
  EXPECT_TRUE(Sheet()->Find("ShopPublic_Case")->activeSelf());
  Camera* camera = gm().sundries.Get<Camera>("SceneObject", "Goods_Camera");
  int shown = 0;
  for (UnitGoods& g : gm().shop->unitGoodsGroup) {
    ASSERT_NE(Card(g), nullptr) << g.Name;
    ASSERT_NE(g.Model.Get(), nullptr) << g.Name;
    EXPECT_EQ(Card(g)->activeSelf(), g.isActive) << g.Name;  // the sign-in skins not given are hidden
    auto* picture = Part(g, "Model_Image")->GetComponent<RawImage>();
    EXPECT_EQ(picture->texture(), camera->targetTexture);
    EXPECT_EQ(picture->uvRect(), (RectF{0.1f * static_cast<float>(g.ActiveIndex % 10), 0, 0.1f, 0.4f}));
    shown += g.isActive;
  }
  EXPECT_EQ(shown, 9);
  auto* grid = Public::GetChild<GridLayoutGroup>(Sheet(), "SkinContent_Case");
  EXPECT_FLOAT_EQ(
      Content(SkinType::UnitSkin)->sizeDelta().x,
      (grid->cellSize().x + grid->spacing().x) * 9 + static_cast<float>(grid->padding().horizontal()));

  // Worn: "Using" over a clear pill, and the selection frame over it.
  UnitGoods& first = Unit("小白人");
  EXPECT_EQ(TextOf(Part(first, "Text")), "Using");
  EXPECT_EQ(Part(first, "Use_Image")->GetComponent<Image>()->color().a, 0);
  EXPECT_FALSE(Part(first, "PayMoney_Case")->activeSelf());
  EXPECT_FLOAT_EQ(Public::GetChild<RectTransform>(Sheet(), "Select_Image")->anchoredPosition().x,
                  Card(first)->GetComponent<RectTransform>()->anchoredPosition().x);
  // For sale: its price, red while the coins fall short, the coin beside it.
  UnitGoods& knight = Unit("小骑士");
  EXPECT_FALSE(Part(knight, "Use_Image")->activeSelf());
  EXPECT_TRUE(Part(knight, "PayMoney_Case")->activeSelf());
  EXPECT_EQ(TextOf(Part(knight, "PayMoney_Text")), "1,000");
  EXPECT_EQ(Part(knight, "PayMoney_Text")->GetComponent<Text>()->color(), (Rgba{0.8f, 0.06f, 0.06f, 1}));
  const int width = Public::GetTextWidth(Part(knight, "PayMoney_Text")->GetComponent<Text>());
  EXPECT_FLOAT_EQ(Part(knight, "Coin_Image")->GetComponent<RectTransform>()->anchoredPosition().x,
                  static_cast<float>(width / 2 + 32));
  EXPECT_FALSE(Part(knight, "Lock_Image")->activeSelf());
  // Locked: the lock, grey pictures, clear texts, no price, a half-clear rarity band.
  UnitGoods& pirate = Unit("小海盗");
  ASSERT_TRUE(pirate.isLock);
  EXPECT_TRUE(Part(pirate, "Lock_Image")->activeSelf());
  EXPECT_FALSE(Part(pirate, "PayMoney_Case")->activeSelf());
  EXPECT_EQ(Part(pirate, "Model_Image")->GetComponent<RawImage>()->color(), (Rgba{0.3f, 0.3f, 0.3f, 1}));
  EXPECT_EQ(Part(pirate, "Text")->GetComponent<Text>()->color().a, 0);
  Rgba green = gm().sundries.GetColor("Green_0");
  EXPECT_EQ(Part(pirate, "Level_Image")->GetComponent<Image>()->color(),
            (Rgba{green.r, green.g, green.b, 0.5f}));
  EXPECT_EQ(Part(knight, "Level_Image")->GetComponent<Image>()->color(), green);
}

TEST_F(ShopView, ARefusedPurchaseChangesNothingAndSaysSoOnScreen) {
  StartWith(R"({"Money": 999})");
  OpenSheet();
  const std::string before = Saved();
  UnitGoods& knight = Unit("小骑士");
  Node* notice = Public::GetChild(Sheet(), "ShopNotice_Text");
  ASSERT_FALSE(notice->activeSelf());
  Tap(Card(knight));
  EXPECT_EQ(PlayerDataBase::Money(), 999);
  EXPECT_FALSE(knight.isGain);
  EXPECT_EQ(WornSkin(), "小白人");
  EXPECT_EQ(Saved(), before);
  EXPECT_TRUE(notice->activeInHierarchy());
  EXPECT_EQ(TextOf(notice), "Not enough coins");
  Seconds(2.5f);
  EXPECT_FALSE(notice->activeSelf());  // it fades away

  // One coin more: the price turns white, and a tap buys and wears it.
  gm().GetMoney(1, nullptr, true);
  EXPECT_EQ(Part(knight, "PayMoney_Text")->GetComponent<Text>()->color(), Rgba::White());
  Tap(Card(knight));
  EXPECT_EQ(PlayerDataBase::Money(), 0);
  EXPECT_TRUE(knight.isGain);
  EXPECT_EQ(WornSkin(), "小骑士");
  EXPECT_EQ(TextOf(Part(knight, "Text")), "Using");
  EXPECT_EQ(TextOf(Part(Unit("小白人"), "Text")), "Select");
  auto saved = nlohmann::json::parse(Saved());
  EXPECT_EQ(saved["SelectUnitName"], "小骑士");
  EXPECT_EQ(saved["GainUnitSkinName"], nlohmann::json(Strings{"小白人", "小骑士"}));
  // The next skin opens at the next price.
  EXPECT_FALSE(Unit("小海盗").isLock);
  EXPECT_EQ(TextOf(Part(Unit("小海盗"), "PayMoney_Text")), "2,000");
  EXPECT_EQ(gm().steper.GetSteper("UnitNextSkinPrice", 0), 2000);

  // A locked card does not respond, not even with the notice.
  gm().GetMoney(1'000'000, nullptr, true);
  UnitGoods& chef = Unit("小厨师");
  ASSERT_TRUE(chef.isLock);
  Node* cardOfChef = Card(chef);
  chef.button->onClick.Invoke();
  EXPECT_FALSE(chef.isGain);
  EXPECT_EQ(PlayerDataBase::Money(), 1'000'000);
  EXPECT_FALSE(notice->activeSelf());
  (void)cardOfChef;
}

TEST_F(ShopView, TheTabButtonsSwitchTabsAndParkTheOtherTabsPreviews) {
  StartWith("");
  OpenSheet();
  EXPECT_TRUE(Unit("小白人").isShow);
  Tap(Public::GetChild(Sheet(), "WeaponSkin_Button"));
  EXPECT_EQ(gm().shop->shopType, SkinType::WeaponSkin);
  EXPECT_FALSE(Sheet()->Find("UnitSkin")->activeSelf());
  EXPECT_TRUE(Sheet()->Find("WeaponSkin")->activeSelf());
  EXPECT_TRUE(Sheet()->Find("ShopPublic_Case")->activeSelf());
  for (UnitGoods& g : gm().shop->unitGoodsGroup) {
    EXPECT_FALSE(g.isShow) << g.Name;
    EXPECT_EQ(g.Model->position(), _2_GameManager::ShopModelSetPosition(
                                       CameraAt(), static_cast<int>(&g - &gm().shop->unitGoodsGroup[0]),
                                       false, SkinType::UnitSkin, GT::Default));
  }
  EXPECT_TRUE(Weapon("剑").isShow);
  EXPECT_EQ(Weapon("剑").Model->position(),
            _2_GameManager::ShopModelSetPosition(CameraAt(), 0, true, SkinType::WeaponSkin, GT::Default));
  gm().OpenShop("NoSuchTab");
  EXPECT_EQ(gm().shop->shopType, SkinType::WeaponSkin);
  Tap(Public::GetChild(Sheet(), "Close_Button"));
  EXPECT_FALSE(Sheet()->activeSelf());
}

// Saved records whose choice the shop cannot give: the game starts, the player wears the starting
// skin or weapon, and the record names what is worn from then on.
TEST_F(ShopView, ASavedChoiceTheShopCannotGiveFallsBackToTheStartingSkin) {
  struct Case {
    const char* record;
    const char* unit;
    const char* weapon;
    int32_t nextPrice;  // "UnitNextSkinPrice": unknown and doubled owned names change nothing
  } cases[] = {
      {R"({"SelectUnitName": "早已下架的皮肤"})", "小白人", "剑", 1000},
      {R"({"SelectUnitName": "小骑士"})", "小白人", "剑", 1000},  // there, but never bought
      {R"({"SelectUnitName": "南瓜头"})", "小白人", "剑", 1000},  // a sign-in skin never given
      {R"({"SelectUnitName": ""})", "小白人", "剑", 1000},
      {R"({"SelectUnitName": 42})", "小白人", "剑", 1000},
      {R"({"SelectUnitName": {"deep": [[[[1]]]]}})", "小白人", "剑", 1000},
      {R"({"SelectWeaponName": "早已下架的武器", "GainWeaponSkinName": ["剑", "斧"]})", "小白人", "剑", 1000},
      {R"({"SelectWeaponName": "斧", "GainWeaponSkinName": ["剑", "斧"]})", "小白人", "斧",
       1000},  // a good one
      {R"({"SelectUnitName": "小骑士", "GainUnitSkinName": ["小白人", "幽灵", "小骑士", "小骑士"]})",
       "小骑士", "剑", 2000},
      {R"({"SelectUnitName": "小白人", "GainUnitSkinName": []})", "小白人", "剑", 0},  // its own price is 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    StartWith(c.record);
    ASSERT_EQ(gm()._gameState(), GameState::Menu);
    EXPECT_EQ(WornSkin(), c.unit);
    EXPECT_EQ(gm().shop->lastUnitGoods->Name, c.unit);
    EXPECT_EQ(WornWeapon(), WeaponModelOf(Weapon(c.weapon)));
    EXPECT_EQ(_2_PlayerData::PlayerSelectUnitName(), c.unit);
    EXPECT_EQ(_2_PlayerData::PlayerSelectWeaponName(), c.weapon);
    EXPECT_EQ(gm().steper.GetSteper("UnitNextSkinPrice", 0), c.nextPrice);
    game.reset();
    PlayerDataBase::changeMoney.Clear();
  }
}

TEST_F(ShopView, TheChosenWeaponSurvivesARestart) {
  std::string dir = (std::filesystem::temp_directory_path() / "morvane-shop-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  StartWith("", false, dir);
  _2_PlayerData::_Data()->GainWeaponSkinName = {"剑", "斧"};
  gm().OpenShop(SkinType::WeaponSkin, true);
  OpenSheet();
  Tap(Card(Weapon("斧")));  // owned: the press wears it, no coin changes hands
  EXPECT_EQ(WornWeapon(), WeaponModelOf(Weapon("斧")));
  ASSERT_TRUE(game->SaveProgress());
  game.reset();
  PlayerDataBase::changeMoney.Clear();

  StartWith("", false, dir);
  EXPECT_EQ(_2_PlayerData::PlayerSelectWeaponName(), "斧");
  EXPECT_EQ(WornWeapon(), WeaponModelOf(Weapon("斧")));
  game.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace morvane
