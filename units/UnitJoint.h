// A named body part of a unit (a joint collider the weapons and the rules look up).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "units/UnitBase.h"

namespace morvane {

/// Marks a body part of a unit's tree; the unit fills in Unit when it rebinds its body.
class UnitJoint : public Component {
  MORVANE_COMPONENT(UnitJoint)
 public:
  /// The joint's name ("Body", "Head", "Neck", "Waist", "WeaponTop", ...).
  std::string Name;
  /// The unit that owns this body part.
  Ref<UnitBase> Unit;

  void Reflect(Reflector& r) override {
    r.Field("Name", Name);
    r.Field("Unit", Unit);
  }
};

}  // namespace morvane
