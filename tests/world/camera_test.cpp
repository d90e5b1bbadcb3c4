// The trailing camera: rest point, smooth follow, shakes.
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "core/_2_GameManager.h"
#include "engine/core/Scene.h"
#include "framework/Public.h"
#include "world/_2_CameraController.h"

namespace morvane {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.CreateNode("Public")->AddComponent<Public>();
    Frames(1);  // a frame time for the actions started outside frames
    target = scene.CreateNode("Player");
    target->SetPosition({1, 0, 2});
    Node* n = scene.CreateNode("MainCamera");
    engineCamera = n->AddComponent<Camera>();
    cam = n->AddComponent<_2_CameraController>();
    cam->TargetOffset = {0, 10, -8};
    cam->Target = target;
    n->SetRotation(Quat::Euler(45, 0, 0));
  }

  Vec3 pos() const { return cam->node()->position(); }
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) scene.Frame(dt);
  }

  Scene scene;
  Node* target = nullptr;
  Camera* engineCamera = nullptr;
  _2_CameraController* cam = nullptr;
};

// No frame runs here, so the registration must already be done when AddComponent returns; the
// manager is created first so that it is there to register with.
TEST(CameraRegistration, TheCameraBecomesTheManagersMainCamera) {
  Scene scene;
  auto* manager = scene.CreateNode("GameManager")->AddComponent<_2_GameManager>();
  auto* cam = scene.CreateNode("MainCamera")->AddComponent<_2_CameraController>();
  EXPECT_EQ(manager->MainCamera.Get(), cam);
}

TEST_F(CameraTest, RestPointUsesTheEffectiveOffsetTimesTheDistanceFactor) {
  EXPECT_EQ(cam->_theCamera(), engineCamera);
  cam->SetSizeMultiple(1.5f);
  EXPECT_FLOAT_EQ(cam->_SizeMultiple(), 1.5f);
  cam->SetPos();
  // The target stands at (1, 0, 2) and the offset (0, 10, -8) times 1.5 is (0, 15, -12), which
  // gives (1, 15, -10).
  EXPECT_NEAR(Vec3::Distance(pos(), Vec3{1, 15, -10}), 0, 1e-5f);
  cam->SetRealTargetOffset({0, 4, -3});
  cam->SetPos();
  // The new offset replaces TargetOffset while the factor of 1.5 stays: (0, 4, -3) becomes (0, 6,
  // -4.5), so the camera rests at (1, 6, -2.5).
  EXPECT_NEAR(Vec3::Distance(pos(), Vec3{1, 6, -2.5f}), 0, 1e-5f);
}

TEST_F(CameraTest, FollowsAFixedPartOfTheWayEachFrameWithoutTurning) {
  cam->SetPos();
  Quat turn = cam->node()->rotation();
  target->SetPosition(target->position() + Vec3{10, 0, 0});  // rest point 10 away
  Frames(1, 0.05f);
  Vec3 rest = target->position() + Vec3{0, 10, -8};
  // One frame covers 15% of the gap, so 8.5 of the 10 units remain; the next leaves 7.225,
  // although its frame time is fifty times shorter.
  EXPECT_NEAR(Vec3::Distance(pos(), rest), 8.5f, 1e-4f);
  Frames(1, 0.001f);  // no frame-time scaling
  EXPECT_NEAR(Vec3::Distance(pos(), rest), 8.5f * 0.85f, 1e-4f);
  EXPECT_EQ(cam->node()->rotation(), turn);

  cam->Target = nullptr;
  Vec3 still = pos();
  Frames(3);
  EXPECT_EQ(pos(), still);
}

TEST_F(CameraTest, ShakeJittersAboutTheRestPointForItsTime) {
  cam->SetPos();
  Vec3 rest = pos();
  cam->Shake(0.2f);
  EXPECT_TRUE(cam->isShake);
  int frames = 0;
  bool moved = false;
  // The cap of 50 frames ends the loop if the shake never does, and the frame count below then
  // fails the test.
  while (cam->isShake && frames < 50) {
    Frames(1);
    ++frames;
    moved |= pos() != rest;
    EXPECT_LT(Vec3::Distance(pos(), rest), 0.1f);
    EXPECT_LT(Vec3::Distance(cam->shakeTargetPoint, rest), 0.09f);
  }
  EXPECT_TRUE(moved);
  EXPECT_GE(frames, 9);  // 0.2 s at 0.02 s a frame, give or take the rounding of the sum
  EXPECT_LE(frames, 11);
  // Following is back: the camera draws in toward the rest point again.
  target->SetPosition(target->position() + Vec3{0, 0, 1});
  // The shake may leave the camera slightly off its old rest point, so the gap is measured rather
  // than taken as exactly 1.
  float before = Vec3::Distance(pos(), cam->RestPoint());
  Frames(1);
  EXPECT_NEAR(Vec3::Distance(pos(), cam->RestPoint()), before * 0.85f, 1e-3f);
}

TEST_F(CameraTest, ANewShakeRestartsTheCount) {
  cam->SetPos();
  cam->Shake(0.2f);
  Frames(6);  // 0.12 s
  cam->Shake(0.2f);
  Frames(7);  // 0.26 s after the first shake, 0.14 s after the second
  // If the first shake's count still ran, it would have ended at 0.2 s and the flag would be down
  // by now.
  EXPECT_TRUE(cam->isShake);
  Frames(5);
  // Twelve frames after the second shake make 0.24 s, past its 0.2 s.
  EXPECT_FALSE(cam->isShake);
}

}  // namespace
}  // namespace morvane
