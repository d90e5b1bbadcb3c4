#include "engine/core/FrameStages.h"

#include <cstddef>

#include "engine/core/StageTimes.h"

namespace morvane {

// The systems the frame calls. Only their names are needed here; DelayedActionSystem is the hub's
// (framework/), which the engine names without depending on it.
class AnimationSystem;
class DelayedActionSystem;
class PhysicsWorld;
class RenderSystem;
class UiSystem;

namespace {

constexpr SystemKey kScene = nullptr;  // the scene's own work

// One frame, top to bottom.
constexpr FrameRow kFrame[] = {
    {FrameStage::Clock, kScene},
    {FrameStage::Input, kScene},
    {FrameStage::HostMessages, kScene},
    {FrameStage::FirstFrames, kScene},
    {FrameStage::FixedSteps, kScene},  // kFixedStep below, once per 0.02 s owed
    {FrameStage::PointerRouting, SystemKeyOf<UiSystem>()},
    {FrameStage::FrameHooks, kScene},
    {FrameStage::DelayedActions, SystemKeyOf<DelayedActionSystem>()},
    {FrameStage::Animators, SystemKeyOf<AnimationSystem>()},
    {FrameStage::Effects, SystemKeyOf<RenderSystem>()},  // after the animators: trails see the final pose
    {FrameStage::AfterFrameHooks, kScene},
    {FrameStage::FinalLayout, SystemKeyOf<UiSystem>()},  // before Render: it draws the final layout
    {FrameStage::Render, SystemKeyOf<RenderSystem>()},
    {FrameStage::Destruction, kScene},
};

// One fixed step.
constexpr FrameRow kFixedStep[] = {
    {FrameStage::PhysicsStepHooks, kScene},
    {FrameStage::PushTransforms, SystemKeyOf<PhysicsWorld>()},
    {FrameStage::PhysicsStep, SystemKeyOf<PhysicsWorld>()},
    {FrameStage::PullTransforms, SystemKeyOf<PhysicsWorld>()},
    {FrameStage::ContactEvents, SystemKeyOf<PhysicsWorld>()},
};

// Every stage has exactly one row, so none is forgotten and none runs twice.
constexpr bool EveryStageOnce() {
  constexpr size_t kStages = static_cast<size_t>(FrameStage::Destruction) + 1;
  int seen[kStages] = {};
  for (const FrameRow& r : kFrame) ++seen[static_cast<size_t>(r.stage)];
  for (const FrameRow& r : kFixedStep) ++seen[static_cast<size_t>(r.stage)];
  for (int n : seen)
    if (n != 1) return false;
  return true;
}
static_assert(EveryStageOnce(), "a frame stage is missing from the table or listed twice");

}  // namespace

std::span<const FrameRow> FrameRows() {
  return kFrame;
}

std::span<const FrameRow> FixedStepRows() {
  return kFixedStep;
}

const char* FrameStageName(FrameStage s) {
  switch (s) {
    case FrameStage::Clock:
      return "Clock";
    case FrameStage::Input:
      return "Input";
    case FrameStage::HostMessages:
      return "HostMessages";
    case FrameStage::FirstFrames:
      return "FirstFrames";
    case FrameStage::FixedSteps:
      return "FixedSteps";
    case FrameStage::PhysicsStepHooks:
      return "PhysicsStepHooks";
    case FrameStage::PushTransforms:
      return "PushTransforms";
    case FrameStage::PhysicsStep:
      return "PhysicsStep";
    case FrameStage::PullTransforms:
      return "PullTransforms";
    case FrameStage::ContactEvents:
      return "ContactEvents";
    case FrameStage::PointerRouting:
      return "PointerRouting";
    case FrameStage::FrameHooks:
      return "FrameHooks";
    case FrameStage::DelayedActions:
      return "DelayedActions";
    case FrameStage::Animators:
      return "Animators";
    case FrameStage::Effects:
      return "Effects";
    case FrameStage::AfterFrameHooks:
      return "AfterFrameHooks";
    case FrameStage::FinalLayout:
      return "FinalLayout";
    case FrameStage::Render:
      return "Render";
    case FrameStage::Destruction:
      return "Destruction";
  }
  return "?";
}

}  // namespace morvane
