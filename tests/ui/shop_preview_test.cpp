// The shop's previews: the skin models a camera films into each card follow the strip as it is
// dragged or glides to the skin worn, and the sign-in dialog shows the same pictures.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "progression/PlayerDataBase.h"
#include "progression/SignInGroup.h"
#include "ui/shop_fixture.h"

namespace morvane {
namespace {

using testing_support::ShopView;
using SkinType = Shop::SkinType;
using GT = Goods::GoodsType;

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

}  // namespace
}  // namespace morvane
