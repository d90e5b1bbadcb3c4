// The upgradable attributes.
#pragma once

#include "engine/core/Reflect.h"

namespace morvane {

enum class AttributeType { None = 0, Speed = 1, Strong = 2 };
MORVANE_ENUM_NAMES(AttributeType, "None", "Speed", "Strong")

}  // namespace morvane
