#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/mesh/Primitives.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene_data/SceneLoader.h"

namespace morvane {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

struct RenderFixture : ::testing::Test {
  Scene scene;
  Camera* cam = nullptr;
  MaterialRef red = std::make_shared<Material>("Unlit");
  void SetUp() override {
    scene.screen().width = 64;
    scene.screen().height = 64;
    Node* n = scene.CreateNode("Main Camera");
    n->SetTag("MainCamera");
    n->SetPosition({0, 0, -10});
    cam = n->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 1, 1};
    red->SetColor({1, 0, 0, 1});
  }
  MeshRenderer* Cube(const char* name, Vec3 pos, int layer = 0) {
    Node* n = scene.CreateNode(name);
    n->SetPosition(pos);
    n->SetLayer(layer);
    n->AddComponent<MeshFilter>()->mesh = Primitives::Cube();
    auto* r = n->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(red);
    return r;
  }
  RenderSystem& sys() { return scene.System<RenderSystem>(); }
};

TEST_F(RenderFixture, CamerasDrawOnlyTheLayersOfTheirMaskAndWhatIsInView) {
  Cube("Default", {0, 0, 0}, 0);
  Cube("Layer3", {1, 0, 0}, 3);
  Cube("Behind", {0, 0, -20}, 0);
  scene.Frame(1 / 60.0f);
  EXPECT_EQ(sys().stats().cameras, 1);
  EXPECT_EQ(sys().stats().drawCalls, 2);
  EXPECT_EQ(sys().stats().triangles, 24u);

  cam->cullingMask = ~(1u << 3);
  scene.Frame(1 / 60.0f);
  EXPECT_EQ(sys().stats().drawCalls, 1);

  CameraView v;
  sys().BuildView(*cam, 0, 0, v);
  ASSERT_EQ(v.items.size(), 1u);
  EXPECT_EQ(v.items[0].material, red.get());
  EXPECT_NEAR(v.items[0].depth, 10, 1e-4f);
}

TEST_F(RenderFixture, DisabledOrInactiveRenderersAndCamerasDrawNothing) {
  MeshRenderer* r = Cube("A", {0, 0, 0});
  r->SetEnabled(false);
  scene.Frame(1 / 60.0f);
  EXPECT_EQ(sys().stats().drawCalls, 0);
  r->SetEnabled(true);
  cam->node()->SetActive(false);
  scene.Frame(1 / 60.0f);
  EXPECT_EQ(sys().stats().cameras, 0);
}

// The list keeps the order renderers were last enabled in, through disabling, re-enabling,
// destruction, and a new renderer taking a dead one's object slot; none is listed twice.
TEST_F(RenderFixture, TheRendererListKeepsEnableOrderThroughRemovalsAndReuse) {
  auto names = [this] {
    std::string s;
    for (Renderer* r : sys().Renderers()) s += r->node()->name();
    return s;
  };
  MeshRenderer* a = Cube("A", {0, 0, 0});
  MeshRenderer* b = Cube("B", {0, 0, 0});
  Cube("C", {0, 0, 0});
  EXPECT_EQ(names(), "ABC");
  b->SetEnabled(false);
  EXPECT_EQ(names(), "AC");
  b->SetEnabled(true);
  b->SetEnabled(true);
  EXPECT_EQ(names(), "ACB");
  scene.Frame(1 / 60.0f);  // compacts the list
  a->node()->SetActive(false);
  a->node()->SetActive(true);
  EXPECT_EQ(names(), "CBA");
  scene.Destroy(b->node());
  scene.Frame(1 / 60.0f);
  for (int i = 0; i < 4; ++i) Cube("D", {0, 0, 0});  // some take freed slots
  EXPECT_EQ(names(), "CADDDD");
  a->SetEnabled(false);
  scene.Frame(1 / 60.0f);
  EXPECT_EQ(names(), "CDDDD");
  EXPECT_EQ(sys().stats().drawCalls, 5);
}

TEST_F(RenderFixture, TransparentDrawsComeAfterOpaqueOnesFarthestFirst) {
  auto glass = std::make_shared<Material>("Transparent");
  Cube("Near glass", {0, 0, -5})->SetSharedMaterial(glass);
  Cube("Far glass", {0, 0, 5})->SetSharedMaterial(glass);
  Cube("Solid", {0, 0, 0});
  CameraView v;
  sys().BuildView(*cam, 0, 0, v);
  ASSERT_EQ(v.items.size(), 3u);
  EXPECT_EQ(v.items[0].material, red.get());
  EXPECT_GT(v.items[1].depth, v.items[2].depth);
}

// Draws that the order does not tell apart keep the order they were collected in (the renderer
// list's), mixed with draws of other materials and meshes, opaque and transparent alike.
TEST_F(RenderFixture, DrawsOfEqualRankKeepTheirCollectionOrder) {
  auto glass = std::make_shared<Material>("Transparent");
  auto blue = std::make_shared<Material>("Unlit");
  const MaterialRef mats[] = {red, glass, blue};
  const MeshRef sphere = Primitives::Sphere();
  for (int i = 0; i < 24; ++i) {
    MeshRenderer* r = Cube("X", {static_cast<float>(i) * 0.1f, 0, i % 3 == 1 ? 0.0f : 1.0f});
    r->SetSharedMaterial(mats[i % 3]);
    if (i % 4 == 0) r->node()->GetComponent<MeshFilter>()->mesh = sphere;
  }
  CameraView v;
  sys().BuildView(*cam, 0, 0, v);
  ASSERT_EQ(v.items.size(), 24u);
  const std::vector<Renderer*> list = sys().Renderers();
  auto rank = [&](const DrawItem& d) {
    for (size_t i = 0; i < list.size(); ++i)
      if (std::abs(list[i]->node()->position().x - d.model.at(0, 3)) < 1e-4f) return static_cast<int>(i);
    return -1;
  };
  for (size_t i = 1; i < v.items.size(); ++i) {
    const DrawItem& a = v.items[i - 1];
    const DrawItem& b = v.items[i];
    const bool tie = a.queue == b.queue && a.material == b.material &&
                     (a.queue >= kQueueFirstTransparent ? a.depth == b.depth : a.mesh == b.mesh);
    if (tie) {
      EXPECT_LT(rank(a), rank(b)) << i;
    }
  }
}

namespace {
// Draws one cube at whatever depth and sorting order it is given, so that the order sees exact
// values (both zeros, NaN, infinities) rather than ones made from positions.
class DepthProbe : public Renderer {
  MORVANE_COMPONENT(DepthProbe)
 public:
  float depth = 0;
  MeshRef mesh = Primitives::Cube();
  Bounds bounds() const override { return {node()->position(), {0.5f, 0.5f, 0.5f}}; }
  void Collect(RenderCollector& out) const override {
    out.SetDepth(depth);
    out.AddMesh(*mesh, node()->localToWorld(), sharedMaterials, sortingOrder);
  }
};
}  // namespace

// Transparent draws go by sorting order, then farthest first; draws the depth does not tell
// apart (both zeros, NaN counted as zero) keep their collection order.
TEST_F(RenderFixture, TransparentDrawsSortByOrderThenDepthWithTiesInCollectionOrder) {
  auto glass = std::make_shared<Material>("Transparent");
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float depth;
    int order;
  };
  // In collection order; the expected draw order by index below.
  const Case cases[] = {{0.0f, 0},         {-0.0f, 0},
                        {nan, 0},          {2.5f, 0},
                        {-3.0f, 0},        {0.0f, -1},
                        {5.0f, 1},         {inf, 0},
                        {-inf, 0},         {-0.0f, 0},
                        {1e-30f, 0},       {-1e-30f, 0},
                        {2.5f, 0},         {7.0f, -2147483647 - 1},
                        {3.0f, 2147483647}};
  const int expected[] = {13, 5, 7, 3, 12, 10, 0, 1, 2, 9, 11, 4, 8, 6, 14};
  for (size_t i = 0; i < std::size(cases); ++i) {
    Node* n = scene.CreateNode("Probe");
    n->SetPosition({0, 0, 0});
    auto* p = n->AddComponent<DepthProbe>();
    p->depth = cases[i].depth;
    p->sortingOrder = cases[i].order;
    p->SetSharedMaterial(glass);
    p->mesh->name = std::to_string(i);
  }
  CameraView v;
  sys().BuildView(*cam, 0, 0, v);
  ASSERT_EQ(v.items.size(), std::size(cases));
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(v.items[i].mesh->name, std::to_string(expected[i])) << i;
}

// A mesh renderer's world box follows every change it depends on, asked before and after each:
// its own node and a parent moving, turning or scaling, the filter taking another mesh, and the
// mesh itself being edited.
TEST_F(RenderFixture, MeshBoundsFollowTheNodeItsParentsAndTheMesh) {
  Node* parent = scene.CreateNode("Parent");
  MeshRenderer* r = Cube("Box", {0, 0, 0});
  r->node()->SetParent(parent, false);
  ExpectNear(r->bounds().center, {0, 0, 0});
  parent->SetPosition({1, 2, 3});
  ExpectNear(r->bounds().center, {1, 2, 3});
  r->node()->SetLocalPosition({1, 0, 0});
  ExpectNear(r->bounds().center, {2, 2, 3});
  parent->SetLocalScale({2, 2, 2});
  ExpectNear(r->bounds().center, {3, 2, 3});
  ExpectNear(r->bounds().extents, {1, 1, 1});
  parent->SetRotation(Quat::Euler(0, 90, 0));
  ExpectNear(r->bounds().center, {1, 2, 1});
  MeshRef big = Primitives::Cube();
  for (Vec3& v : big->vertices) v = v * 3.0f;
  big->RecalculateBounds();
  r->node()->GetComponent<MeshFilter>()->mesh = big;
  ExpectNear(r->bounds().extents, {3, 3, 3});
  for (Vec3& v : big->vertices) v = v + Vec3{0, 1, 0};  // edited in place
  big->RecalculateBounds();
  ExpectNear(r->bounds().center, {1, 4, 1});
}

// The mesh a renderer draws is that of the first filter on its node that is not going, through
// a second filter, the first being destroyed (before and after the frame's end), the last going,
// and copies of the node, which draw their own filters' meshes.
TEST_F(RenderFixture, AMeshRendererDrawsItsNodesFirstLiveFilter) {
  MeshRenderer* r = Cube("Box", {0, 0, 0});
  Node* n = r->node();
  auto* first = n->GetComponent<MeshFilter>();
  const Mesh* cube = first->mesh.get();
  EXPECT_EQ(r->mesh(), cube);
  auto* second = n->AddComponent<MeshFilter>();
  second->mesh = Primitives::Sphere();
  EXPECT_EQ(r->mesh(), cube);
  Node* copy = scene.Instantiate(n);
  auto* copied = copy->GetComponent<MeshRenderer>();
  copy->GetComponent<MeshFilter>()->mesh = Primitives::Cube();
  EXPECT_EQ(copied->mesh(), copy->GetComponent<MeshFilter>()->mesh.get());
  EXPECT_EQ(r->mesh(), cube);
  scene.Destroy(first);
  EXPECT_EQ(r->mesh(), second->mesh.get());
  scene.FlushDestroyed();
  EXPECT_EQ(r->mesh(), second->mesh.get());
  CameraView v;
  sys().BuildView(*cam, 0, 0, v);
  int drawn = 0;
  for (const DrawItem& d : v.items) drawn += d.mesh == second->mesh.get();
  EXPECT_EQ(drawn, 1);
  scene.Destroy(second);
  EXPECT_EQ(r->mesh(), nullptr);
  EXPECT_EQ(r->bounds().extents, Vec3{});
  second = n->AddComponent<MeshFilter>();
  second->mesh = Primitives::Sphere();
  EXPECT_EQ(r->mesh(), second->mesh.get());
}

TEST_F(RenderFixture, MeshAndSpriteBoundsAreInWorldSpace) {
  MeshRenderer* r = Cube("Box", {2, 1, 0});
  r->node()->SetLocalScale({2, 1, 4});
  Bounds b = r->bounds();
  ExpectNear(b.center, {2, 1, 0});
  ExpectNear(b.extents, {1, 0.5f, 2});

  // A 200x100 pixel sprite at 100 pixels per unit, pivot at its bottom centre, laid flat.
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = Texture::Solid(200, 100, Rgba::White());
  sprite->pivot = {0.5f, 0};
  Node* s = scene.CreateNode("Slash");
  s->SetPosition({1, 0, 1});
  s->SetLocalScale({1, 3, 1});
  s->SetRotation(Quat::Euler(90, 0, 0));
  auto* sr = s->AddComponent<SpriteRenderer>();
  sr->sprite = sprite;
  Bounds sb = sr->bounds();
  // Up (local y, 1 unit scaled by 3) turns onto +Z when pitched 90 degrees.
  ExpectNear(sb.center, {1, 0, 2.5f});
  ExpectNear(sb.extents, {1, 0, 1.5f});
  sr->flipY = true;
  ExpectNear(sr->bounds().center, {1, 0, -0.5f});
}

TEST_F(RenderFixture, SkinnedVerticesFollowTheirBones) {
  Node* root = scene.CreateNode("Rider");
  Node* body = scene.CreateNode("Body", root);
  Node* arm = scene.CreateNode("Arm", root);
  arm->SetLocalPosition({1, 0, 0});
  MeshRef mesh = Primitives::Combine(
      {{Primitives::Cube(), Mat4::Identity(), 0, std::nullopt, 0},
       {Primitives::Cube(), Mat4::TRS({1, 0, 0}, Quat::Identity(), Vec3::One()), 0, std::nullopt, 1}});
  auto* smr = root->AddComponent<SkinnedMeshRenderer>();
  smr->sharedMesh = mesh;
  smr->bones = {body, arm};
  smr->SetSharedMaterial(red);
  smr->CaptureBindPose();
  ExpectNear(smr->bounds().max(), {1.5f, 0.5f, 0.5f});
  arm->SetLocalPosition({1, 2, 0});  // the arm's cube goes up with its bone
  Bounds b = smr->bounds();
  ExpectNear(b.max(), {1.5f, 2.5f, 0.5f});
  ExpectNear(b.min(), {-0.5f, -0.5f, -0.5f});
  CameraView v;
  sys().BuildView(*cam, 0, 0, v);
  ASSERT_EQ(v.items.size(), 1u);
  EXPECT_EQ(v.items[0].boneCount, 2u);
  EXPECT_EQ(v.bones.size(), 2u);
}

TEST_F(RenderFixture, TheSkyMaterialComesFromRenderSettingsAndACameraSkyboxOverridesIt) {
  SceneLoader loader(scene);
  auto sky = std::make_shared<Material>("Sky");
  sky->name = "TestSky";
  AssetLibrary::Get().Add(sky);
  loader.AddSceneJson(R"({"nodes": [{"name": "Settings", "components": [
      {"type": "RenderSettings", "skybox": "TestSky", "ambientLight": [0.2, 0.2, 0.2, 1]}]}]})",
                      "test");
  ASSERT_TRUE(loader.Finish()) << (loader.errors().empty() ? "" : loader.errors()[0]);
  EXPECT_EQ(sys().skyMaterial, sky);
  sys().skyMaterial->SetFloat("_Blend", 0.7f);
  EXPECT_EQ(sky->GetFloat("_Blend"), 0.7f);
  CameraView v;
  sys().BuildView(*cam, 0, 0, v);
  EXPECT_EQ(v.sky, sky.get());
  auto own = std::make_shared<Material>("Sky");
  cam->node()->AddComponent<Skybox>()->material = own;
  sys().BuildView(*cam, 0, 0, v);
  EXPECT_EQ(v.sky, own.get());
}

TEST_F(RenderFixture, CaptureDrawsTheSceneWithTheSoftwareRasteriser) {
  Cube("Cube", {0, 0, 0});
  TextureRef shot = sys().CaptureScreenshot({cam}, 64, 48);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 64);
  EXPECT_EQ(shot->height, 48);
  EXPECT_EQ(shot->GetPixel(32, 24), Rgba(1, 0, 0, 1));  // the cube in the middle
  EXPECT_EQ(shot->GetPixel(1, 1), Rgba(0, 0, 1, 1));    // the background in the corner
  // The cube spans about 2 * atan(0.5 / 9.5) of a 60 degree view: roughly a tenth of the height.
  int redRows = 0;
  for (int y = 0; y < 48; ++y) redRows += shot->GetPixel(32, y) == Rgba(1, 0, 0, 1);
  EXPECT_NEAR(redRows, 48 * (0.5f / 9.5f) / std::tan(30 * kDeg2Rad), 2.0f);
}

TEST_F(RenderFixture, CaptureHonoursDepthLightingAndTheOverlay) {
  auto lit = std::make_shared<Material>("Standard");
  lit->SetColor({1, 1, 1, 1});
  Cube("Near", {0, 0, -2})->SetSharedMaterial(lit);
  Cube("Far", {0, 0, 3});  // hidden behind the near cube
  sys().ambientLight = {0.25f, 0.25f, 0.25f, 1};
  Node* sun = scene.CreateNode("Sun");
  sun->SetForward({0, 0, 1});  // shines along +Z, onto the face looking at the camera
  sun->AddComponent<Light>()->intensity = 0.5f;
  int id = sys().AddOverlay([](UiDrawList& ui, int, int) {
    ui.AddQuad({0, 0, 8, 8}, {0, 0, 1, 1}, {0, 1, 0, 1}, nullptr);
  });
  TextureRef shot = sys().CaptureScreen();
  ASSERT_TRUE(shot);
  Rgba c = shot->GetPixel(32, 32);
  EXPECT_NEAR(c.r, 0.75f, 0.01f);  // ambient 0.25 + sun 0.5, not red from the far cube
  EXPECT_NEAR(c.g, 0.75f, 0.01f);
  EXPECT_EQ(shot->GetPixel(3, 3), Rgba(0, 1, 0, 1));
  sys().RemoveOverlay(id);
  EXPECT_EQ(sys().CaptureScreen()->GetPixel(3, 3), Rgba(0, 0, 1, 1));
}

TEST_F(RenderFixture, ScreenCapturesLeaveOutCamerasThatDrawIntoTextures) {
  Node* g = scene.CreateNode("Goods_Camera");
  auto* goods = g->AddComponent<Camera>();
  goods->targetTexture = Texture::RenderTarget(32, 32);
  goods->clearFlags = CameraClearFlags::SolidColor;
  goods->backgroundColor = {1, 1, 0, 1};
  goods->depth = 10;
  EXPECT_EQ(sys().CaptureScreen()->GetPixel(10, 10), Rgba(0, 0, 1, 1));
  // Asked for by name, it renders into the capture like any other.
  EXPECT_EQ(sys().CaptureScreenshot({goods}, 16, 16)->GetPixel(8, 8), Rgba(1, 1, 0, 1));
}

}  // namespace
}  // namespace morvane
