/*
 * Updates the listed animators at one frame stage and compacts the list in the same pass, keeping
 * their order.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"

namespace morvane {

void AnimationSystem::Add(Animator* a) {
  if (a) animators_.push_back(Ref<Animator>(a));
}

void AnimationSystem::RunStage(FrameStage stage, float dt) {
  if (stage == FrameStage::Animators) Animate(dt);
}

void AnimationSystem::Animate(float dt) {
  size_t keep = 0;
  for (size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i].Get();
    if (!a) continue;  // destroyed: dropped from the list
    // Disabled animators keep their place too, because an animator adds itself only once and would
    // not come back.
    animators_[keep++] = animators_[i];
    if (a->isActiveAndEnabled()) a->Update(dt);
  }
  animators_.resize(keep);
}

size_t AnimationSystem::animatorCount() const {
  size_t n = 0;
  for (const auto& a : animators_) n += a ? 1 : 0;
  return n;
}

}  // namespace morvane
