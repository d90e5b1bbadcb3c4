/*
 * Drives one unit from the positions the base class reads. OnFrame runs the base version first,
 * then turns a secondary press into Attack and a primary release into StopMove. OnAfterFrame
 * steers with the drag left by that frame. Without a unit these steps are skipped.
 */
#include "units/_2_PlayerController.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "units/_2_UnitController.h"

namespace morvane {

_2_PlayerController* _2_PlayerController::Instance = nullptr;

MORVANE_REGISTER_COMPONENT(_2_PlayerController);

void _2_PlayerController::OnCreated() {
  PlayerControllerBase::OnCreated();
  Instance = this;
}

void _2_PlayerController::OnDestroyed() {
  PlayerControllerBase::OnDestroyed();
  if (Instance == this) Instance = nullptr;
}

void _2_PlayerController::OnFirstFrame() {
  PlayerControllerBase::OnFirstFrame();
  // One hit point, on foot, with no heading and no defence.
  if (Unit) Unit->Init(1, false, Vec3::Zero(), 0, 0);
}

void _2_PlayerController::OnFrame() {
  PlayerControllerBase::OnFrame();
  if (!Unit) return;
  const Input& in = scene().input();
  if (in.GetPointerDown(Input::kSecondary)) Unit->Attack();
  if (in.GetPointerUp(Input::kPrimary)) Unit->StopMove();
}

void _2_PlayerController::OnAfterFrame() {
  if (!canControll || !Unit) return;
  const Vec3 drag = KeepTouchPosition - StartTouchPosition;
  // The drag goes in unscaled because Move normalizes it: a longer drag does not walk faster, and
  // speed 0 selects RealSpeed.
  if (drag.Magnitude() > 0.1f) Unit->Move(drag, 0, false);
}

void _2_PlayerController::Reflect(Reflector& r) {
  PlayerControllerBase::Reflect(r);
  r.Field("Unit", Unit);
}

}  // namespace morvane
