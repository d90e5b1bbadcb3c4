// The shop on the shipped scene, pressed through the pointer as a finger would: the sheet and its
// tabs, the cards' dress, buying and wearing, the previews that follow the strip, the try-once
// offer, and saved records whose skins the shop cannot give.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/game_fixture.h"
#include "engine/io/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/ObjectDatas.h"
#include "progression/Goods.h"
#include "progression/PlayerDataBase.h"
#include "progression/SignInGroup.h"
#include "progression/_2_PlayerData.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"
#include "units/_2_WeaponController.h"

namespace morvane {
namespace {

using testing_support::GameFixture;
using SkinType = Shop::SkinType;
using GT = Goods::GoodsType;
using Strings = std::vector<std::string>;

class ShopView : public GameFixture {
 protected:
  void TearDown() override { PlayerDataBase::changeMoney.Clear(); }
  /// Starts with a saved record (JSON text) that owns the starting skins unless it says otherwise
  /// and has had today's sign-in already, so that no dialog covers the menu; "" is a player like a
  /// new one; dataDir "" keeps the store in memory, and a folder that holds a record is reused.
  void StartWith(const std::string& text, bool rewardedReady = false, const std::string& dataDir = "") {
    host = std::make_unique<ScriptedHost>();
    host->SetAnswer(ScriptedHost::Channel::Ads, kRewardReadyCode, rewardedReady ? "true" : "false");
    GameOptions o;
    o.dataDir = dataDir;
    game = std::make_unique<GameSession>(o, host.get());
    std::string err;
    ASSERT_TRUE(game->Load(&err)) << err;
    if (scene().prefs()->GetString(PlayerDataBase::kGameDataKey, "").empty()) {
      nlohmann::json j = nlohmann::json::parse(text.empty() ? "{}" : text);
      if (!j.contains("GainUnitSkinName")) j["GainUnitSkinName"] = Strings{"小白人"};
      if (!j.contains("GainWeaponSkinName")) j["GainWeaponSkinName"] = Strings{"剑"};
      if (!j.contains("Date")) j["Date"] = PlayerDataBase::TodayText();
      scene().prefs()->SetString(PlayerDataBase::kGameDataKey, j.dump());
    }
    Frames(2);
  }
  Node* Sheet() { return Ui("MenuPanel/Shop_Case"); }
  void OpenSheet() {
    Tap(Ui("MenuPanel/ShopOpen_Button"));
    Seconds(0.5f);  // the strip glides to the skin worn
    ASSERT_TRUE(Sheet()->activeInHierarchy());
  }
  UnitGoods& Unit(const char* name) { return *gm().shop->GetUnitGood(name); }
  WeaponGoods& Weapon(const char* name) { return *gm().shop->GetWeaponGood(name); }
  Node* Card(const Goods& g) { return g.button ? g.button->node() : nullptr; }
  Node* Part(const Goods& g, const char* name) { return Public::GetChild(Card(g), name); }
  std::string TextOf(Node* n) { return n ? n->GetComponent<Text>()->text() : "(none)"; }
  RectTransform* Content(SkinType t) {
    return Public::GetChild<RectTransform>(Sheet()->Find(t == SkinType::UnitSkin ? "UnitSkin" : "WeaponSkin"),
                                           "Content");
  }
  _2_UnitController* Player() { return _2_PlayerController::Instance->Unit.Get(); }
  std::string WornSkin() { return Player()->node()->GetComponent<_2_UnitUiData>()->UnitSkinName; }
  /// The name of the weapon model in the player's hand.
  std::string WornWeapon() {
    for (auto& c : Player()->Weapon->node()->children())
      if (c->activeSelf() && c->name() != "WeaponEffect" && c->name() != "WeaponTop") return c->name();
    return "";
  }
  std::string WeaponModelOf(const WeaponGoods& g) {
    return gm().WeaponDatas->GetObjectData(g.ID)->Obejct->name();
  }
  std::string Saved() { return scene().prefs()->GetString(PlayerDataBase::kGameDataKey, ""); }
  Vec3 CameraAt() { return gm().sundries.Get("SceneObject", "Goods_Camera")->position(); }
};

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

TEST_F(ShopView, PreviewsAreLaidOutAgainOnlyWhenTheStripMovesAPitchOrMore) {
  StartWith("");
  RectTransform* content = Content(SkinType::UnitSkin);
  auto shown = [this] {
    std::string s;
    for (UnitGoods& g : gm().shop->unitGoodsGroup) s += g.isShow ? '1' : '0';
    return s;
  };
  const std::string atStart = shown();
  EXPECT_EQ(atStart, "11111000000");  // five in view and the next one ready, as the strip starts
  content->SetAnchoredPosition({-200, 0});
  gm().ButtonsUnitModelPerformance(false);
  EXPECT_EQ(shown(), atStart);
  content->SetAnchoredPosition({-500, 0});
  gm().ButtonsUnitModelPerformance(false);
  EXPECT_EQ(shown(), "00111110000");
  UnitGoods& gone = Unit("小白人");
  EXPECT_EQ(gone.Model->position(),
            _2_GameManager::ShopModelSetPosition(CameraAt(), 0, false, SkinType::UnitSkin, GT::Default));
  EXPECT_FALSE(Part(gone, "Model_Image")->GetComponent<RawImage>()->enabled());
  UnitGoods& come = Unit("小维京");
  EXPECT_EQ(come.Model->position(), _2_GameManager::ShopModelSetPosition(CameraAt(), come.ActiveIndex, true,
                                                                         SkinType::UnitSkin, GT::Default));
  // Pulled past its start the strip keeps what it shows.
  content->SetAnchoredPosition({60, 0});
  gm().ButtonsUnitModelPerformance(false);
  EXPECT_EQ(shown(), "00111110000");
  gm().ButtonsUnitModelPerformance(true);
  EXPECT_EQ(shown(), "00000000000");
}

// A finger dragged along the strip scrolls it and buys nothing, even when it lets go over a card.
TEST_F(ShopView, DraggingTheStripScrollsItAndPressesNoCard) {
  StartWith(R"({"Money": 5000})");
  OpenSheet();
  UnitGoods& knight = Unit("小骑士");
  Vec3 w[4];
  Card(knight)->GetComponent<RectTransform>()->GetWorldCorners(w);
  const Vec3 c = (w[0] + w[2]) * 0.5f;
  RectTransform* content = Content(SkinType::UnitSkin);
  const float x0 = content->anchoredPosition().x;
  scene().input().InjectPointerDown(Input::kPrimary, {c.x, c.y});
  Frames(1);
  for (int i = 1; i <= 12; ++i) {
    scene().input().InjectPointerMove({c.x - 15.0f * static_cast<float>(i), c.y});
    Frames(1);
  }
  scene().input().InjectPointerUp(Input::kPrimary, {c.x - 180, c.y});
  Frames(1);
  EXPECT_LT(content->anchoredPosition().x, x0 - 100);
  EXPECT_FALSE(knight.isGain);
  EXPECT_EQ(PlayerDataBase::Money(), 5000);
  // Left alone it stays within its ends, and the previews have followed it.
  Seconds(2);
  EXPECT_GE(content->anchoredPosition().x, 5 * 224.0f - content->rect().width - 1);
  EXPECT_FALSE(Unit("小白人").isShow);
}

TEST(ShopSlots, PositionsAndTextureRectanglesOfEverySlot) {
  const Vec3 c{1, -200, -10};
  struct Case {
    int index;
    bool isShow;
    SkinType type;
    GT row;
    Vec3 at;
  } cases[] = {
      {0, true, SkinType::UnitSkin, GT::Default, {1 - 8.9f, -202.5f, -7}},
      {3, true, SkinType::UnitSkin, GT::SignIn, {1 - 8.9f + 6, -200, -7}},
      {13, true, SkinType::WeaponSkin, GT::AdsAward, {1 - 9.6f + 6, -200 - 2.1f + 2.5f, -8}},
      {4, false, SkinType::UnitSkin, GT::Default, {1 - 8.9f + 8, -210, -10}},
      {23, false, SkinType::UnitSkin, GT::Default, {1 - 8.9f + 6, -210 - 5, -10}},
      {23, false, SkinType::WeaponSkin, GT::Default, {1 - 9.6f + 6, -200 + 8.4f + 5, -10}},
      {2, true, SkinType::None, GT::Default, {0, 0, 0}},
      {2, true, SkinType::UnitSkin, static_cast<GT>(4), {0, 0, 0}},
      {2, true, SkinType::UnitSkin, static_cast<GT>(-1), {0, 0, 0}},
  };
  for (const Case& k : cases) {
    Vec3 p = _2_GameManager::ShopModelSetPosition(c, k.index, k.isShow, k.type, k.row);
    EXPECT_NEAR(p.x, k.at.x, 1e-4f) << k.index;
    EXPECT_NEAR(p.y, k.at.y, 1e-4f) << k.index;
    EXPECT_NEAR(p.z, k.at.z, 1e-4f) << k.index;
  }
  EXPECT_EQ(_2_GameManager::GetUvRectBySkin(0, SkinType::UnitSkin, GT::Default), (RectF{0, 0, 0.1f, 0.4f}));
  EXPECT_EQ(_2_GameManager::GetUvRectBySkin(17, SkinType::WeaponSkin, GT::SignIn),
            (RectF{0.7f, 0.5f, 0.1f, 0.4f}));
  EXPECT_EQ(_2_GameManager::GetUvRectBySkin(2, SkinType::UnitSkin, static_cast<GT>(9)),
            (RectF{0.2f, 0.5f, 0.1f, 0.4f}));
  EXPECT_EQ(_2_GameManager::GetUvRectBySkin(2, SkinType::None, GT::Default), (RectF{0, 0, 0, 0}));
  EXPECT_EQ(_2_GameManager::GetUvRectBySkin(-3, SkinType::UnitSkin, GT::Default),
            (RectF{0.7f, 0, 0.1f, 0.4f}));
}

TEST_F(ShopView, WearingASkinGlidesTheStripTowardsIt) {
  StartWith(
      R"({"GainUnitSkinName": ["小白人", "小骑士", "小海盗", "小厨师", "小忍者", "小维京", "小恐龙", "小巫师", "小国王"]})");
  OpenSheet();
  UnitGoods& king = Unit("小国王");
  king.button->onClick.Invoke();
  EXPECT_EQ(WornSkin(), "小国王");
  Seconds(1.5f);
  RectTransform* content = Content(SkinType::UnitSkin);
  // As far as it goes: the strip's end meets the view's.
  const float target = 5 * 224.0f - content->rect().width;
  EXPECT_NEAR(content->anchoredPosition().x, target, 5.0f);
  EXPECT_TRUE(king.isShow);
  EXPECT_FLOAT_EQ(Public::GetChild<RectTransform>(Sheet(), "Select_Image")->anchoredPosition().x,
                  Card(king)->GetComponent<RectTransform>()->anchoredPosition().x);
  // And the middle one to the middle.
  Unit("小忍者").button->onClick.Invoke();
  Seconds(1.5f);
  EXPECT_NEAR(content->anchoredPosition().x, -224.0f * (4 - 2) - 28, 5.0f);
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

// The sign-in dialog's skin rewards show the same previews: one not in the shop's view moves to
// the day's slot of the showcase row, one in view keeps its shop slot.
TEST_F(ShopView, SignInSkinRewardsShowTheirPreviewInTheDaysSlot) {
  StartWith(R"({"SignInDays": 6, "Date": "01/01/2000"})");
  Seconds(0.2f);
  Node* dialog = Ui("DialogBoxPanel/DailySignIn_Case");
  ASSERT_TRUE(dialog && dialog->activeInHierarchy());
  Node* slots = Public::GetChild(dialog, "Content_Case", std::string("Viewport_Case"));
  ASSERT_TRUE(slots && slots->childCount() >= 7);
  const SignInReward& reward = gm().signInGroups[0].signInRewards[6];
  ASSERT_EQ(reward.rewardType, SignInReward::RewardType::UnitSkin);
  UnitGoods& skin = gm().shop->unitGoodsGroup[static_cast<size_t>(reward.GoodsID)];
  ASSERT_FALSE(skin.isShow);  // a sign-in skin not given yet is not in the shop
  auto* picture = Public::GetChild<RawImage>(slots->GetChild(6), "Model_Image");
  EXPECT_EQ(picture->texture(), gm().sundries.Get<Camera>("SceneObject", "Goods_Camera")->targetTexture);
  EXPECT_EQ(picture->uvRect(), _2_GameManager::GetUvRectBySkin(6, SkinType::UnitSkin, GT::SignIn));
  EXPECT_EQ(skin.Model->position(),
            _2_GameManager::ShopModelSetPosition(CameraAt(), 6, true, SkinType::UnitSkin, GT::SignIn));

  // One in view on the shop row keeps its place there.
  UnitGoods& knight = Unit("小骑士");
  ASSERT_TRUE(knight.isShow);
  const Vec3 at = knight.Model->position();
  gm().ShowSkinPreview(picture, &knight, SkinType::UnitSkin, 6, GT::SignIn);
  EXPECT_EQ(knight.Model->position(), at);
  EXPECT_EQ(picture->uvRect(),
            _2_GameManager::GetUvRectBySkin(knight.ActiveIndex, SkinType::UnitSkin, GT::Default));
}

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
