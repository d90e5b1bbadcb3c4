// The base of the game's camera controllers: the engine camera on the same node, the followed
// target, the offset to it and the distance factor the weapon size sets.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Reflect.h"

namespace morvane {

class Camera;

class CameraControllerBase : public Component {
  MORVANE_ABSTRACT_COMPONENT(CameraControllerBase)
 public:
  /// The engine camera on the same node; read through _theCamera().
  Ref<Camera> theCamera;
  /// The node followed; none until the game manager sets it.
  NodeRef Target;
  /// Offset from the target to the camera at distance factor 1.
  Vec3 TargetOffset;
  /// Configured; the shipped camera does not use it.
  float Speed = 0;
  /// The distance factor.
  float SizeMultiple = 1;

  /// The engine camera on this node, fetched on first use and kept.
  Camera* _theCamera();
  float _SizeMultiple() const { return SizeMultiple; }
  /// Sets the distance factor; the engine camera's clip planes grow with it, so that a camera
  /// standing far back still sees the whole field.
  void SetSizeMultiple(float Distance);
  /// Places the camera at its rest point at once (when it has a target).
  virtual void SetPos() {}
  /// Shakes the camera for time seconds.
  virtual void Shake(float time) { (void)time; }

  /// How a camera becomes the game's main camera: the game manager, a layer up, sets it while it
  /// exists. replace: a camera just created takes the place; otherwise it only fills an empty one.
  static std::function<void(CameraControllerBase* camera, bool replace)> BecomeMainCamera;

  /// Registers with the game manager as its main camera.
  void OnCreated() override;
  /// Registers again when the game manager was created after this camera.
  void OnFirstFrame() override;
  void Reflect(Reflector& r) override;

 private:
  float baseNear_ = 0, baseFar_ = 0;  // the clip planes at factor 1, taken from the camera on first use
};

}  // namespace morvane
