// Advances the scene's animators once per frame.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace morvane {

class Animator;

/// Runs every enabled animator on an active node in the frame's animation step, with the frame's
/// scaled time, in the order the animators were first enabled.
class AnimationSystem : public SceneSystem {
 public:
  explicit AnimationSystem(Scene& scene) : scene_(scene) {}
  /// Lists an animator (each one once; it lists itself when first enabled).
  void Add(Animator* a);
  void Animate(float dt) override;
  /// Animators listed and not destroyed.
  size_t animatorCount() const;
  Scene& scene() { return scene_; }

 private:
  Scene& scene_;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace morvane
