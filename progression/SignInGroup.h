// The daily sign-in schedule: weeks of seven rewards.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Reflect.h"

namespace morvane {

struct SignInReward {
  enum class RewardType : int32_t { Money = 0, UnitSkin = 1, WeaponSkin = 2 };
  RewardType rewardType = RewardType::Money;
  int32_t Money = 1000;
  int32_t GoodsID = 0;  ///< position of the skin in the shop list of its type
  void Reflect(Reflector& r) {
    r.Field("rewardType", rewardType);
    r.Field("Money", Money);
    r.Field("GoodsID", GoodsID);
  }
};
MORVANE_ENUM_NAMES(SignInReward::RewardType, "Money", "UnitSkin", "WeaponSkin")

/// One week of the schedule.
struct SignInGroup {
  std::vector<SignInReward> signInRewards = std::vector<SignInReward>(7);
  void Reflect(Reflector& r) { r.Field("signInRewards", signInRewards); }
};

}  // namespace morvane
