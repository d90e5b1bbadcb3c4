// The GL renderer in a real window: what lands on screen, read back from the framebuffer.
#include <stb/stb_image.h>

#include <cstdio>
#include <fstream>

#include "common/TempFolder.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/gl/FontLibrary.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "window_fixture.h"

namespace morvane {
namespace {

const Rgba kBlue{0.1f, 0.2f, 0.6f, 1};
const Rgba kRed{1, 0, 0, 1};
const Rgba kGreen{0, 1, 0, 1};

TEST_F(WindowTest, WindowDrawsRedCubeInTheMiddleOnTheClearColour) {
  AddCamera(kBlue);
  AddMesh(Primitives::Cube(1.5f), Flat(kRed), {0, 0, 0});
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, kW);
  ASSERT_EQ(shot->height, kH);
  EXPECT_TRUE(Near(shot->GetPixel(kW / 2, kH / 2), kRed));
  for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}})
    EXPECT_TRUE(Near(shot->GetPixel(x, y), kBlue)) << x << "," << y;
  const RenderStats& s = scene.System<RenderSystem>().stats();
  EXPECT_EQ(s.cameras, 1);
  EXPECT_EQ(s.drawCalls, 1);
  EXPECT_EQ(s.triangles, 12u);
}

TEST_F(WindowTest, WindowCullingMaskHidesLayersAndCamerasDrawInDepthOrder) {
  Camera* cam = AddCamera(kBlue);
  cam->cullingMask = ~(1u << 8);
  AddMesh(Primitives::Cube(1.0f), Flat(kRed), {-1.2f, 0, 0}, 0, "Seen");
  AddMesh(Primitives::Cube(1.0f), Flat(kGreen), {0, 0, 0}, 8, "Hidden");
  // A second camera drawn later (higher depth) that sees only layer 8 and keeps the picture.
  Camera* over = AddCamera(kBlue, "Overlay");
  over->node()->SetTag("Untagged");
  over->cullingMask = 1u << 8;
  over->depth = 1;
  over->clearFlags = CameraClearFlags::Depth;
  over->rect = {0.5f, 0.5f, 0.5f, 0.5f};  // only the upper-right quarter of the screen
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  const float unitPx = kH / 2 / (5 * std::tan(30 * kDeg2Rad));
  EXPECT_TRUE(Near(shot->GetPixel(kW / 2 - static_cast<int>(1.2f * unitPx), kH / 2), kRed));
  EXPECT_TRUE(Near(shot->GetPixel(kW / 2, kH / 2 - 10), kBlue)) << "layer 8 is culled by the main camera";
  // The overlay camera draws the green cube in the middle of its quarter, over the main picture.
  EXPECT_TRUE(Near(shot->GetPixel(kW * 3 / 4, kH * 3 / 4), kGreen));
  EXPECT_TRUE(Near(shot->GetPixel(kW / 4, kH * 3 / 4), kBlue));
}

TEST_F(WindowTest, WindowRenderTextureShowsThroughRawImage) {
  AddCamera(kBlue);
  // A camera that sees only layer 9 draws a green cube into a texture...
  Node* rtNode = scene.CreateNode("RtCamera");
  rtNode->SetPosition({0, 50, -5});
  auto* rtCam = rtNode->AddComponent<Camera>();
  rtCam->clearFlags = CameraClearFlags::SolidColor;
  rtCam->backgroundColor = {1, 1, 0, 1};
  rtCam->cullingMask = 1u << 9;
  rtCam->targetTexture = Texture::RenderTarget(64, 64);
  rtCam->depth = -1;
  AddMesh(Primitives::Cube(1.0f), Flat(kGreen), {0, 50, 0}, 9);
  // ...which a raw image shows on screen.
  Node* canvas = AddCanvas();
  Node* img = AddRect(canvas, {10, 10, 60, 60});
  img->AddComponent<RawImage>()->SetTexture(rtCam->targetTexture);
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(Near(shot->GetPixel(40, 40), kGreen)) << "the cube in the texture's middle";
  EXPECT_TRUE(Near(shot->GetPixel(12, 12), {1, 1, 0, 1})) << "the texture camera's clear colour";
  EXPECT_TRUE(Near(shot->GetPixel(kW / 2, kH / 2), kBlue)) << "the main camera does not see layer 9";
}

TEST_F(WindowTest, WindowInterfaceImagesFillsAndTexts) {
  AddCamera(kBlue);
  Node* canvas = AddCanvas();
  AddRect(canvas, {10, 200, 60, 40}, "Panel")->AddComponent<Image>()->SetColor(kGreen);
  // A horizontal fill of 0.5 covers the left half only.
  auto* bar = AddRect(canvas, {10, 150, 100, 20}, "Bar")->AddComponent<Image>();
  bar->SetColor(kRed);
  bar->SetType(ImageType::Filled);
  bar->SetFillMethod(FillMethod::Horizontal);
  bar->SetFillAmount(0.5f);
  auto* text = AddRect(canvas, {10, 20, 160, 60}, "Label")->AddComponent<Text>();
  text->SetText("Hi <color=#00FF00>go</color> 中文");
  text->SetFontSize(28);
  text->SetColor({1, 1, 0, 1});
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(Near(shot->GetPixel(40, 220), kGreen));
  EXPECT_TRUE(Near(shot->GetPixel(30, 160), kRed));
  EXPECT_TRUE(Near(shot->GetPixel(90, 160), kBlue)) << "beyond the fill";
  // Text pixels: yellow and green glyph cores inside the label's rectangle, none outside it.
  int yellow = 0, green = 0, outside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Rgba p = shot->GetPixel(x, y);
      bool inLabel = x >= 10 && x < 170 && y >= 20 && y < 80;
      if (Near(p, {1, 1, 0, 1}, 0.1f)) (inLabel ? yellow : outside)++;
      if (inLabel && Near(p, kGreen, 0.1f)) ++green;
    }
  EXPECT_GT(yellow, 60);
  EXPECT_GT(green, 20);
  EXPECT_EQ(outside, 0);
  // The Chinese characters come from the CJK face: count yellow pixels right of the Latin words.
  ASSERT_TRUE(window.fonts().hasCjk());
  float latin = text->Lines()[0].runX.back();
  int cjk = 0;
  for (int y = 20; y < 80; ++y)
    for (int x = 10 + static_cast<int>(latin) + 10; x < 170; ++x)
      if (Near(shot->GetPixel(x, y), {1, 1, 0, 1}, 0.1f)) ++cjk;
  EXPECT_GT(cjk, 30);
}

TEST_F(WindowTest, WindowInterfaceGroupsDrawsWithoutChangingWhatCoversWhat) {
  AddCamera(kBlue);
  Node* canvas = AddCanvas();
  auto round = AssetLibrary::Get().Find<Sprite>("RoundRect");
  auto circle = AssetLibrary::Get().Find<Sprite>("Circle");
  ASSERT_TRUE(round && circle);
  // Three buttons apart from one another, each an image under its label: one call for the images,
  // one for the labels.
  for (int i = 0; i < 3; ++i) {
    Node* button = AddRect(canvas, {5 + 58.0f * i, 200, 50, 40}, "Button");
    auto* img = button->AddComponent<Image>();
    img->SetSprite(round);
    img->SetColor(kGreen);
    auto* label = AddRect(button, {0, 0, 50, 40}, "Label")->AddComponent<Text>();
    label->SetText("Go");
    label->SetFontSize(24);
    label->SetColor({1, 1, 0, 1});
  }
  ASSERT_TRUE(Shot());
  EXPECT_EQ(scene.System<RenderSystem>().stats().uiBatches, 2);
  // A disc over the first button's label: it may not join the images drawn before the label.
  auto* disc = AddRect(canvas, {10, 205, 30, 30}, "Disc")->AddComponent<Image>();
  disc->SetSprite(circle);
  disc->SetColor(kRed);
  // And a plain panel over the disc, in the labels' texture: drawn last, on top of it.
  AddRect(canvas, {20, 215, 10, 10}, "Panel")->AddComponent<Image>()->SetColor({1, 1, 1, 1});
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(scene.System<RenderSystem>().stats().uiBatches, 4);
  EXPECT_TRUE(Near(shot->GetPixel(25, 220), {1, 1, 1, 1}));    // the panel over the disc
  EXPECT_TRUE(Near(shot->GetPixel(25, 209), kRed, 0.05f));     // the disc over the first button
  EXPECT_TRUE(Near(shot->GetPixel(145, 205), kGreen, 0.05f));  // the third button, under no label
}

TEST_F(WindowTest, WindowInterfaceRowsFilledOutOfOrderShareGroups) {
  AddCamera(kBlue);
  Node* canvas = AddCanvas();
  auto round = AssetLibrary::Get().Find<Sprite>("RoundRect");
  ASSERT_TRUE(round);
  // A ranking whose rows are made out of screen order (the middle row last), each a panel under
  // its label: the labels drawn so far span the middle row's place without touching it.
  for (float y : {40.0f, 200.0f, 120.0f}) {
    Node* row = AddRect(canvas, {10, y, 150, 30}, "Row");
    auto* img = row->AddComponent<Image>();
    img->SetSprite(round);
    img->SetColor(kGreen);
    auto* label = AddRect(row, {0, 0, 150, 30}, "Label")->AddComponent<Text>();
    label->SetText("1 Rider");
    label->SetFontSize(20);
    label->SetColor({1, 1, 0, 1});
  }
  // Far off the screen, a name tag over its badge: they show nowhere and keep nothing apart.
  auto* tag = AddRect(canvas, {-5000, 130, 80, 20}, "Tag")->AddComponent<Text>();
  tag->SetText("Rider");
  tag->SetFontSize(20);
  AddRect(canvas, {-5000, 130, 80, 20}, "Badge")->AddComponent<Image>()->SetSprite(round);
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(scene.System<RenderSystem>().stats().uiBatches, 2);
  // Every row's label is still over its panel: some yellow on each, and the panel around it.
  for (int y0 : {40, 120, 200}) {
    int yellow = 0, green = 0;
    for (int y = y0; y < y0 + 30; ++y)
      for (int x = 10; x < 160; ++x) {
        Rgba c = shot->GetPixel(x, y);
        if (Near(c, {1, 1, 0, 1}, 0.1f)) ++yellow;
        if (Near(c, kGreen, 0.05f)) ++green;
      }
    EXPECT_GT(yellow, 20) << "row at " << y0;
    EXPECT_GT(green, 1000) << "row at " << y0;
  }
}

TEST_F(WindowTest, WindowInterfaceLeavesOutWhatIsWhollyTransparent) {
  AddCamera(kBlue);
  Node* canvas = AddCanvas();
  auto round = AssetLibrary::Get().Find<Sprite>("RoundRect");
  ASSERT_TRUE(round);
  // Two panels with an invisible hit area and an invisible label across both: nothing between the
  // panels shows, so they are one call, and the screen is as if the invisible ones were not there.
  auto* left = AddRect(canvas, {10, 100, 70, 60}, "Left")->AddComponent<Image>();
  left->SetSprite(round);
  left->SetColor(kGreen);
  AddRect(canvas, {0, 90, 180, 80}, "HitArea")->AddComponent<Image>()->SetColor({1, 1, 1, 0});
  auto* label = AddRect(canvas, {0, 90, 180, 80}, "Hidden")->AddComponent<Text>();
  label->SetText("Hidden");
  label->SetFontSize(30);
  label->SetColor({1, 0, 0, 0});
  auto* right = AddRect(canvas, {100, 100, 70, 60}, "Right")->AddComponent<Image>();
  right->SetSprite(round);
  right->SetColor(kGreen);
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(scene.System<RenderSystem>().stats().uiBatches, 1);
  EXPECT_TRUE(Near(shot->GetPixel(45, 130), kGreen, 0.05f));
  EXPECT_TRUE(Near(shot->GetPixel(135, 130), kGreen, 0.05f));
  EXPECT_TRUE(Near(shot->GetPixel(90, 130), kBlue, 0.02f));  // between them, only the clear colour
}

TEST_F(WindowTest, WindowGlyphsAddedInLaterFramesShowAlongsideEarlierOnes) {
  AddCamera(kBlue);
  Node* canvas = AddCanvas();
  auto label = [&](RectF r, const char* text, int size) {
    auto* t = AddRect(canvas, r, "Label")->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetColor({1, 1, 0, 1});
  };
  auto yellowIn = [](const Texture& shot, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < kW; ++x)
        if (Near(shot.GetPixel(x, y), {1, 1, 0, 1}, 0.1f)) ++n;
    return n;
  };
  label({10, 250, 160, 40}, "AB", 28);
  TextureRef first = Shot();
  ASSERT_TRUE(first);
  const int before = yellowIn(*first, 250, 290);
  EXPECT_GT(before, 30);
  // New glyphs land in rows of the atlas page the screen's copy has not had yet, frame after frame.
  label({10, 150, 160, 40}, "WXYZ", 31);
  Shot(1);
  label({10, 50, 160, 40}, "kq", 37);
  TextureRef last = Shot(1);
  ASSERT_TRUE(last);
  EXPECT_EQ(yellowIn(*last, 250, 290), before) << "the first label as it was";
  const int middle = yellowIn(*last, 150, 190), bottom = yellowIn(*last, 50, 90);
  EXPECT_GT(middle, 60);
  EXPECT_GT(bottom, 30);
  // The pages uploaded whole again show exactly the same.
  for (const TextureRef& page : window.fonts().pages()) ++page->version;
  TextureRef whole = Shot(1);
  ASSERT_TRUE(whole);
  EXPECT_EQ(yellowIn(*whole, 150, 190), middle);
  EXPECT_EQ(yellowIn(*whole, 50, 90), bottom);
}

// Rasterises large glyphs until the atlas has the given number of pages.
void FillAtlasTo(FontLibrary& fonts, size_t pages) {
  for (int px = 200; fonts.pages().size() < pages && px < 512; ++px)
    fonts.Glyph('M', px, GlyphStyle::Normal, "");
  ASSERT_EQ(fonts.pages().size(), pages);
}

class WindowGlyphTest : public WindowTest {
 protected:
  // A yellow label, for YellowIn to find.
  void Label(Node* canvas, RectF r, const char* text) {
    auto* t = AddRect(canvas, r, "Label")->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(28);
    t->SetColor({1, 1, 0, 1});
  }
  static int YellowIn(const Texture& shot, RectF r) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
        if (Near(shot.GetPixel(x, y), {1, 1, 0, 1}, 0.1f)) ++n;
    return n;
  }
};

TEST_F(WindowGlyphTest, WindowTextOfTwoAtlasPagesAndPlainQuadsAreOneInterfaceCall) {
  AddCamera(kBlue);
  Node* canvas = AddCanvas();
  const RectF first{10, 250, 160, 40}, second{10, 150, 160, 40};
  Label(canvas, first, "AB");
  ASSERT_TRUE(Shot());
  // Large glyphs fill the first page: the second label's land on the next one.
  FillAtlasTo(window.fonts(), 2);
  Label(canvas, second, "xyz");
  AddRect(canvas, {10, 60, 60, 40}, "Panel")->AddComponent<Image>()->SetColor(kGreen);
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(window.fonts().pages().size(), 2u);
  EXPECT_EQ(scene.System<RenderSystem>().stats().uiBatches, 1);
  EXPECT_GT(YellowIn(*shot, first), 30);
  EXPECT_GT(YellowIn(*shot, second), 30);
  EXPECT_TRUE(Near(shot->GetPixel(40, 80), kGreen));
}

TEST_F(WindowGlyphTest, WindowGlyphPagesGrowAndRestartWithoutLosingText) {
  AddCamera(kBlue);
  Node* canvas = AddCanvas();
  const RectF first{10, 250, 160, 40}, second{10, 150, 160, 40};
  Label(canvas, first, "AB");
  TextureRef one = Shot();
  ASSERT_TRUE(one);
  const int before = YellowIn(*one, first);
  EXPECT_GT(before, 30);
  FillAtlasTo(window.fonts(), 2);
  Label(canvas, second, "xyz");
  TextureRef two = Shot();
  ASSERT_TRUE(two);
  EXPECT_EQ(YellowIn(*two, first), before);
  const int added = YellowIn(*two, second);
  EXPECT_GT(added, 30);
  // A third page: the array is made again with three layers, the first one unchanged since the
  // last frame but copied over all the same.
  FillAtlasTo(window.fonts(), 3);
  TextureRef three = Shot();
  ASSERT_TRUE(three);
  EXPECT_EQ(YellowIn(*three, first), before);
  EXPECT_EQ(YellowIn(*three, second), added);
  // Past the last page the atlas starts afresh between frames, on one page again.
  FillAtlasTo(window.fonts(), FontLibrary::kMaxPages + 1);
  TextureRef restarted = Shot();
  ASSERT_TRUE(restarted);
  EXPECT_EQ(window.fonts().pages().size(), 1u);
  EXPECT_EQ(YellowIn(*restarted, first), before);
  EXPECT_EQ(YellowIn(*restarted, second), added);
  EXPECT_EQ(scene.System<RenderSystem>().stats().uiBatches, 1);
}

TEST_F(WindowTest, WindowSkinnedMeshFollowsItsBones) {
  AddCamera(kBlue);
  // Two unit cubes, one per bone; moving the second bone moves its cube alone.
  MeshRef a = Primitives::Cube(0.8f), b = Primitives::Cube(0.8f);
  auto mesh = std::make_shared<Mesh>();
  for (int part = 0; part < 2; ++part) {
    const Mesh& src = part ? *b : *a;
    uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
    mesh->vertices.insert(mesh->vertices.end(), src.vertices.begin(), src.vertices.end());
    mesh->normals.insert(mesh->normals.end(), src.normals.begin(), src.normals.end());
    mesh->boneIndices.insert(mesh->boneIndices.end(), src.vertices.size(), static_cast<uint16_t>(part));
    if (mesh->submeshes.empty()) mesh->submeshes.emplace_back();
    for (uint32_t i : src.submeshes[0]) mesh->submeshes[0].push_back(base + i);
  }
  mesh->RecalculateBounds();
  Node* root = scene.CreateNode("Rider");
  Node* b0 = scene.CreateNode("B0", root);
  Node* b1 = scene.CreateNode("B1", root);
  auto* smr = root->AddComponent<SkinnedMeshRenderer>();
  smr->sharedMesh = mesh;
  smr->bones = {NodeRef(b0), NodeRef(b1)};
  smr->SetSharedMaterial(Flat(kRed));
  smr->CaptureBindPose();
  b1->SetPosition({0, 1.5f, 0});
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  const float unitPx = kH / 2 / (5 * std::tan(30 * kDeg2Rad));
  EXPECT_TRUE(Near(shot->GetPixel(kW / 2, kH / 2), kRed));
  EXPECT_TRUE(Near(shot->GetPixel(kW / 2, kH / 2 + static_cast<int>(1.5f * unitPx)), kRed)) << "moved bone";
  EXPECT_TRUE(Near(shot->GetPixel(kW / 2, kH / 2 + static_cast<int>(0.75f * unitPx)), kBlue))
      << "gap between";
}

TEST_F(WindowTest, WindowManyPropsBatchIntoFewDrawCalls) {
  Camera* cam = AddCamera(kBlue);
  cam->node()->SetPosition({0, 30, -30});
  cam->node()->SetRotation(Quat::Euler(45, 0, 0));
  MaterialRef mats[3] = {Flat(kRed, "Standard"), Flat(kGreen, "Standard"), Flat({1, 1, 1, 1}, "Standard")};
  MeshRef meshes[3] = {Primitives::Cube(0.6f), Primitives::Sphere(0.4f), Primitives::Cylinder(0.3f, 1.0f)};
  size_t tris = 0;
  for (int i = 0; i < 300; ++i) {
    int k = i % 3;
    AddMesh(meshes[k], mats[(i / 3) % 3],
            {static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20) - 7});
    tris += meshes[k]->triangleCount();
  }
  Shot();
  const RenderStats& s = scene.System<RenderSystem>().stats();
  EXPECT_LE(s.drawCalls, 12);
  EXPECT_EQ(s.triangles, tris);
}

// Transparent draws go back to front, but one may join an earlier draw of its state when nothing
// drawn in between covers it on screen: the picture cannot tell.
TEST_F(WindowTest, WindowTransparentDrawsShareCallsOnlyPastWhatTheyDoNotOverlap) {
  AddCamera(kBlue);
  MaterialRef plain = Flat({1, 0, 0, 0.5f}, "Sprite");
  MaterialRef textured = Flat({0, 1, 0, 0.5f}, "Sprite");
  textured->SetMainTexture(Texture::Solid(2, 2, Rgba::White()));
  MeshRef quad = Primitives::Quad(0.6f, 0.6f);
  // Far to near: plain, textured, plain.
  AddMesh(quad, plain, {-0.9f, 0, 3});
  AddMesh(quad, textured, {0, 0, 2});
  Node* nearest = AddMesh(quad, plain, {0.9f, 0, 1});
  ASSERT_TRUE(Shot());
  EXPECT_EQ(scene.System<RenderSystem>().stats().drawCalls, 2);
  // Over the textured quad the nearest one has to wait for it.
  nearest->SetPosition({0.1f, 0, 1});
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(scene.System<RenderSystem>().stats().drawCalls, 3);
  const Rgba blended{0.5f + 0.25f * kBlue.r, 0.25f + 0.25f * kBlue.g, 0.25f * kBlue.b, 1};
  EXPECT_TRUE(Near(shot->GetPixel(kW / 2, kH / 2), blended, 0.03f));
}

TEST_F(WindowTest, WindowScreenshotFilesAreReadable) {
  AddCamera(kBlue);
  AddMesh(Primitives::Cube(1.5f), Flat(kRed), {0, 0, 0});
  const testing_support::TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string png = folder.File("shot.png"), jpg = folder.File("shot.jpg");
  std::string err;
  ASSERT_TRUE(window.RunScreenshot(3, png, &err)) << err;
  ASSERT_TRUE(window.RunScreenshot(1, jpg, &err)) << err;
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load(0);  // read as stored: top row first
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  // Files run top to bottom: the middle is red, the top-left corner the clear colour.
  const unsigned char* mid = px + (static_cast<size_t>(h / 2) * w + w / 2) * 4;
  EXPECT_GT(mid[0], 240);
  EXPECT_LT(mid[1], 15);
  EXPECT_NEAR(px[2], 0.6f * 255, 3);
  stbi_image_free(px);
  std::ifstream f(jpg, std::ios::binary);
  unsigned char magic[3] = {};
  f.read(reinterpret_cast<char*>(magic), 3);
  EXPECT_EQ(magic[0], 0xFF);
  EXPECT_EQ(magic[1], 0xD8);
  EXPECT_EQ(magic[2], 0xFF);
}

TEST_F(WindowTest, WindowCaptureScreenRendersOffscreenAtAnySize) {
  AddCamera(kBlue);
  AddMesh(Primitives::Cube(1.5f), Flat(kRed), {0, 0, 0});
  window.RunFrame();
  TextureRef t = scene.System<RenderSystem>().CaptureScreen(90, 160);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width, 90);
  EXPECT_TRUE(Near(t->GetPixel(45, 80), kRed));
  EXPECT_TRUE(Near(t->GetPixel(1, 1), kBlue));
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// The shaders as a phone would compile them: a GLES 3.0 context ("#version 300 es").
TEST(WindowGles, WindowDrawsWithAGlesContext) {
  std::string why;
  if (!VirtualDisplay::Ensure(&why)) GTEST_SKIP() << why;
  Scene scene;
  Window window;
  WindowOptions o;
  o.width = 90;
  o.height = 160;
  o.audio = false;
  o.fixedStep = true;
  o.frameCap = 0;
  o.gles = true;
  if (!window.Open(o, &why)) GTEST_SKIP() << "no GLES context here: " << why;
  ASSERT_TRUE(window.isGles());
  window.Attach(scene);
  Node* cam = scene.CreateNode("Camera");
  cam->SetPosition({0, 0, -5});
  auto* c = cam->AddComponent<Camera>();
  c->clearFlags = CameraClearFlags::SolidColor;
  c->backgroundColor = {0, 0, 1, 1};
  Node* cube = scene.CreateNode("Cube");
  cube->AddComponent<MeshFilter>()->mesh = Primitives::Cube(1.5f);
  auto mat = std::make_shared<Material>("Standard");
  mat->SetColor({1, 0, 0, 1});
  cube->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
  window.RunFrame();
  window.CaptureNextFrame();
  window.RunFrame();
  TextureRef shot = window.lastCapture();
  ASSERT_TRUE(shot);
  Rgba mid = shot->GetPixel(45, 80), corner = shot->GetPixel(0, 0);
  EXPECT_GT(mid.r, 0.2f);
  EXPECT_LT(mid.g, 0.05f);
  EXPECT_LT(mid.b, 0.05f);
  EXPECT_GT(corner.b, 0.95f);
  window.Close();
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

TEST_F(WindowTest, WindowSkyBlendsFromDayToSpace) {
  Camera* cam = AddCamera(kRed);
  cam->clearFlags = CameraClearFlags::Skybox;
  cam->node()->SetRotation(Quat::Euler(-30, 0, 0));  // looking up: sky everywhere
  auto sky = std::make_shared<Material>("Sky");
  sky->SetColor({0.3f, 0.6f, 0.95f, 1});
  sky->SetColor("_SpaceColor", {0.02f, 0.02f, 0.1f, 1});
  scene.System<RenderSystem>().skyMaterial = sky;
  TextureRef day = Shot();
  sky->SetFloat("_Blend", 1);
  TextureRef space = Shot();
  ASSERT_TRUE(day && space);
  Rgba d = day->GetPixel(kW / 2, kH - 5), s = space->GetPixel(kW / 2, kH - 5);
  EXPECT_GT(d.b, 0.8f);
  EXPECT_GT(d.b, d.r + 0.3f) << "a blue day sky";
  EXPECT_LT(s.r + s.g + s.b, 0.6f) << "a dark space sky";
  // Stars: a few bright pixels in the space sky, none in the day sky.
  int stars = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (space->GetPixel(x, y).g > 0.5f) ++stars;
  EXPECT_GT(stars, 0);
}

// Geometry fades into the sky behind it: near ground keeps its colour, far ground turns into the
// very sky (fog in heights of the camera above the ground), things drawn without fog show beyond it
// even when they would share a draw with fogged ones, and the ground fades out toward its edge.
TEST_F(WindowTest, WindowGroundFadesIntoTheSkyAndThingsOutInSpaceShowThroughIt) {
  Camera* cam = AddCamera(kRed);
  cam->clearFlags = CameraClearFlags::Skybox;
  cam->farClipPlane = 500;
  cam->node()->SetPosition({0, 10, 0});
  cam->node()->SetRotation(Quat::Euler(50, 0, 0));
  auto sky = std::make_shared<Material>("Sky");
  sky->SetColor({0.3f, 0.6f, 0.95f, 1});
  sky->SetColor("_SpaceColor", {0.02f, 0.02f, 0.1f, 1});
  sky->SetFloat("_Blend", 1);
  sky->SetFloat("_SpaceFogStart", 1.0f);
  sky->SetFloat("_SpaceFogEnd", 1.55f);
  scene.System<RenderSystem>().skyMaterial = sky;
  Node* ground = AddMesh(Primitives::Quad(), Flat(kGreen), {0, 0, 0});
  ground->SetRotation(Quat::Euler(90, 0, 0));
  ground->SetLocalScale({400, 400, 1});
  // Two small white props of one look: a near one, and a far one on the ground beyond the fog.
  MaterialRef white = Flat({1, 1, 1, 1}, "Unlit");
  Node* near = AddMesh(Primitives::Cube(1.0f), white, {2, 0.5f, 6});
  Node* far = AddMesh(Primitives::Cube(2.0f), white, {-5, 1, 22});
  // The same look without fog, out in space under the ground and beyond it.
  MaterialRef space = Flat({1, 1, 1, 1}, "Unlit");
  space->SetFloat("_Fog", 0);
  Node* body = AddMesh(Primitives::Cube(40.0f), space, {30, -150, 300});

  auto screenOf = [&](Node* n) {
    const Vec3 p = cam->WorldToScreenPoint(n->position());
    return std::pair{static_cast<int>(p.x), static_cast<int>(p.y)};
  };
  auto white_ = [](Rgba c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; };
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(Near(shot->GetPixel(kW / 4, kH / 4), kGreen, 0.25f)) << "the near ground is fogged";
  const auto [nx, ny] = screenOf(near);
  EXPECT_TRUE(white_(shot->GetPixel(nx, ny))) << "the near prop is fogged";
  const auto [bx, by] = screenOf(body);
  ASSERT_GT(by, kH * 3 / 4);
  ASSERT_LT(by, kH);
  EXPECT_TRUE(white_(shot->GetPixel(bx, by))) << "the body out in space is hidden";
  const auto [fx, fy] = screenOf(far);
  ASSERT_GT(fy, kH * 3 / 4);
  ASSERT_GT(fx, 0);
  EXPECT_FALSE(white_(shot->GetPixel(fx, fy))) << "the far prop shows through the fog";

  // Where the ground is gone its pixels are the sky's own.
  ground->SetActive(false);
  near->SetActive(false);
  far->SetActive(false);
  body->SetActive(false);
  TextureRef skyOnly = Shot();
  ground->SetActive(true);
  TextureRef fogged = Shot();
  ASSERT_TRUE(skyOnly && fogged);
  EXPECT_TRUE(Near(fogged->GetPixel(kW * 3 / 4, kH - 4), skyOnly->GetPixel(kW * 3 / 4, kH - 4), 0.04f));

  // The ground fades out before its edge: with a world 12 across, the middle of the view (8 ahead)
  // lies beyond it.
  sky->SetFloat("_EdgeX", 6);
  sky->SetFloat("_EdgeZ", 6);
  TextureRef edged = Shot();
  ASSERT_TRUE(edged);
  EXPECT_TRUE(Near(edged->GetPixel(kW / 2, kH / 2), skyOnly->GetPixel(kW / 2, kH / 2), 0.04f));
  EXPECT_TRUE(Near(edged->GetPixel(kW / 2, 2), kGreen, 0.25f)) << "the ground near the camera is gone";
}

TEST_F(WindowTest, WindowSunCastsShadowsOnTheGround) {
  Camera* cam = AddCamera(kBlue);
  cam->node()->SetPosition({0, 8, -8});
  cam->node()->SetRotation(Quat::Euler(45, 0, 0));
  Node* sun = scene.CreateNode("Sun");
  sun->SetRotation(Quat::Euler(90, 0, 0));  // straight down
  auto* light = sun->AddComponent<Light>();
  light->shadows = LightShadows::Soft;
  AddMesh(Primitives::Plane(20, 20), Flat({1, 1, 1, 1}, "Standard"), {0, 0, 0}, 0, "Ground");
  AddMesh(Primitives::Cube(2), Flat({1, 1, 1, 1}, "Standard"), {0, 3, 0}, 0, "Floating");
  window.RunFrame();
  Camera* c = cam;
  Vec3 under = c->WorldToScreenPoint({0, 0, 0}), away = c->WorldToScreenPoint({2.5f, 0, 0});
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  Rgba a = shot->GetPixel(static_cast<int>(under.x), static_cast<int>(under.y));
  Rgba b = shot->GetPixel(static_cast<int>(away.x), static_cast<int>(away.y));
  EXPECT_LT(a.r, b.r - 0.2f) << "the ground under the cube is in its shadow";
  light->shadows = LightShadows::None;
  TextureRef lit = Shot();
  EXPECT_NEAR(lit->GetPixel(static_cast<int>(under.x), static_cast<int>(under.y)).r, b.r, 0.03f);
}

// The shadow map holds the sides facing away from the sun: a double-sided sheet must still cast,
// and a caster's own sunlit top must not fall in its shadow.
TEST_F(WindowTest, WindowShadowsFromDoubleSidedSheetsAndNoneOnLitTops) {
  Camera* cam = AddCamera(kBlue);
  cam->node()->SetPosition({0, 8, -8});
  cam->node()->SetRotation(Quat::Euler(45, 0, 0));
  Node* sun = scene.CreateNode("Sun");
  sun->SetRotation(Quat::Euler(90, 0, 0));  // straight down
  sun->AddComponent<Light>()->shadows = LightShadows::Soft;
  AddMesh(Primitives::Plane(20, 20), Flat({1, 1, 1, 1}, "Standard"), {0, 0, 0}, 0, "Ground");
  auto sheet = Flat({1, 1, 1, 1}, "Standard");
  sheet->SetCull(CullMode::Off);
  AddMesh(Primitives::Plane(2, 2), sheet, {-3, 2, 0}, 0, "Sheet");
  AddMesh(Primitives::Cube(2), Flat({1, 1, 1, 1}, "Standard"), {3, 1, 0}, 0, "Block");
  TextureRef shot = Shot();
  ASSERT_TRUE(shot);
  auto at = [&](Vec3 p) {
    Vec3 s = cam->WorldToScreenPoint(p);
    return shot->GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  const Rgba open = at({0, 0, -4});
  EXPECT_LT(at({-3, 0, 0}).r, open.r - 0.2f) << "the ground under the double-sided sheet";
  EXPECT_NEAR(at({3, 2, 0}).r, open.r, 0.03f) << "the block's top faces the sun";
}

// Where the swap waits for a software rasteriser, the renderer holds it back until the next frame
// first draws: each frame is swapped once, before the next one draws over it, and what a frame drew
// is what is read back from it.
TEST_F(WindowTest, WindowHeldBackSwapsHappenOnceBeforeTheNextFrameDraws) {
  AddCamera(kBlue);
  AddMesh(Primitives::Cube(1.5f), Flat(kRed), {0, 0, 0});
  window.RunFrame();  // the first frame is swapped at once (its presenting is logged)
  GlRenderBackend& r = window.renderer();
  r.SwapPending();  // the window's own, if it held one back
  int swaps = 0;
  if (!r.DeferSwap([&] { ++swaps; })) GTEST_SKIP() << "this context's swap does not wait for the rasteriser";
  EXPECT_EQ(swaps, 0);
  // Held until asked for, or until something draws.
  r.SwapPending();
  EXPECT_EQ(swaps, 1);
  r.SwapPending();
  EXPECT_EQ(swaps, 1) << "once";
  ASSERT_TRUE(r.DeferSwap([&] { ++swaps; }));
  ASSERT_TRUE(r.DeferSwap([&] { swaps += 10; }));
  EXPECT_EQ(swaps, 2) << "the one held before goes first";
  window.RunFrame();
  EXPECT_EQ(swaps, 12) << "swapped in the next frame";
  // The window held this frame's swap back in turn; the frame after is read back as drawn.
  TextureRef shot = Shot(1);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(Near(shot->GetPixel(kW / 2, kH / 2), kRed));
  EXPECT_TRUE(Near(shot->GetPixel(0, 0), kBlue));
  EXPECT_EQ(swaps, 12);
}

TEST(WindowFirstFrame, WindowReportsWhenTheFirstFrameWasPresented) {
  std::string why;
  if (!VirtualDisplay::Ensure(&why)) GTEST_SKIP() << why;
  Window fresh;
  WindowOptions o;
  o.width = 64;
  o.height = 64;
  o.audio = false;
  o.frameCap = 0;
  o.vsync = false;
  ASSERT_TRUE(fresh.Open(o, &why)) << why;
  fresh.RunFrame();
  EXPECT_LT(fresh.firstFrameMs(), 0) << "no scene, no game frame";
  Scene other;
  fresh.Attach(other);
  LogCapture log;
  const double before = Window::ProcessAgeMs();
  fresh.RunFrame();
  const double first = fresh.firstFrameMs();
  EXPECT_GE(first, before - 20);  // the process clock ticks in hundredths here
  EXPECT_LE(first, Window::ProcessAgeMs() + 20);
  EXPECT_TRUE(log.Contains("first frame presented after")) << "logged";
  fresh.RunFrame();
  EXPECT_EQ(fresh.firstFrameMs(), first) << "only the first frame counts";
  fresh.Detach();
}

}  // namespace
}  // namespace morvane
