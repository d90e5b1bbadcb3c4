// A soft dark disc on the ground under its parent, whatever height the parent is at: a rider on a
// mount, rolling or dropping back into the round keeps its shadow where the ground is. Far cheaper
// to draw than a shadow map, which on a phone's budget is the point.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace morvane {

class GroundShadow : public Component {
  MORVANE_COMPONENT(GroundShadow)
 public:
  /// World height of the disc: just above the ground, under the ground circles.
  float Height = 0.003f;

  void OnAfterFrame() override { Follow(); }
  /// Puts the disc under its parent now.
  void Follow();
  void Reflect(Reflector& r) override { r.Field("Height", Height); }
};

}  // namespace morvane
