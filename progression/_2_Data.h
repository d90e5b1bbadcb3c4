// The saved player record of this game.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "progression/DataBase.h"

namespace morvane {

struct _2_Data : DataBase {
  int32_t Score = 0;
  /// The selected skins (shop goods names); none until chosen.
  std::optional<std::string> SelectUnitName;
  std::optional<std::string> SelectWeaponName;
  /// The owned skins.
  std::vector<std::string> GainUnitSkinName;
  std::vector<std::string> GainWeaponSkinName;
  int32_t AttributeSpeed = 1;
  int32_t AttributeStrong = 1;
  int32_t AttributeTime = 0;
  /// The music and vibration switches as the player last set them; none until set, when the
  /// scene's music and the platform's vibration default apply.
  std::optional<bool> isVoice;
  std::optional<bool> isShake;

  std::unique_ptr<DataBase> Clone() const override { return std::make_unique<_2_Data>(*this); }
};

}  // namespace morvane
