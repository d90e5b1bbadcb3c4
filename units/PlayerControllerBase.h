// Reads the primary pointer as a floating stick: where the touch began and where it is now.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace morvane {

/// The touch reader; one instance in the scene.
class PlayerControllerBase : public Component {
  MORVANE_COMPONENT(PlayerControllerBase)
 public:
  /// The scene's touch reader, set when it is created.
  static PlayerControllerBase* Instance;

  /// Touches are read; while false both positions are held at zero.
  bool canControll = true;
  /// Screen pixels (origin bottom-left) where the touch began; zero without a touch.
  Vec3 StartTouchPosition;
  /// Screen pixels of the touch now; zero without a touch.
  Vec3 KeepTouchPosition;

  void OnCreated() override;
  void OnDestroyed() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
