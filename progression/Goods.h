// Skins on sale: unit skins and weapon skins, and the shop that lists them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "progression/GoodsKinds.h"

namespace morvane {

class Button;

/// One skin on sale.
struct Goods {
  using GoodsType = GoodsKind;

  std::string Name;
  int32_t ID = 0;  ///< index of the model template in UnitDatas / WeaponDatas
  GoodsType Type = GoodsType::Default;
  int32_t Level = 0;
  bool isActive = true;
  bool isLock = true;
  bool isGain = false;
  bool isTryOn = false;
  bool isShow = false;
  bool excludeTryOn = false;
  int32_t ActiveIndex = 0;
  Rgba color;
  Ref<Button> button;  ///< its shop button, made at run time
  /// Coins; 64-bit because the price grows by 2.3 per skin and passes 2^31 in a long list.
  int64_t PriceMoney = 0;
  NodeRef Model;  ///< its preview model, made at run time

  void Reflect(Reflector& r);
};
MORVANE_ENUM_NAMES(Goods::GoodsType, "Default", "Award", "SignIn", "AdsAward")

struct UnitGoods : Goods {
  std::shared_ptr<Material> skinMaterial;
  std::shared_ptr<Material> fadeMaterial;
  void Reflect(Reflector& r);
};

struct WeaponGoods : Goods {
  bool isRight = false;  ///< held in the right hand (mirrored)
  void Reflect(Reflector& r);
};

/// The skins on sale and the ones chosen. The selection pointers point into the two lists, which
/// the scene fills once and never resizes.
struct Shop {
  using SkinType = SkinKind;

  SkinType shopType = SkinType::None;
  std::vector<UnitGoods> unitGoodsGroup;
  std::vector<WeaponGoods> weaponGoodsGroup;
  UnitGoods* seletdUnitGoods = nullptr;
  WeaponGoods* seletdWeaponGoods = nullptr;
  UnitGoods* lastUnitGoods = nullptr;
  WeaponGoods* lastWeaponGoods = nullptr;
  Goods* TryOnGoods = nullptr;
  SkinType TryOnShopGoodsType = SkinType::None;

  /// First record of that name, or null.
  UnitGoods* GetUnitGood(const std::string& Name);
  WeaponGoods* GetWeaponGood(const std::string& Name);
  /// Records not owned, not excluded from tries and shown, in list order; empty for other types.
  std::vector<Goods*> UnGainGoodsList(SkinType type);
  void Reflect(Reflector& r);
};
MORVANE_ENUM_NAMES(Shop::SkinType, "None", "UnitSkin", "WeaponSkin")

/// The coin price of the skin of that rank among a list's coin-bought skins (the rank counted from
/// -1 at the first): 2.3^power cut to whole coins, times 1000, so 0, 1000, 2000, 5000, 12000 ...;
/// past what 64 bits hold, the largest price they do.
int64_t ShopSkinPrice(int power);

}  // namespace morvane
