/*
 * Eases the camera toward a rest point set off from its target and runs timed shakes about that
 * point. RestPoint feeds the snap in SetPos, the easing in OnAfterFrame and the goals drawn for a
 * shake. While isShake is set, the routine started by Shake owns the position and OnAfterFrame
 * stands aside.
 */
#include "world/_2_CameraController.h"

#include <memory>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "framework/Public.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(_2_CameraController);

Vec3 _2_CameraController::EffectiveOffset() const {
  return realTargetOffset.Magnitude() != 0 ? realTargetOffset : TargetOffset;
}

Vec3 _2_CameraController::RestPoint() const {
  Node* target = Target.Get();
  if (!target) return node()->position();
  return target->position() + EffectiveOffset() * SizeMultiple;
}

Vec3 _2_CameraController::JitteredRestPoint() {
  Random& rnd = scene().random();
  float x = rnd.Range(-0.05f, 0.05f);
  float y = rnd.Range(-0.05f, 0.05f);
  float z = rnd.Range(-0.05f, 0.05f);
  return RestPoint() + Vec3{x, y, z};
}

void _2_CameraController::SetPos() {
  if (Target) node()->SetPosition(RestPoint());
}

void _2_CameraController::Shake(float time) {
  isShake = true;
  shakeTargetPoint = JitteredRestPoint();
  // The routine may outlive the camera, so it holds a Ref and ends once that is empty.
  Ref<_2_CameraController> self = this;
  auto remaining = std::make_shared<float>(time);
  Public::StartIE("ShakeCamera", [self, remaining](float dt) {
    _2_CameraController* cam = self.Get();
    if (!cam) return false;
    // Tested before the subtraction: a shake of 0.05 at 0.02 per frame moves on three frames and
    // ends on the fourth call.
    if (*remaining <= 0) {
      cam->isShake = false;
      return false;
    }
    *remaining -= dt;
    // Without a target there is no rest point to jitter about: the camera stands still.
    if (!cam->Target) return true;
    Node* n = cam->node();
    // Halves the gap each frame: from 0.05 away it is 0.00625 after three steps, under 0.01, so a
    // new goal is drawn.
    n->SetPosition(Vec3::LerpUnclamped(n->position(), cam->shakeTargetPoint, 0.5f));
    if (Vec3::Distance(n->position(), cam->shakeTargetPoint) < 0.01f)
      cam->shakeTargetPoint = cam->JitteredRestPoint();
    return true;
  });
}

void _2_CameraController::OnAfterFrame() {
  if (!Target || isShake) return;
  Node* n = node();
  // A gap of 10 shrinks to 8.5, then 7.225; the frame time plays no part, so the pace follows the
  // frame rate.
  n->SetPosition(Vec3::LerpUnclamped(n->position(), RestPoint(), 0.15f));
}

void _2_CameraController::Reflect(Reflector& r) {
  CameraControllerBase::Reflect(r);
  r.Field("realTargetOffset", realTargetOffset);
  r.Field("shakeTargetPoint", shakeTargetPoint);
  r.Field("isShake", isShake);
}

}  // namespace morvane
