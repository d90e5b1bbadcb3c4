// The game's player data: skins, attribute levels and the save.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Reflect.h"
#include "progression/AttributeType.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_Data.h"

namespace morvane {

class _2_PlayerData : public PlayerDataBase {
  MORVANE_COMPONENT(_2_PlayerData)
 public:
  /// The unit and weapon skins a new player owns.
  static constexpr const char* kStartUnitSkin = "小白人";
  static constexpr const char* kStartWeaponSkin = "剑";
  /// Time levels above this cost the same as it.
  static constexpr int kTimePriceCapLevel = 55;
  /// Highest Speed and Strong level.
  static constexpr int kMaxAttributeLevel = 20;
  /// The Time level at which the round reaches its longest, 100 s; higher levels add nothing.
  static constexpr int kMaxTimeLevel = 92;

  static _2_PlayerData* Instance;

  /// Default unit and weapon skins while the record holds no selection (scene settings).
  std::string SelctUnitName;
  std::string SelctWeaponName;

  /// The live record, or null when there is no player data.
  static _2_Data* _Data();

  /// Builds the record from the store: the saved one, or a new player's. Members load one by one:
  /// one that cannot be read keeps a new player's value, numbers are brought into range, and a
  /// record that needed either is kept aside in the store before the next save replaces it.
  void Load();
  /// Writes the whole record under "GameData" (non-ASCII as \u escapes). While the store cannot
  /// write it, saveNoticeView tells the player so.
  void Save() override;
  /// Shows (true) or hides the interface's notice that progress is not being saved. The game
  /// manager hands in the interface's at start-up (the interface sits a layer up); unset, the
  /// player is told nothing, as without an interface.
  std::function<void(bool failing)> saveNoticeView;
  /// Whether the notice is up.
  bool saveNoticeUp() const { return saveNoticeUp_; }
  /// The record as the JSON text that Save stores.
  static std::string ToJson(const _2_Data& d);

  /// The record's selection when set and not empty, else the component's default.
  static std::string PlayerSelectUnitName();
  static std::string PlayerSelectWeaponName();
  /// Whether the skin is owned; Type is "Unit" or "Weapon" (exact), anything else gives false.
  static bool isGainSkin(const std::string& SkinName, const std::string& Type);

  /// Level of Speed or Strong; 0 for other types.
  static int AttrbuteLevel(AttributeType type);
  /// Price of the next Speed or Strong level: 60 × level + 200; 240 for other types.
  static int AttributeNeedPay(AttributeType type);
  /// Raises Speed or Strong by one, up to kMaxAttributeLevel (no save of its own).
  static void UpperAttribute(AttributeType type);
  /// What a level gives in play, as a factor: Speed multiplies the rider's walking speed by
  /// 1 + 1.5 % per level above 1, Strong the weapon it starts a round with by 1 + 2 % per level
  /// above 1. Level 1 gives exactly 1; other types give 1.
  static float AttributeEffect(AttributeType type, int level);
  /// The effect of the current level.
  static float AttributeEffect(AttributeType type);
  /// The effect's gain per level, in per cent.
  static float AttributeStepPercent(AttributeType type);
  /// Seconds that Time level Level adds: 4 × 0.9^(Level−1) cut to hundredths, at least 0.01.
  static float GetTimeIncrement(int Level);
  /// The round length in seconds for a Time level, at most 100.
  static float AttributeTime(int level);
  /// The round length for the current Time level.
  static float AttributeTime();
  /// Price of the next Time level for a level, and for the current one.
  static int AttributeTimeNeedPay(int level);
  static int AttributeTimeNeedPay();

  void OnCreated() override;
  void OnDestroyed() override;
  void Reflect(Reflector& r) override;

 private:
  void ShowSaveNotice(bool failing, const std::string& why);
  bool saveNoticeUp_ = false;
};

}  // namespace morvane
