/*
 * Builds a game on a scripted host with a chosen saved record, and reaches into the running game
 * for the shop tests. StartWith has to come first, because the lookups go through the loaded game.
 * OpenSheet then brings the sheet up by a tap, after which cards can be pressed and the worn skin,
 * weapon and saved text read back.
 */
#include "ui/shop_fixture.h"

#include <nlohmann/json.hpp>

#include "engine/io/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/ObjectDatas.h"
#include "progression/PlayerDataBase.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"
#include "units/_2_WeaponController.h"

namespace morvane::testing_support {

using Strings = std::vector<std::string>;

void ShopView::TearDown() {
  PlayerDataBase::changeMoney.Clear();
}

void ShopView::StartWith(const std::string& text, bool rewardedReady, const std::string& dataDir) {
  host = std::make_unique<ScriptedHost>();
  host->SetAnswer(ScriptedHost::Channel::Ads, kRewardReadyCode, rewardedReady ? "true" : "false");
  GameOptions o;
  o.dataDir = dataDir;
  game = std::make_unique<GameSession>(o, host.get());
  std::string err;
  ASSERT_TRUE(game->Load(&err)) << err;
  // A record already in the store wins over text, so a second start on the same folder sees what
  // the first one saved.
  if (scene().prefs()->GetString(PlayerDataBase::kGameDataKey, "").empty()) {
    nlohmann::json j = nlohmann::json::parse(text.empty() ? "{}" : text);
    if (!j.contains("GainUnitSkinName")) j["GainUnitSkinName"] = Strings{"小白人"};
    if (!j.contains("GainWeaponSkinName")) j["GainWeaponSkinName"] = Strings{"剑"};
    // Only missing keys are filled in: a text with "Date": "01/01/2000" keeps that old day, and
    // the sign-in dialog can then appear.
    if (!j.contains("Date")) j["Date"] = PlayerDataBase::TodayText();
    scene().prefs()->SetString(PlayerDataBase::kGameDataKey, j.dump());
  }
  Frames(2);
}

Node* ShopView::Sheet() {
  return Ui("MenuPanel/Shop_Case");
}

void ShopView::OpenSheet() {
  Tap(Ui("MenuPanel/ShopOpen_Button"));
  Seconds(0.5f);  // the strip glides to the skin worn
  ASSERT_TRUE(Sheet()->activeInHierarchy());
}

UnitGoods& ShopView::Unit(const char* name) {
  return *gm().shop->GetUnitGood(name);
}
WeaponGoods& ShopView::Weapon(const char* name) {
  return *gm().shop->GetWeaponGood(name);
}
Node* ShopView::Card(const Goods& g) {
  return g.button ? g.button->node() : nullptr;
}
Node* ShopView::Part(const Goods& g, const char* name) {
  return Public::GetChild(Card(g), name);
}
std::string ShopView::TextOf(Node* n) {
  return n ? n->GetComponent<Text>()->text() : "(none)";
}

// The scrolled node is named Content in either strip, so the search starts below the one asked
// for; a type other than UnitSkin gets the weapon strip.
RectTransform* ShopView::Content(Shop::SkinType t) {
  return Public::GetChild<RectTransform>(
      Sheet()->Find(t == Shop::SkinType::UnitSkin ? "UnitSkin" : "WeaponSkin"), "Content");
}

_2_UnitController* ShopView::Player() {
  return _2_PlayerController::Instance->Unit.Get();
}
std::string ShopView::WornSkin() {
  return Player()->node()->GetComponent<_2_UnitUiData>()->UnitSkinName;
}

std::string ShopView::WornWeapon() {
  // The model is the first active child that is neither of these two named nodes; with none active
  // the result is an empty string.
  for (auto& c : Player()->Weapon->node()->children())
    if (c->activeSelf() && c->name() != "WeaponEffect" && c->name() != "WeaponTop") return c->name();
  return "";
}

std::string ShopView::WeaponModelOf(const WeaponGoods& g) {
  return gm().WeaponDatas->GetObjectData(g.ID)->Obejct->name();
}

std::string ShopView::Saved() {
  return scene().prefs()->GetString(PlayerDataBase::kGameDataKey, "");
}
Vec3 ShopView::CameraAt() {
  return gm().sundries.Get("SceneObject", "Goods_Camera")->position();
}

}  // namespace morvane::testing_support
