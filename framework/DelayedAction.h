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
#include "framework/HandlerList.h"

namespace morvane {

/// Kinds of delayed action; each kind's suffix is appended to a caller's name to form its key.
enum class ToDoType { None = 0, WaitTimeToDo = 1, KeepTimeToDO = 2, KeepTrueToDo = 3 };
MORVANE_ENUM_NAMES(ToDoType, "None", "WaitTimeToDo", "KeepTimeToDO", "KeepTrueToDo")

/// "WaitTimeToDo", "KeepTimeToDo", "KeepTrueToDo", or empty for None and any other value.
const char* ToDoTypeSuffix(ToDoType type);

/// One step of a delayed action, given the frame time in seconds; true to run again next frame.
using ActionStep = std::function<bool(float deltaTime)>;

/// A started step function. Stopping it means no further steps (so no end function either).
/// The hub's three kinds (wait, keep for a time, keep while true) are held as their callbacks
/// rather than wrapped in a step function, so that starting one wraps nothing.
class DelayedAction {
 public:
  DelayedAction() = default;
  explicit DelayedAction(ActionStep step) : step_(std::move(step)) {}
  /// Started and neither finished nor stopped.
  bool running() const { return !done_; }
  /// No further steps.
  void Stop() { done_ = true; }

  /// After time seconds of frame time, function once (at the first step when time <= 0).
  void SetWait(float time, VoidEvent function);
  /// floatEvent(remaining) at every step for time seconds, then endFunction a step later.
  void SetKeepTime(float time, FloatEvent floatEvent, VoidEvent endFunction);
  /// boolEvent at every step while it returns true, then endFunction.
  void SetKeepTrue(BoolEvent boolEvent, VoidEvent endFunction);

 private:
  friend class DelayedActionSystem;
  enum class Kind : uint8_t { Step, Wait, KeepTime, KeepTrue };
  /// One step; false when the action has finished.
  bool Advance(float dt);
  /// As made by the default constructor: nothing held, not done.
  void Clear();

  Kind kind_ = Kind::Step;
  ActionStep step_;
  float time_ = 0;
  VoidEvent function_;  // the wait's function, or the end function
  FloatEvent floatEvent_;
  BoolEvent boolEvent_;
  bool done_ = false;
  int64_t startFrame_ = 0;
};

/// Runs the scene's delayed actions. Each action gets its first step inside the starting call and
/// one step in every later frame; every step of one frame sees the same frame time.
class DelayedActionSystem : public SceneSystem {
 public:
  explicit DelayedActionSystem(Scene& scene) : scene_(scene) {}
  /// A fresh action to fill in and start: one that finished and that nobody else held is reused.
  std::shared_ptr<DelayedAction> Make();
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
  std::vector<std::shared_ptr<DelayedAction>> spare_;  // finished, cleared, held by nobody else
};

}  // namespace morvane
