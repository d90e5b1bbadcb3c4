// Turns the player's touches into moves of the player's unit.
#pragma once

#include "units/PlayerControllerBase.h"

namespace morvane {

class _2_UnitController;

/// The shipped game's player controller; the rest of the game reaches the player's unit through it.
class _2_PlayerController : public PlayerControllerBase {
  MORVANE_COMPONENT(_2_PlayerController)
 public:
  /// The scene's player controller, set when it is created.
  static _2_PlayerController* Instance;

  /// The player's unit.
  Ref<_2_UnitController> Unit;

  void OnCreated() override;
  void OnDestroyed() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  /// Steering: the frame's drag is the walking direction.
  void OnAfterFrame() override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
