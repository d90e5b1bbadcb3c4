// The kinds of skin on sale and of shop tab, apart from the records, so that a header can name
// them without the shop's definitions.
#pragma once

#include <cstdint>

namespace morvane {

enum class GoodsKind : int32_t { Default = 0, Award = 1, SignIn = 2, AdsAward = 3 };
enum class SkinKind : int32_t { None = 0, UnitSkin = 1, WeaponSkin = 2 };

}  // namespace morvane
