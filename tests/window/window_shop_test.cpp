// The shop in a real window under a virtual display: the previews that "Goods_Camera" draws show
// through the skin buttons, the open shop looks unlike the menu, and a skin's slot shows that skin.
// MORVANE_SHOTS=DIR keeps the screenshots as PNG files for a person to look at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "core/GameSession.h"
#include "core/_2_GameManager.h"
#include "engine/io/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEncode.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "framework/Public.h"
#include "game_window_fixture.h"
#include "progression/Goods.h"
#include "progression/PlayerDataBase.h"
#include "progression/SignInGroup.h"
#include "services/AdData.h"
#include "ui/_2_UiController.h"

namespace morvane {
namespace {

class WindowShop : public GameWindowTest {
 protected:
  void SetUp() override {
    GameWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A player who has had today's sign-in: no dialog over the menu.
    game->prefs().SetString(PlayerDataBase::kGameDataKey,
                            R"({"GainUnitSkinName": ["小白人"], "GainWeaponSkinName": ["剑"], "Date": ")" +
                                PlayerDataBase::TodayText() + "\"}");
  }
  Node* Picture(const Goods& g) { return Public::GetChild(g.button->node(), "Model_Image"); }
};

TEST_F(WindowShop, TheOpenShopShowsEachSkinsPreviewInItsButton) {
  Run(20);
  TextureRef menu = Shot("menu");
  ASSERT_TRUE(menu);
  auto* gm = _2_GameManager::Instance;
  gm->ShowShopCase();
  Run(40);  // the strip glides to the skin worn
  TextureRef shop = Shot("shop");
  ASSERT_TRUE(shop);
  EXPECT_GT(DistinctColours(*shop), 20) << "the open shop looks blank";
  EXPECT_GT(DifferentFraction(*menu, *shop), 0.08) << "the open shop looks like the menu";

  // The rider skins in view: the knight wears blue, the starting skin white; the pirate, beyond the
  // skins for sale, is drawn greyed out.
  UnitGoods* knight = gm->shop->GetUnitGood("小骑士");
  UnitGoods* pirate = gm->shop->GetUnitGood("小海盗");
  UnitGoods* first = gm->shop->GetUnitGood("小白人");
  ASSERT_TRUE(knight && pirate && first);
  for (Goods* g : {static_cast<Goods*>(knight), static_cast<Goods*>(pirate), static_cast<Goods*>(first)}) {
    ASSERT_TRUE(g->isShow) << g->Name << " has no slot in view";
    ASSERT_TRUE(Picture(*g)->GetComponent<RawImage>()->enabled());
  }
  ASSERT_TRUE(pirate->isLock);
  auto blue = [](Rgba p) { return p.b > 0.55f && p.b > p.r + 0.3f; };
  auto white = [](Rgba p) { return p.r > 0.78f && p.g > 0.78f && p.b > 0.78f; };
  const RectF k = ScreenRect(Picture(*knight)), r = ScreenRect(Picture(*pirate)),
              f = ScreenRect(Picture(*first));
  EXPECT_GT(Count(*shop, k, blue), 60) << "the knight's slot shows no blue";
  EXPECT_LT(Count(*shop, f, blue), 6) << "the starting skin's slot shows blue";
  EXPECT_GT(Count(*shop, f, white), 60) << "the starting skin's slot shows no white rider";
  auto red = [](Rgba p) { return p.r > 0.5f && p.r > p.g + 0.3f && p.r > p.b + 0.3f; };
  EXPECT_LT(Count(*shop, r, red), 6) << "the locked pirate is not greyed out";
  // Hidden, the knight's preview leaves its slot: what the slot showed was that model.
  knight->Model->SetActive(false);
  TextureRef without = Shot("shop-without-knight");
  knight->Model->SetActive(true);
  EXPECT_LT(Count(*without, k, blue), 6);
  // One more skin for sale: the pirate's slot shows its red once the shop is dressed again.
  gm->adData->SkinMaxUnlock = 2;
  gm->RefreshShop();
  ASSERT_FALSE(pirate->isLock);
  TextureRef opened = Shot("shop-pirate-for-sale");
  EXPECT_GT(Count(*opened, r, red), 60) << "the pirate's slot shows no red";

  // The weapon tab draws its own previews into the same slots.
  Node* weaponTab = Public::GetChild(
      Public::GetChild(game->scene().FindPath("UiRoot/MenuPanel"), "Shop_Case"), "WeaponSkin_Button");
  ASSERT_NE(weaponTab, nullptr);
  weaponTab->GetComponent<Button>()->onClick.Invoke();
  Run(10);
  TextureRef weapons = Shot("shop-weapons");
  EXPECT_GT(DifferentFraction(*shop, *weapons), 0.02) << "the weapon tab looks like the rider tab";
  WeaponGoods* sword = gm->shop->GetWeaponGood("剑");
  ASSERT_TRUE(sword && sword->isShow);
  // The blade's pale steel fills part of its slot, which the clear background does not.
  const RectF s = ScreenRect(Picture(*sword));
  EXPECT_GT(Count(*weapons, s, [](Rgba p) { return p.r > 0.7f && p.g > 0.7f && p.b > 0.7f; }), 30);
}

// The sign-in dialog's skin reward and the try-once dialog draw from the showcase row.
TEST_F(WindowShop, TheDialogsShowTheirSkinsFromTheShowcaseRow) {
  game->prefs().SetString(
      PlayerDataBase::kGameDataKey,
      R"({"GainUnitSkinName": ["小白人"], "GainWeaponSkinName": ["剑"], "SignInDays": 6})");
  Run(20);
  auto* gm = _2_GameManager::Instance;
  Node* dialog = game->scene().FindPath("UiRoot/DialogBoxPanel/DailySignIn_Case");
  ASSERT_TRUE(dialog && dialog->activeInHierarchy());
  UnitGoods& skin =
      gm->shop->unitGoodsGroup[static_cast<size_t>(gm->signInGroups[0].signInRewards[6].GoodsID)];
  Node* picture = Public::GetChild(Public::GetChild(dialog, "Content_Case")->GetChild(6), "Model_Image");
  auto changedWithout = [&](Node* model, const char* name) {
    TextureRef with = Shot(name);
    model->SetActive(false);
    TextureRef without = Shot((std::string(name) + "-without").c_str());
    model->SetActive(true);
    const RectF r = ScreenRect(picture);
    int n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(with->height, int(r.yMax())); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(with->width, int(r.xMax())); ++x) {
        Rgba a = with->GetPixel(x, y), b = without->GetPixel(x, y);
        if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.2f) ++n;
      }
    return n;
  };
  EXPECT_GT(changedWithout(skin.Model.Get(), "signin"), 80) << "the day's slot does not show " << skin.Name;

  // Closed, and a weapon offered to try: its picture is that weapon's model.
  gm->CloseDialogBox();
  WeaponGoods& hammer = *gm->shop->GetWeaponGood("锤");
  gm->OpenTryOnceSkin(&hammer, Shop::SkinType::WeaponSkin);
  Run(40);
  dialog = game->scene().FindPath("UiRoot/DialogBoxPanel/TryOnceSkin_Case");
  ASSERT_TRUE(dialog && dialog->activeInHierarchy());
  picture = Public::GetChild(dialog, "Goods_RawImage");
  EXPECT_GT(changedWithout(hammer.Model.Get(), "tryonce"), 80)
      << "the try-once picture does not show the hammer";
}

}  // namespace
}  // namespace morvane
