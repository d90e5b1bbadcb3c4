// The press effect of a menu button.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace morvane {

/// Scales its node toward a size when pressed or released.
class ButtonContrroller : public Component {
  MORVANE_COMPONENT(ButtonContrroller)
 public:
  /// Cleared while the button is unavailable: presses then do nothing.
  bool isActive = true;

  /// Blends the node's scale from where it is to (Size, Size, Size) over 0.15 s.
  void ButtonSize(float Size);
  void Reflect(Reflector& r) override { r.Field("isActive", isActive); }
};

}  // namespace morvane
