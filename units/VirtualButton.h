// An interface control that runs a list of callbacks configured in the scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflect.h"

namespace morvane {

/// Runs OnClick when its interface input fires.
class VirtualButton : public Component {
  MORVANE_COMPONENT(VirtualButton)
 public:
  /// The callbacks, in order.
  ActionEvent OnClick;

  /// Invokes every callback of OnClick in order.
  void _OnClick();
  void Reflect(Reflector& r) override { r.Field("OnClick", OnClick); }
};

}  // namespace morvane
