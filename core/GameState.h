// The global game state.
#pragma once

#include <cstdint>

#include "engine/core/Reflect.h"

namespace morvane {

enum class GameState : int32_t { None = 0, Menu = 1, Gaming = 2, Pause = 3, End = 4 };
MORVANE_ENUM_NAMES(GameState, "None", "Menu", "Gaming", "Pause", "End")

}  // namespace morvane
