// The frame in one table: every stage of a frame, in order, and who runs it.
//
// Scene::Frame walks the rows of FrameStages.cpp top to bottom; the rows of one fixed step repeat
// once per fixed step owed. A system does not pick its place: the table names its type at the stages
// it runs in, and the scene calls its RunStage there (a system the scene has not made yet is skipped).
#pragma once

#include <cstdint>
#include <span>

namespace morvane {

/// The stages of a frame. The enumerators follow the frame's order; the table is what runs them.
enum class FrameStage : uint8_t {
  Clock,             ///< the frame's time, scaled and clamped
  Input,             ///< this frame's touches, pointer and keys
  HostMessages,      ///< messages the host posted since the last frame
  FirstFrames,       ///< pending OnFirstFrame hooks
  FixedSteps,        ///< the fixed-step rows, once per fixed step owed
  PhysicsStepHooks,  ///< OnPhysicsStep hooks
  PushTransforms,    ///< nodes and colliders that changed go to the physics world
  PhysicsStep,       ///< the physics world steps once
  PullTransforms,    ///< dynamic bodies write their pose back to their nodes
  ContactEvents,     ///< the step's hit and overlap events
  PointerRouting,    ///< canvases fitted, layouts redone, the pointer routed
  FrameHooks,        ///< OnFrame hooks
  DelayedActions,    ///< the hub's delayed actions
  Animators,         ///< animators advance
  Effects,           ///< particles and trails advance
  AfterFrameHooks,   ///< OnAfterFrame hooks
  FinalLayout,       ///< layouts redone so that drawing shows this frame's changes
  Render,            ///< the frame goes to the render backend
  Destruction,       ///< deferred destruction (the last stage)
};

/// Names a system type; only its declaration is needed, so the table can name systems of any layer.
using SystemKey = const void*;

namespace frame_internal {
template <class S>
struct KeyTag {
  static inline char tag = 0;  // writable, so that no linker folds two tags into one
};
}  // namespace frame_internal

/// The key of system type S.
template <class S>
constexpr SystemKey SystemKeyOf() {
  return &frame_internal::KeyTag<S>::tag;
}

/// One row of the frame: a stage, and the system type that runs it (null: the scene's own work).
struct FrameRow {
  FrameStage stage;
  SystemKey system = nullptr;
};

/// The rows of a frame, in order; the FixedSteps row stands for FixedStepRows(), repeated.
std::span<const FrameRow> FrameRows();
/// The rows of one fixed step, in order.
std::span<const FrameRow> FixedStepRows();

/// A module's per-scene state; the frame table decides at which stages it runs.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  /// Its work at a stage the table (or Scene::JoinStage) lists it for. dt is the fixed step's
  /// time in the fixed-step rows and the frame's scaled time elsewhere.
  virtual void RunStage(FrameStage stage, float dt) {
    (void)stage;
    (void)dt;
  }
};

}  // namespace morvane
