// The kinds of unit and the state a rider derives from its links and flags.
#pragma once

#include <cstdint>

#include "engine/core/Reflect.h"

namespace morvane {

/// What a unit is, as far as weapons and rules care.
enum class _2_UnitType : int32_t { Thing = 0, Human = 1, Air = 2 };
MORVANE_ENUM_NAMES(_2_UnitType, "Thing", "Human", "Air")

/// A rider's state, derived from its hit points, mount flag and links.
enum class _2_UnitStateType : int32_t {
  None = 0,
  Normal = 1,
  Defence = 2,
  Ride = 3,
  Climb = 4,
  BeRidden = 5,
  Slave = 6,
  Dead = 7,
};
MORVANE_ENUM_NAMES(_2_UnitStateType, "None", "Normal", "Defence", "Ride", "Climb", "BeRidden", "Slave",
                   "Dead")

}  // namespace morvane
