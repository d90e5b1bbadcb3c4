/*
 * Offers a controller to the BecomeMainCamera hook at creation and again on its first frame, and
 * scales the engine camera's clip planes from remembered base values.
 */
#include "world/CameraControllerBase.h"

#include <algorithm>

#include "engine/render/Camera.h"

namespace morvane {

std::function<void(CameraControllerBase*, bool)> CameraControllerBase::BecomeMainCamera;

Camera* CameraControllerBase::_theCamera() {
  if (!theCamera) theCamera = node()->GetComponent<Camera>();
  return theCamera.Get();
}

void CameraControllerBase::OnCreated() {
  if (BecomeMainCamera) BecomeMainCamera(this, true);
}

void CameraControllerBase::OnFirstFrame() {
  // Components are created in scene order, so the manager may not have existed at OnCreated.
  if (BecomeMainCamera) BecomeMainCamera(this, false);
}

void CameraControllerBase::Reflect(Reflector& r) {
  r.Field("theCamera", theCamera);
  r.Field("Target", Target);
  r.Field("TargetOffset", TargetOffset);
  r.Field("Speed", Speed);
  r.Field("SizeMultiple", SizeMultiple);
}

void CameraControllerBase::SetSizeMultiple(float Distance) {
  SizeMultiple = Distance;
  Camera* c = _theCamera();
  if (!c) return;
  // A base far plane of 0 means not yet read. Reading once stops factors compounding: far 100
  // becomes 200 at factor 2, then 300 at factor 3, not 600. Factors below 1 leave the planes at
  // base.
  if (baseFar_ <= 0) {
    baseNear_ = c->nearClipPlane;
    baseFar_ = c->farClipPlane;
  }
  float k = std::max(1.0f, Distance);
  c->nearClipPlane = baseNear_ * k;
  c->farClipPlane = baseFar_ * k;
}

}  // namespace morvane
