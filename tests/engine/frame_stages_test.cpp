// The frame table: systems run where the table (or a join) puts them, whenever they were made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FrameStages.h"
#include "engine/core/Scene.h"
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

}  // namespace
}  // namespace morvane
