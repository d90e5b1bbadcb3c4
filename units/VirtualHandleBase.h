// The on-screen stick: a ring under the finger and a knob that follows the drag.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace morvane {

class RectTransform;
class PlayerControllerBase;

/// Shows the touch reader's stick; one instance on the stick's interface node.
class VirtualHandleBase : public Component {
  MORVANE_COMPONENT(VirtualHandleBase)
 public:
  /// The scene's stick display, set when it is created.
  static VirtualHandleBase* Instance;

  /// The stick's ring.
  Ref<RectTransform> HandleBase;
  /// The knob, a child of the ring.
  Ref<RectTransform> Handle;
  /// The touch reader whose positions are shown.
  Ref<PlayerControllerBase> Player;

  void OnCreated() override;
  void OnDestroyed() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
