/*
 * Checks that the size multiple set on the camera controller scales both of the camera's clip
 * planes, and that a multiple under 1 leaves them at their configured values.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "world/_2_CameraController.h"

namespace morvane {
namespace {

TEST(CameraClip, ThePlanesGrowWithTheDistanceFactorAndComeBack) {
  Scene scene;
  Node* n = scene.CreateNode("Cam");
  auto* cam = n->AddComponent<Camera>();
  cam->nearClipPlane = 0.3f;
  cam->farClipPlane = 1000.0f;
  auto* ctl = n->AddComponent<_2_CameraController>();
  // Both planes scale by 20 from the values set before the controller was added: 1000 becomes
  // 20000 and 0.3 becomes 6.
  ctl->SetSizeMultiple(20);
  EXPECT_FLOAT_EQ(ctl->_SizeMultiple(), 20);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 20000.0f);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 6.0f);
  ctl->SetSizeMultiple(0.5f);  // never closer in than the configured planes
  EXPECT_FLOAT_EQ(cam->farClipPlane, 1000.0f);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.3f);
}

}  // namespace
}  // namespace morvane
