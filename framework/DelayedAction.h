// Delayed actions: step functions run once when started and then once per frame, after every
// OnFrame hook and before the OnAfterFrame hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FrameStages.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"

namespace morvane {

/// Kinds of delayed action; each kind's suffix is appended to a caller's name to form its key.
enum class ToDoType { None = 0, WaitTimeToDo = 1, KeepTimeToDO = 2, KeepTrueToDo = 3 };
MORVANE_ENUM_NAMES(ToDoType, "None", "WaitTimeToDo", "KeepTimeToDO", "KeepTrueToDo")

/// "WaitTimeToDo", "KeepTimeToDo", "KeepTrueToDo", or empty for None and any other value.
const char* ToDoTypeSuffix(ToDoType type);

/// One step of a delayed action, given the frame time in seconds; true to run again next frame.
using ActionStep = std::function<bool(float deltaTime)>;

/// A started step function. Stopping it means no further steps (so no end function either).
class DelayedAction {
 public:
  explicit DelayedAction(ActionStep step) : step_(std::move(step)) {}
  /// Started and neither finished nor stopped.
  bool running() const { return !done_; }
  /// No further steps.
  void Stop() { done_ = true; }

 private:
  friend class DelayedActionSystem;
  ActionStep step_;
  bool done_ = false;
  int64_t startFrame_ = 0;
};

/// Runs the scene's delayed actions. Each action gets its first step inside the starting call and
/// one step in every later frame; every step of one frame sees the same frame time.
class DelayedActionSystem : public SceneSystem {
 public:
  explicit DelayedActionSystem(Scene& scene) : scene_(scene) {}
  /// Runs the first step now and keeps the action for the coming frames unless it finished.
  void Start(const std::shared_ptr<DelayedAction>& action);
  /// At the DelayedActions stage: one step of every running action started before this frame.
  void RunStage(FrameStage stage, float dt) override;
  /// Actions waiting for a later frame.
  size_t runningCount() const;

 private:
  void Step(const std::shared_ptr<DelayedAction>& a, float dt);
  Scene& scene_;
  std::vector<std::shared_ptr<DelayedAction>> running_;
};

}  // namespace morvane
