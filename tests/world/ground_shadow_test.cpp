// A rider's ground shadow stays flat on the ground under it, wherever the rider is carried.
#include "world/GroundShadow.h"

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace morvane {
namespace {

TEST(GroundShadow, StaysFlatOnTheGroundUnderItsRiderAtAnyHeightAndTurn) {
  Scene scene;
  Node* rider = scene.CreateNode("Rider");
  Node* disc = scene.CreateNode("GroundShadow", rider);
  auto* shadow = disc->AddComponent<GroundShadow>();
  const struct {
    Vec3 at;
    float yaw, pitch;
  } cases[] = {{{0, 0, 0}, 0, 0}, {{3, 2.5f, -4}, 90, 0}, {{-1, 12, 7}, 200, 30}};
  for (const auto& c : cases) {
    rider->SetPosition(c.at);
    rider->SetRotation(Quat::Euler(c.pitch, c.yaw, 0));
    scene.Frame(1.0f / 60);
    const Vec3 p = disc->position();
    EXPECT_NEAR(p.x, c.at.x, 1e-4f);
    EXPECT_NEAR(p.y, shadow->Height, 1e-4f);
    EXPECT_NEAR(p.z, c.at.z, 1e-4f);
    // The sprite's face (its -z) looks straight up whatever the rider does.
    const Vec3 face = disc->forward() * -1.0f;
    EXPECT_NEAR(face.y, 1.0f, 1e-4f) << c.yaw << " " << c.pitch;
  }
}

}  // namespace
}  // namespace morvane
