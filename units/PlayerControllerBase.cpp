/*
 * Tracks a primary-pointer press as a start point and a current point. OnFrame updates them while
 * canControll is set, and zeroes both on release or while control is off. OnFirstFrame hands this
 * object to the virtual handle if one exists by then.
 */
#include "units/PlayerControllerBase.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "units/VirtualHandleBase.h"

namespace morvane {

PlayerControllerBase* PlayerControllerBase::Instance = nullptr;

MORVANE_REGISTER_COMPONENT(PlayerControllerBase);

void PlayerControllerBase::OnCreated() {
  Instance = this;
}

void PlayerControllerBase::OnDestroyed() {
  // A controller created later may already hold Instance, and its registration must survive.
  if (Instance == this) Instance = nullptr;
}

void PlayerControllerBase::OnFirstFrame() {
  if (VirtualHandleBase::Instance) VirtualHandleBase::Instance->Player = this;
  StartTouchPosition = Vec3::Zero();
  KeepTouchPosition = Vec3::Zero();
}

void PlayerControllerBase::OnFrame() {
  const Input& in = scene().input();
  if (canControll) {
    const Vec3 pos = in.pointerPosition();
    if (in.GetPointerDown(Input::kPrimary)) {
      StartTouchPosition = pos;
      KeepTouchPosition = pos;
    }
    if (in.GetPointer(Input::kPrimary)) KeepTouchPosition = pos;
    // Frames without a release keep both points; the release frame falls through, so the position
    // just stored is zeroed too.
    if (!in.GetPointerUp(Input::kPrimary)) return;
  }
  StartTouchPosition = Vec3::Zero();
  KeepTouchPosition = Vec3::Zero();
}

void PlayerControllerBase::Reflect(Reflector& r) {
  r.Field("canControll", canControll);
  r.Field("StartTouchPosition", StartTouchPosition);
  r.Field("KeepTouchPosition", KeepTouchPosition);
}

}  // namespace morvane
