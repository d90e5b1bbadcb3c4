/*
 * Checks camera conversions between world, viewport and screen space, then how a scene finds its
 * cameras. The fixture gives each conversion test a fresh 540x960 scene with a moved and rotated
 * camera, so a mistake in either transform shows up. Expected points are built from the node's own
 * axes, and z carries the distance along the view direction. The lookup tests build their own
 * scenes and change tags, enabled flags and active nodes step by step, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

namespace morvane {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

struct CameraFixture : ::testing::Test {
  Scene scene;
  Camera* cam = nullptr;
  void SetUp() override {
    scene.screen().width = 540;
    scene.screen().height = 960;
    Node* n = scene.CreateNode("Cam");
    n->SetPosition({3, 8, -10});
    n->SetRotation(Quat::Euler(35, 20, 0));
    cam = n->AddComponent<Camera>();
  }
};

TEST_F(CameraFixture, APointStraightAheadIsAtTheViewportCentreAtItsDistance) {
  Vec3 ahead = cam->node()->position() + cam->node()->forward() * 12.5f;
  ExpectNear(cam->WorldToViewportPoint(ahead), {0.5f, 0.5f, 12.5f}, 1e-4f, "viewport");
  ExpectNear(cam->WorldToScreenPoint(ahead), {270, 480, 12.5f}, 1e-2f, "screen");
}

TEST_F(CameraFixture, TheTopEdgeOfTheFieldOfViewIsViewportOne) {
  cam->fieldOfView = 60;
  Node* n = cam->node();
  float d = 10;
  Vec3 top = n->position() + n->forward() * d + n->up() * (d * std::tan(30 * kDeg2Rad));
  // The field of view is vertical, so the horizontal half extent is scaled by the aspect: 10 *
  // tan(30°) is about 5.77 up, and times 540/960 about 3.25 to the right.
  Vec3 right =
      n->position() + n->forward() * d + n->right() * (d * std::tan(30 * kDeg2Rad) * 540.0f / 960.0f);
  ExpectNear(cam->WorldToViewportPoint(top), {0.5f, 1.0f, d}, 1e-4f, "top");
  ExpectNear(cam->WorldToViewportPoint(right), {1.0f, 0.5f, d}, 1e-4f, "right");
  ExpectNear(cam->WorldToScreenPoint(top), {270, 960, d}, 0.05f, "top in pixels");
}

TEST_F(CameraFixture, PointsBehindTheCameraHaveNegativeDepthAndComeOutMirrored) {
  Node* n = cam->node();
  Vec3 behindRight = n->position() - n->forward() * 5 + n->right() * 1;
  Vec3 v = cam->WorldToViewportPoint(behindRight);
  EXPECT_NEAR(v.z, -5, 1e-4f);
  // Dividing the sideways offset of 1 by the depth of -5 flips its sign.
  EXPECT_LT(v.x, 0.5f);  // right of the axis, behind: lands left of centre
}

TEST_F(CameraFixture, ConversionsRoundTripInPerspectiveOrthographicAndSubRects) {
  struct Setup {
    const char* name;
    bool ortho;
    RectF rect;
    int targetW, targetH;
  };
  const Setup setups[] = {
      {"perspective, full screen", false, {0, 0, 1, 1}, 0, 0},
      {"orthographic", true, {0, 0, 1, 1}, 0, 0},
      {"perspective, right half", false, {0.5f, 0, 0.5f, 1}, 0, 0},
      {"render texture 512x256", false, {0, 0, 1, 1}, 512, 256},
  };
  const Vec3 worldPoints[] = {{0, 0, 0}, {4, 1, 6}, {-7, 3, 20}, {3, 8, 30}};
  for (auto& s : setups) {
    SCOPED_TRACE(s.name);
    cam->orthographic = s.ortho;
    cam->orthographicSize = 7;
    cam->rect = s.rect;
    // A width of 0 selects no target texture, so those setups use the 540x960 screen.
    cam->targetTexture = s.targetW ? Texture::RenderTarget(s.targetW, s.targetH) : nullptr;
    for (Vec3 w : worldPoints) {
      Vec3 vp = cam->WorldToViewportPoint(w);
      // The inverse needs the z from the forward conversion, since x and y alone only fix a line
      // through the scene.
      ExpectNear(cam->ViewportToWorldPoint(vp), w, 1e-3f, "viewport -> world");
      Vec3 sp = cam->WorldToScreenPoint(w);
      ExpectNear(cam->ScreenToWorldPoint(sp), w, 1e-3f, "screen -> world");
      ExpectNear(cam->ScreenToViewportPoint(cam->ViewportToScreenPoint(vp)), vp, 1e-4f,
                 "viewport <-> screen");
    }
  }
  // The last setup is still in force after the loop, so the size comes from the render texture and
  // not from the screen.
  EXPECT_EQ(cam->pixelWidth(), 512);
  EXPECT_EQ(cam->pixelHeight(), 256);
}

TEST_F(CameraFixture, ASubRectMapsViewportCornersToItsPixels) {
  cam->rect = {0.25f, 0.5f, 0.5f, 0.5f};
  // The rect starts at 0.25 * 540 = 135 and 0.5 * 960 = 480, and spans 270 by 480 pixels, which
  // puts the upper right at (405, 960).
  ExpectNear(cam->ViewportToScreenPoint({0, 0, 1}), {135, 480, 1}, 1e-3f, "lower left");
  ExpectNear(cam->ViewportToScreenPoint({1, 1, 1}), {405, 960, 1}, 1e-3f, "upper right");
  EXPECT_NEAR(cam->aspect(), 270.0f / 480.0f, 1e-5f);
}

TEST_F(CameraFixture, TheGlMatricesAgreeWithTheViewportConversion) {
  Vec3 w{2, 3, 9};
  Vec3 vp = cam->WorldToViewportPoint(w);
  Vec3 ndc = (cam->projectionMatrix() * cam->worldToCameraMatrix()).MultiplyPoint(w);
  // Normalized device coordinates run from -1 to 1, so halving and adding 0.5 brings them to the
  // viewport's 0 to 1.
  EXPECT_NEAR(ndc.x * 0.5f + 0.5f, vp.x, 1e-4f);
  EXPECT_NEAR(ndc.y * 0.5f + 0.5f, vp.y, 1e-4f);
}

TEST(CameraLookup, MainIsTheFirstEnabledMainCameraAndAllCamerasGoInDepthOrder) {
  Scene scene;
  EXPECT_EQ(Camera::main(scene), nullptr);
  Node* a = scene.CreateNode("A");
  auto* ca = a->AddComponent<Camera>();
  ca->depth = 5;
  Node* b = scene.CreateNode("B");
  b->SetTag("MainCamera");
  auto* cb = b->AddComponent<Camera>();
  cb->depth = -1;
  Node* c = scene.CreateNode("C");
  c->SetTag("MainCamera");
  auto* cc = c->AddComponent<Camera>();
  cc->depth = 2;
  // Both cb and cc carry the tag; ca has the highest depth but no tag, so it can't be main.
  EXPECT_EQ(Camera::main(scene), cb);
  EXPECT_EQ(Camera::allCameras(scene), (std::vector<Camera*>{cb, cc, ca}));
  cb->SetEnabled(false);
  EXPECT_EQ(Camera::main(scene), cc);
  b->SetActive(false);
  cb->SetEnabled(true);
  // Enabling cb again isn't enough while its node b is inactive, so cc stays main and only cc and
  // ca are listed.
  EXPECT_EQ(Camera::main(scene), cc);
  EXPECT_EQ(Camera::allCameras(scene).size(), 2u);
  scene.Destroy(c);
  // The lookup is checked after a frame has followed Destroy. By then c is gone, b is inactive and
  // a is untagged, which leaves no main camera.
  scene.Frame(1 / 60.0f);
  EXPECT_EQ(Camera::main(scene), nullptr);
}

TEST(CameraLookup, ATargetSizeMakesARenderTextureAtCreation) {
  Scene scene;
  Node* n = scene.CreateNode("Goods_Camera");
  // The node stays inactive while the target size is set, so the size is already known when
  // activation brings the camera up.
  n->SetActive(false);
  auto* c = n->AddComponent<Camera>();
  c->targetTextureWidth = 400;
  c->targetTextureHeight = 200;
  n->SetActive(true);
  ASSERT_TRUE(c->targetTexture);
  EXPECT_TRUE(c->targetTexture->isRenderTarget);
  EXPECT_EQ(c->pixelWidth(), 400);
  // A point one unit straight ahead lands in the middle of the 400x200 texture at depth 1.
  EXPECT_EQ(c->WorldToScreenPoint(n->position() + n->forward()), Vec3(200, 100, 1));
}

}  // namespace
}  // namespace morvane
