// How a view's sky and fog are read from the sky material (no window needed): the fog's distances
// in heights of the camera, mixed between day and space by the blend, the world's edge, and the
// materials drawn without fog. Values a scene file can hold that make no sense are table cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/gl/GlSkyPass.h"

namespace morvane {
namespace {

/// What a camera at that place, pitched down by that much, sees (60 degrees high, portrait).
CameraView View(Vec3 position, float pitch, float far = 1000) {
  Scene scene;
  Node* n = scene.CreateNode("Camera");
  n->SetPosition(position);
  n->SetRotation(Quat::Euler(pitch, 0, 0));
  auto* cam = n->AddComponent<Camera>();
  cam->farClipPlane = far;
  CameraView v;
  scene.System<RenderSystem>().BuildView(*cam, 540, 960, v);
  return v;
}

TEST(SkyLook, FogDistancesScaleWithTheCameraHeightAndMixByTheBlend) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, float>> floats;
    float height;
    bool fog;
    float start, end;  // in heights of the camera
  };
  const Case cases[] = {
      {"no fog at all", {}, 10, false, 0, 0},
      {"space fog, day sky", {{"_SpaceFogStart", 1}, {"_SpaceFogEnd", 1.5f}}, 10, false, 0, 0},
      {"space fog, space sky",
       {{"_Blend", 1}, {"_SpaceFogStart", 1}, {"_SpaceFogEnd", 1.5f}},
       10,
       true,
       1,
       1.5f},
      {"half way it comes in from twice as far",
       {{"_Blend", 0.5f}, {"_SpaceFogStart", 1}, {"_SpaceFogEnd", 1.5f}},
       10,
       true,
       2,
       3},
      {"day fog by day",
       {{"_FogStart", 4}, {"_FogEnd", 12}, {"_SpaceFogStart", 1}, {"_SpaceFogEnd", 1.5f}},
       20,
       true,
       4,
       12},
      {"a blend beyond space is space",
       {{"_Blend", 7}, {"_SpaceFogStart", 1}, {"_SpaceFogEnd", 2}},
       10,
       true,
       1,
       2},
      {"a blend below day is day", {{"_Blend", -3}, {"_FogStart", 2}, {"_FogEnd", 3}}, 10, true, 2, 3},
      {"a camera on the ground has none",
       {{"_Blend", 1}, {"_SpaceFogStart", 1}, {"_SpaceFogEnd", 2}},
       0,
       false,
       0,
       0},
      {"a camera under it has none",
       {{"_Blend", 1}, {"_SpaceFogStart", 1}, {"_SpaceFogEnd", 2}},
       -5,
       false,
       0,
       0},
      {"a start beyond the end starts at the end",
       {{"_Blend", 1}, {"_SpaceFogStart", 5}, {"_SpaceFogEnd", 2}},
       10,
       true,
       2,
       2},
      {"negative distances are none",
       {{"_Blend", 1}, {"_SpaceFogStart", -1}, {"_SpaceFogEnd", -2}},
       10,
       false,
       0,
       0},
      {"large distances",
       {{"_Blend", 1}, {"_SpaceFogStart", 1e3f}, {"_SpaceFogEnd", 2e3f}},
       10,
       true,
       1e3f,
       2e3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Material sky("Sky");
    for (const auto& [name, value] : c.floats) sky.SetFloat(name, value);
    // Looking at the horizon: the view reaches any fog.
    const CameraView v = View({3, c.height, -4}, 0, 1e5f);
    const GlSkyLook look = GlSkyLook::Of(sky, v, 0);
    EXPECT_EQ(look.fog, c.fog);
    EXPECT_FLOAT_EQ(look.fogStart, c.start * (c.fog ? c.height : 0));
    EXPECT_FLOAT_EQ(look.fogEnd, c.end * (c.fog ? c.height : 0));
    EXPECT_EQ(look.eye, v.position);
  }
  // Distances beyond what a float holds once multiplied by the height stay finite for the shader.
  Material sky("Sky");
  sky.SetFloat("_Blend", 1);
  sky.SetFloat("_SpaceFogStart", 3e38f);
  sky.SetFloat("_SpaceFogEnd", 3e38f);
  const GlSkyLook look = GlSkyLook::Of(sky, View({0, 1e6f, 0}, 0), 0);
  EXPECT_TRUE(std::isfinite(look.fogStart) && std::isfinite(look.fogEnd));
}

TEST(SkyLook, TheWorldsEdgeNeedsBothExtentsAndItsFadeStaysWithinThem) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, float>> floats;
    float x, z, from;
  };
  const Case cases[] = {
      {"none", {}, 0, 0, 1},
      {"a quarter by default", {{"_EdgeX", 500}, {"_EdgeZ", 400}}, 500, 400, 0.75f},
      {"its own fade", {{"_EdgeX", 500}, {"_EdgeZ", 400}, {"_EdgeFade", 0.1f}}, 500, 400, 0.9f},
      {"one extent is no edge", {{"_EdgeX", 500}}, 0, 0, 0.75f},
      {"a negative extent is no edge", {{"_EdgeX", -500}, {"_EdgeZ", 400}}, 0, 0, 0.75f},
      {"a fade wider than the world fades it all", {{"_EdgeX", 5}, {"_EdgeZ", 5}, {"_EdgeFade", 3}}, 5, 5, 0},
      {"a negative fade is none", {{"_EdgeX", 5}, {"_EdgeZ", 5}, {"_EdgeFade", -1}}, 5, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Material sky("Sky");
    for (const auto& [name, value] : c.floats) sky.SetFloat(name, value);
    const GlSkyLook look = GlSkyLook::Of(sky, View({0, 10, 0}, 0, 1e6f), 0);
    EXPECT_FLOAT_EQ(look.edgeX, c.x);
    EXPECT_FLOAT_EQ(look.edgeZ, c.z);
    if (c.x > 0) {
      EXPECT_FLOAT_EQ(look.edgeFrom, c.from);
    }
    EXPECT_EQ(look.fog, c.x > 0);
  }
}

// Fogged draws drop fragments, so a view that cannot reach the fog or the edge draws without it.
TEST(SkyLook, AViewFogsOnlyWhenItReachesTheFogOrTheEdge) {
  Material sky("Sky");
  sky.SetFloat("_Blend", 1);
  sky.SetFloat("_SpaceFogStart", 1);
  sky.SetFloat("_SpaceFogEnd", 1.5f);
  // Pitched 50 degrees down from 10 high, the top of the view meets the ground 27.5 ahead.
  struct Case {
    const char* what;
    float pitch, start, edge;
    bool fog;
  };
  const Case cases[] = {
      {"the fog starts on screen", 50, 1, 0, true},
      {"the fog starts beyond the view", 50, 3, 0, false},
      {"a view up to the sky reaches it", 0, 3, 0, true},
      {"the edge is beyond the view", 50, 100, 500, false},
      {"the edge's fade is in view", 50, 100, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sky.SetFloat("_SpaceFogStart", c.start);
    sky.SetFloat("_SpaceFogEnd", c.start + 0.5f);
    sky.SetFloat("_EdgeX", c.edge);
    sky.SetFloat("_EdgeZ", c.edge);
    EXPECT_EQ(GlSkyLook::Of(sky, View({0, 10, 0}, c.pitch), 0).fog, c.fog);
  }
}

TEST(SkyLook, OnlyMaterialsThatSayNoAreDrawnWithoutFog) {
  EXPECT_TRUE(GlSkyLook::Fogs(nullptr));
  Material m("Standard");
  EXPECT_TRUE(GlSkyLook::Fogs(&m));
  for (auto [value, fogs] : {std::pair{0.0f, false}, {-1.0f, false}, {1.0f, true}, {0.5f, true}}) {
    m.SetFloat("_Fog", value);
    EXPECT_EQ(GlSkyLook::Fogs(&m), fogs) << value;
  }
}

}  // namespace
}  // namespace morvane
