// The shop's bookkeeping and its actions: which skins are owned, shown, locked or for sale and at
// what price; buying, wearing, and wearing a skin for one round without owning it.
#include <climits>
#include <cmath>

#include "core/RoundAccess.h"
#include "core/_2_GameManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "framework/ZorevevBase.h"
#include "progression/Goods.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"
#include "services/AdData.h"
#include "services/AdsController.h"
#include "units/_2_UnitController.h"

namespace morvane {

namespace {

const bool kSkinsMethods = [] {
  ComponentRegistry::Get().AddMethod<_2_GameManager>("AdsTryOnSkin", &_2_GameManager::AdsTryOnSkin);
  return true;
}();

constexpr const char* kUnitCounter = "UnitNextSkinPrice";
constexpr const char* kWeaponCounter = "WeaponNextSkinPrice";

// A skin button's "Use_Image" and the caption under it: white "Select" when the skin is free to
// choose, clear "Using" when it is worn.
void DressButton(const Goods* goods, bool inUse) {
  if (!goods) return;
  Button* b = goods->button.Get();
  Node* use = b ? Public::GetChild(b->node(), "Use_Image") : nullptr;
  if (!use) return;
  if (auto* img = use->GetComponent<Image>()) img->SetColor(inUse ? Rgba::Clear() : Rgba::White());
  if (auto* text = Public::GetChild<Text>(use, "Text"))
    text->SetText(inUse ? ZorevevBase::GetText("Skin_Button_Used", "Using")
                        : ZorevevBase::GetText("Skin_Button_Select", "Select"));
}

// The price counters are the step counters' 32-bit integers: a price past them reads as the
// largest they hold, which keeps the settlement's payout growing instead of wrapping round.
int32_t CounterOf(int64_t price) {
  if (price > INT32_MAX) return INT32_MAX;
  if (price < 0) return 0;
  return static_cast<int32_t>(price);
}

// One list's pass. Coin-bought skins open one after the other: every owned one and every sign-in
// skin widens the window of skins for sale by one, and SkinMaxUnlock more are open beyond them.
template <class G>
void WriteList(std::vector<G>& list, const char* ownedType, const char* counter, bool isReal,
               int64_t maxUnlock, Steper& steper) {
  int64_t shown = 0, owned = 0, signIns = 0;
  int power = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    G& g = list[i];
    if (isReal) g.isTryOn = false;
    const bool has = _2_PlayerData::isGainSkin(g.Name, ownedType);
    if (g.Type == Goods::GoodsType::SignIn) {
      g.isLock = false;
      ++signIns;
      g.isActive = has;
      g.isGain = has;
      // A hidden skin holds no slot; a try-on gives it the next free one.
      g.ActiveIndex = has ? static_cast<int32_t>(shown++) : 0;
    } else if (g.Type == Goods::GoodsType::Default) {
      g.ActiveIndex = static_cast<int32_t>(shown);
      if (has) {
        g.isGain = true;
        ++owned;
      } else {
        g.isGain = false;
        g.PriceMoney = ShopSkinPrice(power);
      }
      g.isLock = !(static_cast<int64_t>(i) < owned + signIns + maxUnlock);
      if (!g.isLock) steper.AddSteper(counter, CounterOf(g.PriceMoney), false);
      ++shown;
      ++power;
    }
    // A skin being tried is wearable for the round, in both lists: one for sale included, so that
    // pressing its button wears it instead of buying it.
    if (g.isTryOn) {
      g.isActive = true;
      g.isLock = false;
      g.isGain = true;
      if (g.ActiveIndex == 0) g.ActiveIndex = static_cast<int32_t>(shown++);
    }
  }
}

// Rewards are handed over through the rewarded-action controller, which grants them at once.
bool GrantTryOn(std::function<void()> reward) {
  AdsController* ads = AdsController::Instance;
  if (!ads) {
    Log::Warning("try-once skin without an ads controller: not granted");
    return false;
  }
  ads->AdsRewardCallBack = std::move(reward);
  if (ZorevevBase::Instance && ZorevevBase::Instance->_platform() == Platform::Editor)
    ads->AdsRewardCallBack();
  else
    ads->SetGift("");
  return true;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  for (const std::string& s : list)
    if (s == name) return true;
  return false;
}

// The purchase both kinds share: the coins are checked first, so a refused press leaves the
// record, the coins and the shop exactly as they were.
bool Buy(_2_GameManager& gm, Goods* goods, std::vector<std::string>* owned) {
  if (!goods || !owned || goods->isLock || goods->isGain) return false;
  const int64_t price = goods->PriceMoney;
  if (price < 0 || PlayerDataBase::Money() < price) {
    gm.ShowShopNotice("Shop_NotEnoughCoins", "Not enough coins");
    return false;
  }
  goods->isGain = true;
  if (!Contains(*owned, goods->Name)) owned->push_back(goods->Name);
  // The payment saves the record with the new skin and refreshes the shop, which opens the next one.
  gm.PayMoney(price);
  return true;
}

}  // namespace

void _2_GameManager::ShopWriteData(bool isReal) {
  const int64_t unlock = adData->SkinMaxUnlock < 0 ? 0 : adData->SkinMaxUnlock;
  WriteList(shop->unitGoodsGroup, "Unit", kUnitCounter, isReal, unlock, steper);
  WriteList(shop->weaponGoodsGroup, "Weapon", kWeaponCounter, isReal, unlock, steper);
}

void _2_GameManager::BuyPlayerSkin(UnitGoods* unitGoods) {
  _2_Data* record = _2_PlayerData::_Data();
  if (!Buy(*this, unitGoods, record ? &record->GainUnitSkinName : nullptr)) return;
  if (Button* b = unitGoods->button.Get())
    b->onClick.Invoke();  // it is owned now: the press wears it
  else
    SelectPlayerSkin(unitGoods, shop->lastUnitGoods, true);
}

void _2_GameManager::BuyPlayerWeaponSkin(WeaponGoods* weaponGoods) {
  _2_Data* record = _2_PlayerData::_Data();
  if (!Buy(*this, weaponGoods, record ? &record->GainWeaponSkinName : nullptr)) return;
  if (Button* b = weaponGoods->button.Get())
    b->onClick.Invoke();
  else
    SelectPlayerWeaponSkin(weaponGoods, shop->lastWeaponGoods, true);
}

UnitGoods* _2_GameManager::ChosenUnitGoods() {
  const std::string name = _2_PlayerData::PlayerSelectUnitName();
  if (UnitGoods* g = shop->GetUnitGood(name); g && g->isGain) return g;
  const std::string fallback = _2_PlayerData::Instance ? _2_PlayerData::Instance->SelctUnitName : "";
  if (!name.empty() && name != fallback)
    Log::Warning("player data: the chosen rider skin \"" + name +
                 "\" is not one this player can wear; the starting skin is worn instead");
  if (UnitGoods* g = shop->GetUnitGood(fallback)) return g;
  return shop->unitGoodsGroup.empty() ? nullptr : &shop->unitGoodsGroup.front();
}

WeaponGoods* _2_GameManager::ChosenWeaponGoods() {
  const std::string name = _2_PlayerData::PlayerSelectWeaponName();
  if (WeaponGoods* g = shop->GetWeaponGood(name); g && g->isGain) return g;
  const std::string fallback = _2_PlayerData::Instance ? _2_PlayerData::Instance->SelctWeaponName : "";
  if (!name.empty() && name != fallback)
    Log::Warning("player data: the chosen weapon skin \"" + name +
                 "\" is not one this player can wear; the starting weapon is used instead");
  if (WeaponGoods* g = shop->GetWeaponGood(fallback)) return g;
  return shop->weaponGoodsGroup.empty() ? nullptr : &shop->weaponGoodsGroup.front();
}

void _2_GameManager::SelectPlayerSkin(UnitGoods* unitGoods, UnitGoods* lastGoods, bool isWriteSelect) {
  if (!unitGoods) return;
  if (lastGoods && !lastGoods->Name.empty()) DressButton(lastGoods, false);
  ChangePlayerModel(*unitGoods, true, Vec3::Zero());
  if (isWriteSelect) shop->seletdUnitGoods = unitGoods;
  shop->lastUnitGoods = unitGoods;
  if (_2_UnitController* p = round_access::Player())
    if (Animator* an = p->_An()) an->Play("Defence");
  DressButton(unitGoods, true);
  SelectImageSetPos(Shop::SkinType::UnitSkin, unitGoods);
}

void _2_GameManager::SelectPlayerWeaponSkin(WeaponGoods* weaponGoods, WeaponGoods* lastGoods,
                                            bool isWriteSelect) {
  if (!weaponGoods) return;
  if (lastGoods && !lastGoods->Name.empty()) DressButton(lastGoods, false);
  ChangePlayerWeaponModel(*weaponGoods);
  if (isWriteSelect) shop->seletdWeaponGoods = weaponGoods;
  shop->lastWeaponGoods = weaponGoods;
  DressButton(weaponGoods, true);
  SelectImageSetPos(Shop::SkinType::WeaponSkin, weaponGoods);
  // The choice has no save of its own otherwise and would be lost with a restart before the next
  // coin change.
  if (isWriteSelect && !weaponGoods->isTryOn && _2_PlayerData::Instance) _2_PlayerData::Instance->Save();
}

void _2_GameManager::ReapplySelectedSkins() {
  if (WeaponGoods* w = shop->seletdWeaponGoods) SelectPlayerWeaponSkin(w, shop->lastWeaponGoods, !w->isTryOn);
  if (UnitGoods* u = shop->seletdUnitGoods) SelectPlayerSkin(u, shop->lastUnitGoods, !u->isTryOn);
}

void _2_GameManager::OpenTryOnceSkin(Goods* goods, Shop::SkinType skinType) {
  if (!goods || (skinType != Shop::SkinType::UnitSkin && skinType != Shop::SkinType::WeaponSkin)) return;
  Log::Info("try-once skin: " + goods->Name);
  OpenDialogBox("TryOnceSkin_Case", 0.3f, [this, goods, skinType] { ShowTryOnceSkin(goods, skinType); });
}

void _2_GameManager::OfferTryOnceSkin() {
  Random& rnd = scene().random();
  auto type = static_cast<Shop::SkinType>(rnd.Range(1, 3));
  std::vector<Goods*> offers = shop->UnGainGoodsList(type);
  if (offers.empty()) {
    type = type == Shop::SkinType::UnitSkin ? Shop::SkinType::WeaponSkin : Shop::SkinType::UnitSkin;
    offers = shop->UnGainGoodsList(type);
  }
  if (offers.empty()) return;
  OpenTryOnceSkin(offers[static_cast<size_t>(rnd.Range(0, static_cast<int>(offers.size())))], type);
}

void _2_GameManager::AdsTryOnSkin() {
  // The offer pays once: a second press, or a press with no offer made, finds nothing to grant.
  Goods* goods = shop->TryOnGoods;
  const Shop::SkinType type = shop->TryOnShopGoodsType;
  if (!goods) return;
  shop->TryOnGoods = nullptr;
  shop->TryOnShopGoodsType = Shop::SkinType::None;
  GrantTryOn([this, goods, type] {
    OpenShop(type, false);
    goods->isTryOn = true;
    ShopWriteData(false);
    RefreshShop();
    // Pressing its button wears it without writing it as the choice: the chosen skin comes back
    // with the next menu.
    if (Button* b = goods->button.Get()) {
      b->onClick.Invoke();
    } else if (type == Shop::SkinType::UnitSkin) {
      SelectPlayerSkin(static_cast<UnitGoods*>(goods), shop->lastUnitGoods, false);
    } else {
      SelectPlayerWeaponSkin(static_cast<WeaponGoods*>(goods), shop->lastWeaponGoods, false);
    }
  });
}

}  // namespace morvane
