// The round's camera: trails the player's unit from a fixed offset, stands back as the weapon
// grows and jitters briefly when the player lands a blow.
#pragma once

#include "world/CameraControllerBase.h"

namespace morvane {

class _2_CameraController : public CameraControllerBase {
  MORVANE_COMPONENT(_2_CameraController)
 public:
  /// Replaces TargetOffset when its length is not 0.
  Vec3 realTargetOffset;
  /// The point the camera is drawn to while shaking.
  Vec3 shakeTargetPoint;
  /// A shake runs; following waits meanwhile.
  bool isShake = false;

  void SetRealTargetOffset(Vec3 offset) { realTargetOffset = offset; }
  /// realTargetOffset when it is not zero, otherwise TargetOffset.
  Vec3 EffectiveOffset() const;
  /// Target's position + the effective offset x SizeMultiple (the camera's own position without a target).
  Vec3 RestPoint() const;

  void SetPos() override;
  /// Jitters about the rest point for time seconds of frame time; a new shake restarts the count.
  void Shake(float time) override;
  /// Follows the target, a fixed 0.15 of the way per frame.
  void OnAfterFrame() override;
  void Reflect(Reflector& r) override;

 private:
  Vec3 JitteredRestPoint();
};

}  // namespace morvane
