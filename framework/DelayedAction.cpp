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

void DelayedAction::SetWait(float time, VoidEvent function) {
  kind_ = Kind::Wait;
  time_ = time;
  function_ = std::move(function);
}

void DelayedAction::SetKeepTime(float time, FloatEvent floatEvent, VoidEvent endFunction) {
  kind_ = Kind::KeepTime;
  time_ = time;
  floatEvent_ = std::move(floatEvent);
  function_ = std::move(endFunction);
}

void DelayedAction::SetKeepTrue(BoolEvent boolEvent, VoidEvent endFunction) {
  kind_ = Kind::KeepTrue;
  boolEvent_ = std::move(boolEvent);
  function_ = std::move(endFunction);
}

bool DelayedAction::Advance(float dt) {
  switch (kind_) {
    case Kind::Step:
      return step_ ? step_(dt) : false;
    case Kind::Wait:
      if (time_ <= 0) {
        if (function_) function_();
        return false;
      }
      time_ -= dt;
      return true;
    case Kind::KeepTime:
      if (time_ <= 0) {
        if (function_) function_();
        return false;
      }
      time_ -= dt;
      if (floatEvent_) floatEvent_(time_);
      return true;
    case Kind::KeepTrue:
      if (boolEvent_ && boolEvent_()) return true;
      if (function_) function_();
      return false;
  }
  return false;
}

void DelayedAction::Clear() {
  kind_ = Kind::Step;
  step_ = nullptr;
  time_ = 0;
  function_ = nullptr;
  floatEvent_ = nullptr;
  boolEvent_ = nullptr;
  done_ = false;
  startFrame_ = 0;
}

void DelayedActionSystem::Step(const std::shared_ptr<DelayedAction>& a, float dt) {
  // The caller holds a, so the action outlives a step that replaces or stops it.
  if (!a->Advance(dt)) a->done_ = true;
}

std::shared_ptr<DelayedAction> DelayedActionSystem::Make() {
  if (spare_.empty()) return std::make_shared<DelayedAction>();
  std::shared_ptr<DelayedAction> a = std::move(spare_.back());
  spare_.pop_back();
  return a;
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
  // Finished actions leave the list; one that nobody else holds (no key, no caller) lets go of
  // its callbacks here, as it would have when destroyed, and waits to be reused.
  size_t w = 0;
  for (size_t i = 0; i < running_.size(); ++i) {
    std::shared_ptr<DelayedAction>& a = running_[i];
    if (a->running()) {
      if (w != i) running_[w] = std::move(a);
      ++w;
    } else if (a.use_count() == 1) {
      std::shared_ptr<DelayedAction> done = std::move(a);
      done->Clear();
      spare_.push_back(std::move(done));
    } else {
      a.reset();
    }
  }
  running_.resize(w);
}

size_t DelayedActionSystem::runningCount() const {
  size_t c = 0;
  for (auto& a : running_) c += a->running() ? 1 : 0;
  return c;
}

}  // namespace morvane
