/*
 * Prices skins, finds them by name, lists those still to be gained and hands their fields to the
 * reflector. Lookups and lists return pointers into the shop's own two vectors, so they hold only
 * while those vectors are not resized.
 */
#include "progression/Goods.h"

#include <cmath>
#include <cstdint>

namespace morvane {

int64_t ShopSkinPrice(int power) {
  // The power is taken in double and cut to single precision before the truncation, which is
  // what gives the price table its exact values (2.3^4 = 27.98 costs 27000).
  const float p = static_cast<float>(std::pow(static_cast<double>(2.3f), static_cast<double>(power)));
  // Dividing first gives the largest multiple of 1000 in 64 bits, 9223372036854775000.
  constexpr int64_t kLargest = INT64_MAX / 1000 * 1000;
  // Checked before the cast, since converting a float beyond the 64-bit range is undefined; an
  // infinite power also ends here.
  if (!(p < static_cast<float>(INT64_MAX / 1000))) return kLargest;
  // Truncating before multiplying keeps prices at whole thousands: power 2 gives 5.29, then 5,
  // then 5000.
  return static_cast<int64_t>(p) * 1000;
}

void Goods::Reflect(Reflector& r) {
  r.Field("Name", Name);
  r.Field("ID", ID);
  r.Field("Type", Type);
  r.Field("Level", Level);
  r.Field("isActive", isActive);
  r.Field("isLock", isLock);
  r.Field("isGain", isGain);
  r.Field("isTryOn", isTryOn);
  r.Field("isShow", isShow);
  r.Field("excludeTryOn", excludeTryOn);
  r.Field("ActiveIndex", ActiveIndex);
  r.Field("color", color);
  r.Field("PriceMoney", PriceMoney);
  r.Field("Model", Model);
}

void UnitGoods::Reflect(Reflector& r) {
  // Reflect is not virtual, so the shared fields need this explicit call.
  Goods::Reflect(r);
  r.Field("skinMaterial", skinMaterial);
  r.Field("fadeMaterial", fadeMaterial);
}

void WeaponGoods::Reflect(Reflector& r) {
  Goods::Reflect(r);
  r.Field("isRight", isRight);
}

UnitGoods* Shop::GetUnitGood(const std::string& Name) {
  for (auto& g : unitGoodsGroup)
    if (g.Name == Name) return &g;
  return nullptr;
}

WeaponGoods* Shop::GetWeaponGood(const std::string& Name) {
  for (auto& g : weaponGoodsGroup)
    if (g.Name == Name) return &g;
  return nullptr;
}

std::vector<Goods*> Shop::UnGainGoodsList(SkinType type) {
  std::vector<Goods*> out;
  auto take = [&out](Goods& g) {
    if (!g.isGain && !g.excludeTryOn && g.isActive) out.push_back(&g);
  };
  if (type == SkinType::UnitSkin)
    for (auto& g : unitGoodsGroup) take(g);
  else if (type == SkinType::WeaponSkin)
    for (auto& g : weaponGoodsGroup) take(g);
  return out;
}

void Shop::Reflect(Reflector& r) {
  r.Field("shopType", shopType);
  r.Field("unitGoodsGroup", unitGoodsGroup);
  r.Field("weaponGoodsGroup", weaponGoodsGroup);
}

}  // namespace morvane
