// Systems created while the frame runs through the systems (a physics event's handler asking for one).
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/Scene.h"

namespace morvane {
namespace {

template <int N>
struct Late : SceneSystem {
  explicit Late(Scene&) {}
  int steps = 0;
  void RunStage(FrameStage, float) override { ++steps; }
};

struct Spawner : SceneSystem {
  explicit Spawner(Scene& s) : scene(s) {}
  Scene& scene;
  void RunStage(FrameStage, float) override {
    // Enough new systems that the list of them has to move in memory.
    scene.System<Late<0>>(), scene.System<Late<1>>(), scene.System<Late<2>>(), scene.System<Late<3>>();
    scene.System<Late<4>>(), scene.System<Late<5>>(), scene.System<Late<6>>(), scene.System<Late<7>>();
    scene.System<Late<8>>(), scene.System<Late<9>>(), scene.System<Late<10>>(), scene.System<Late<11>>();
  }
};

// The spawner first, then every system it makes, all in the physics step.
template <int... N>
void JoinTheFixedStep(Scene& scene, std::integer_sequence<int, N...>) {
  scene.JoinStage<Spawner>(FrameStage::PhysicsStep);
  (scene.JoinStage<Late<N>>(FrameStage::PhysicsStep), ...);
}

TEST(SceneSystems, SystemsMadeDuringAFixedStepTakePartInThatStep) {
  Scene scene;
  JoinTheFixedStep(scene, std::make_integer_sequence<int, 12>());
  scene.System<Spawner>();
  scene.Frame(0.02f);  // one fixed step
  ASSERT_NE(scene.FindSystem<Late<11>>(), nullptr);
  EXPECT_EQ(scene.FindSystem<Late<0>>()->steps, 1);
  EXPECT_EQ(scene.FindSystem<Late<11>>()->steps, 1);
  scene.Frame(0.02f);
  EXPECT_EQ(scene.FindSystem<Late<11>>()->steps, 2);
}

}  // namespace
}  // namespace morvane
