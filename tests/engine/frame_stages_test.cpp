// The frame table: systems run where the table (or a join) puts them, whenever they were made.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/FrameStages.h"
#include "engine/core/Scene.h"
#include "engine/core/StageTimes.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiSystem.h"

namespace morvane {
namespace {

using Log = std::vector<std::string>;

// Asks for the interface's system the first time its node overlaps something.
class AsksForUiOnOverlap : public Component {
  MORVANE_COMPONENT(AsksForUiOnOverlap)
 public:
  void OnOverlapBegin(Collider*) override { scene().System<UiSystem>(); }
};

TEST(FrameStages, ASystemMadeDuringAStageDoesNotMakeTheRunningOneRunAgain) {
  // The interface's system comes before the physics world in the frame; made by a contact event
  // in the middle of a step, it must not step the world a second time.
  Scene scene;
  Node* ball = scene.CreateNode("Ball");
  auto* body = ball->AddComponent<Rigidbody>();
  ball->AddComponent<SphereCollider>();
  ball->AddComponent<AsksForUiOnOverlap>();
  scene.CreateNode("Zone")->AddComponent<BoxCollider>()->SetTrigger(true);
  scene.Frame(Time::kFixedDeltaTime);
  ASSERT_NE(scene.FindSystem<UiSystem>(), nullptr);
  EXPECT_NEAR(body->velocity().y, scene.System<PhysicsWorld>().gravity().y * Time::kFixedDeltaTime, 1e-5f);
}

std::string At(char name, FrameStage stage, float dt) {
  return std::string(1, name) + "@" + std::to_string(static_cast<int>(stage)) + " " + std::to_string(dt);
}

// Writes its name, the stage and the time it was given.
template <char Name>
struct Recorder : SceneSystem {
  explicit Recorder(Scene&) {}
  Log* log = nullptr;
  void RunStage(FrameStage stage, float dt) override { log->push_back(At(Name, stage, dt)); }
};

class FrameProbe : public Component {
  MORVANE_COMPONENT(FrameProbe)
 public:
  Log* log = nullptr;
  void OnFrame() override { log->push_back("OnFrame"); }
};

TEST(FrameStages, JoinedSystemsRunAfterTheStagesOwnWorkInTheOrderTheyJoined) {
  Scene scene;
  Log log;
  scene.JoinStage<Recorder<'A'>>(FrameStage::FrameHooks);
  scene.JoinStage<Recorder<'B'>>(FrameStage::FrameHooks);
  scene.JoinStage<Recorder<'B'>>(FrameStage::PhysicsStep);
  // Made in the other order: making them decides nothing.
  scene.System<Recorder<'B'>>().log = &log;
  scene.System<Recorder<'A'>>().log = &log;
  scene.CreateNode("Probe")->AddComponent<FrameProbe>()->log = &log;
  scene.Frame(0.05f);  // two fixed steps, then the frame's own stages
  const float frame = scene.time().deltaTime();
  EXPECT_EQ(log, (Log{At('B', FrameStage::PhysicsStep, Time::kFixedDeltaTime),
                      At('B', FrameStage::PhysicsStep, Time::kFixedDeltaTime), "OnFrame",
                      At('A', FrameStage::FrameHooks, frame), At('B', FrameStage::FrameHooks, frame)}));
}

TEST(FrameStages, AJoinedSystemTheSceneHasNotMadeIsSkippedUntilItIsMade) {
  Scene scene;
  Log log;
  scene.JoinStage<Recorder<'A'>>(FrameStage::Render);
  scene.Frame(0.02f);
  EXPECT_EQ(scene.FindSystem<Recorder<'A'>>(), nullptr);
  scene.System<Recorder<'A'>>().log = &log;
  scene.Frame(0.02f);
  EXPECT_EQ(log, (Log{At('A', FrameStage::Render, 0.02f)}));
}

// Busy for a given time at the stages it joins.
struct Spinner : SceneSystem {
  explicit Spinner(Scene&) {}
  std::chrono::microseconds busy{0};
  void RunStage(FrameStage, float) override {
    const auto end = std::chrono::steady_clock::now() + busy;
    while (std::chrono::steady_clock::now() < end) {
    }
  }
};

TEST(FrameStages, AttachedStageTimesSumEachStagesTimeAndRuns) {
  Scene scene;
  scene.JoinStage<Spinner>(FrameStage::PhysicsStep);
  scene.JoinStage<Spinner>(FrameStage::Animators);
  scene.System<Spinner>().busy = std::chrono::microseconds(300);
  scene.Frame(0.02f);  // not timed: nothing is attached yet
  StageTimes times;
  scene.SetStageTimes(&times);
  scene.Frame(0.05f);  // two fixed steps
  scene.Frame(0.02f);  // one more
  scene.SetStageTimes(nullptr);
  scene.Frame(0.02f);

  EXPECT_EQ(times[FrameStage::PhysicsStep].runs, 3);
  EXPECT_EQ(times[FrameStage::PushTransforms].runs, 3);
  EXPECT_EQ(times[FrameStage::Animators].runs, 2);
  EXPECT_EQ(times[FrameStage::Render].runs, 2);
  EXPECT_EQ(times[FrameStage::FixedSteps].runs, 0);  // its rows are timed, not the row itself
  EXPECT_GE(times[FrameStage::PhysicsStep].nanoseconds, 3 * 300'000);
  EXPECT_GE(times[FrameStage::Animators].nanoseconds, 2 * 300'000);
  EXPECT_LT(times[FrameStage::Render].nanoseconds, times[FrameStage::Animators].nanoseconds);
  EXPECT_GE(times.TotalNanoseconds(), 5 * 300'000);
  EXPECT_STREQ(FrameStageName(FrameStage::PhysicsStep), "PhysicsStep");
  EXPECT_STREQ(FrameStageName(FrameStage::Destruction), "Destruction");
}

}  // namespace
}  // namespace morvane
