// Advances the scene's animators once per frame.
#pragma once

#include <vector>

#include "engine/core/FrameStages.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace morvane {

class Animator;

/// Runs every enabled animator on an active node at the frame's Animators stage, with the frame's
/// scaled time, in the order the animators were first enabled.
class AnimationSystem : public SceneSystem {
 public:
  explicit AnimationSystem(Scene& scene) : scene_(scene) {}
  /// Lists an animator (each one once; it lists itself when first enabled).
  void Add(Animator* a);
  void RunStage(FrameStage stage, float dt) override;
  /// Advances every animator by dt.
  void Animate(float dt);
  /// Animators listed and not destroyed.
  size_t animatorCount() const;
  Scene& scene() { return scene_; }

 private:
  Scene& scene_;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace morvane
