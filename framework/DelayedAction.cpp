#include "framework/DelayedAction.h"

#include "engine/core/Time.h"

namespace morvane {

const char* ToDoTypeSuffix(ToDoType type) {
  switch (type) {
    case ToDoType::WaitTimeToDo:
      return "WaitTimeToDo";
    case ToDoType::KeepTimeToDO:
      return "KeepTimeToDo";
    case ToDoType::KeepTrueToDo:
      return "KeepTrueToDo";
    default:
      return "";
  }
}

void DelayedActionSystem::Step(const std::shared_ptr<DelayedAction>& a, float dt) {
  // The caller holds a, so the action outlives a step that replaces or stops it.
  bool more = a->step_ ? a->step_(dt) : false;
  if (!more) a->done_ = true;
}

void DelayedActionSystem::Start(const std::shared_ptr<DelayedAction>& action) {
  if (!action || !action->running()) return;
  action->startFrame_ = scene_.time().frameCount();
  Step(action, scene_.time().deltaTime());
  if (action->running()) running_.push_back(action);
}

void DelayedActionSystem::RunStage(FrameStage stage, float) {
  if (stage != FrameStage::DelayedActions) return;
  const float dt = scene_.time().deltaTime();
  const int64_t frame = scene_.time().frameCount();
  // Actions started during this pass are appended past n and wait for the next frame; those
  // started earlier in this frame already had their first step and wait too.
  const size_t n = running_.size();
  for (size_t i = 0; i < n; ++i) {
    std::shared_ptr<DelayedAction> a = running_[i];
    if (!a->running() || a->startFrame_ == frame) continue;
    Step(a, dt);
  }
  std::erase_if(running_, [](const std::shared_ptr<DelayedAction>& a) { return !a->running(); });
}

size_t DelayedActionSystem::runningCount() const {
  size_t c = 0;
  for (auto& a : running_) c += a->running() ? 1 : 0;
  return c;
}

}  // namespace morvane
