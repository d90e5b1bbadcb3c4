// Where the sky is left out (no window needed): which meshes count as sheets that cover their
// rectangle, and which rows of a view a sheet covers from side to side, with culling, the near
// plane and the fog that drops a sheet's far fragments. Also the rows in which a sheet's texture
// reads no mipmap level but the base.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/mesh/Mesh.h"
#include "engine/mesh/Primitives.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlBatcher.h"
#include "engine/render/gl/GlGeometryPass.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/GlSkyPass.h"
#include "engine/render/gl/GlState.h"

namespace morvane {
namespace {

constexpr int kRowsW = 540, kRowsH = 960;

CameraView RowsView(Vec3 position, float pitch) {
  Scene scene;
  Node* n = scene.CreateNode("Camera");
  n->SetPosition(position);
  n->SetRotation(Quat::Euler(pitch, 0, 0));
  auto* cam = n->AddComponent<Camera>();
  cam->farClipPlane = 5000;
  CameraView v;
  scene.System<RenderSystem>().BuildView(*cam, kRowsW, kRowsH, v);
  return v;
}

// A square sheet on the ground y = 0, of half size h about the origin, facing up.
GlSheet GroundSheet(float h, CullMode cull = CullMode::Back) {
  std::shared_ptr<Mesh> plane = Primitives::Plane(2 * h, 2 * h);
  GlSheet s;
  bool affine = false;
  EXPECT_TRUE(SheetCorners(*plane, plane->submeshes[0], s.corner, s.uv, &affine));
  EXPECT_TRUE(affine);
  s.cull = cull;
  return s;
}

TEST(SkyRows, OnlyFlatMeshesCoveringTheirRectangleOnceAreSheets) {
  auto mesh = [](std::vector<Vec3> v, std::vector<uint32_t> idx) {
    auto m = std::make_shared<Mesh>();
    m->vertices = std::move(v);
    m->submeshes = {std::move(idx)};
    return m;
  };
  // A unit square in x, z; its triangles turn as Primitives::Plane's do.
  const std::vector<Vec3> square = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
  struct Case {
    const char* what;
    std::shared_ptr<Mesh> m;
    bool sheet;
  };
  const Case cases[] = {
      {"a plane", Primitives::Plane(70, 70), true},
      {"a plane of many cells", Primitives::Plane(10, 4, 7, 3), true},
      {"a quad", Primitives::Quad(2, 3), true},
      {"two triangles", mesh(square, {0, 2, 1, 1, 2, 3}), true},
      {"half of the square", mesh(square, {0, 2, 1}), false},
      {"one triangle twice, the other missing", mesh(square, {0, 2, 1, 0, 2, 1}), false},
      {"the triangles turning both ways", mesh(square, {0, 2, 1, 1, 3, 2}), false},
      {"a bent sheet", mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0.5f, 1}}, {0, 2, 1, 1, 2, 3}), false},
      {"a box", Primitives::Cube(1), false},
      {"an index out of range", mesh(square, {0, 2, 1, 1, 2, 9}), false},
      {"no triangles", mesh(square, {}), false},
      {"a broken triangle", mesh(square, {0, 2}), false},
      {"a ring", Primitives::Ring(0.4f, 0.5f, 16), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vec3 corners[4];
    EXPECT_EQ(SheetCorners(*c.m, c.m->submeshes[0], corners), c.sheet);
  }
  // A square whose triangles overlap where a same-sized hole is left: the areas sum to the
  // rectangle's, but an inner edge has no partner.
  auto holed = mesh({{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}, {1, 0, 0}, {1, 0, 2}},
                    {0, 2, 4, 4, 2, 5, 0, 2, 5, 1, 4, 3});
  Vec3 corners[4];
  EXPECT_FALSE(SheetCorners(*holed, holed->submeshes[0], corners));
}

TEST(SkyRows, TheSkyIsLeftOutOfTheRowsTheGroundCoversWhole) {
  const GlPixelRect rect{0, 0, kRowsW, kRowsH};
  struct Case {
    const char* what;
    Vec3 eye;
    float pitch;
    GlSheet sheet;
    int y0, y1;  // the band expected, to within a few rows
  };
  const Case cases[] = {
      {"looking down onto wide ground", {0, 10, 0}, 80, GroundSheet(1000), 0, 0},
      {"the horizon halves the view", {0, 10, 0}, 0, GroundSheet(1e6f), kRowsH / 2, kRowsH},
      {"from below, the ground is culled", {0, -10, 0}, -80, GroundSheet(1000), 0, kRowsH},
      {"from below, unculled", {0, -10, 0}, -80, GroundSheet(1000, CullMode::Off), 0, 0},
      {"ground too small to reach the sides", {0, 10, 0}, 80, GroundSheet(0.5f), 0, kRowsH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CameraView v = RowsView(c.eye, c.pitch);
    const GlRowBand b = SkyRows(v, GlSkyLook{}, {c.sheet}, rect);
    EXPECT_NEAR(b.y0, c.y0, 4);
    EXPECT_NEAR(b.y1, c.y1, 4);
  }
  // No sheet: all rows; part of a target: rows of that part only.
  const CameraView down = RowsView({0, 10, 0}, 80);
  const GlRowBand all = SkyRows(down, GlSkyLook{}, {}, rect);
  EXPECT_EQ(all.y0, 0);
  EXPECT_EQ(all.y1, kRowsH);
  const GlRowBand part = SkyRows(down, GlSkyLook{}, {}, {10, 100, 200, 300});
  EXPECT_EQ(part.y0, 100);
  EXPECT_EQ(part.y1, 400);
}

TEST(SkyRows, WhereTheFogMayDropTheGroundsFragmentsTheSkyIsDrawn) {
  const GlPixelRect rect{0, 0, kRowsW, kRowsH};
  // Looking down 40 degrees from 10 high: the bottom of the view meets the ground ~3.6 ahead, the
  // top ~57 ahead.
  const CameraView v = RowsView({0, 10, 0}, 40);
  GlSkyLook fogged;
  fogged.fog = true;
  fogged.eye = v.position;
  const GlSheet ground = GroundSheet(1000);
  const GlRowBand clear = SkyRows(v, GlSkyLook{}, {ground}, rect);
  EXPECT_GE(clear.y0, clear.y1) << "without fog the ground covers the view";

  fogged.fogStart = 10;
  fogged.fogEnd = 30;
  const GlRowBand near = SkyRows(v, fogged, {ground}, rect);
  EXPECT_LT(near.y0, near.y1);
  EXPECT_EQ(near.y1, kRowsH) << "the band reaches the top of the view";
  EXPECT_GT(near.y0, 0) << "the near ground still covers the bottom rows";
  // Below the fog's start the ground can be drawn without it: fewer rows than it covers whole.
  const int fogFree = FogFreeRows(v, fogged, ground, rect);
  EXPECT_GT(fogFree, 0);
  EXPECT_LT(fogFree, near.y0);
  EXPECT_EQ(FogFreeRows(v, GlSkyLook{}, ground, rect), kRowsH) << "a view without fog";
  fogged.fogStart = 1;  // nearer than the bottom of the view
  EXPECT_EQ(FogFreeRows(v, fogged, ground, rect), 0);
  fogged.fogStart = 10;
  // Without a ground sheet the rows stay whole; with the fog drawn off for the sheet, none.
  GlSheet unfogged = ground;
  unfogged.fog = false;
  const GlRowBand off = SkyRows(v, fogged, {unfogged}, rect);
  EXPECT_GE(off.y0, off.y1);

  // The world's edge: ground beyond 60 % of it may fade out, so a view reaching past it needs sky.
  GlSkyLook edged;
  edged.fog = true;
  edged.eye = v.position;
  edged.edgeX = edged.edgeZ = 20;
  edged.edgeFrom = 0.75f;
  const GlRowBand edge = SkyRows(v, edged, {ground}, rect);
  EXPECT_LT(edge.y0, edge.y1);
  EXPECT_EQ(edge.y1, kRowsH);
}

TEST(SkyRows, ASheetsTextureCoordinatesCountOnlyWhenAffine) {
  std::shared_ptr<Mesh> plane = Primitives::Plane(4, 2, 3, 2);
  Vec3 corners[4];
  Vec2 uv[4];
  bool affine = false;
  ASSERT_TRUE(SheetCorners(*plane, plane->submeshes[0], corners, uv, &affine));
  EXPECT_TRUE(affine);
  // Corner 1 lies from corner 0 along one side and corner 3 along the other, both in uv and space.
  EXPECT_NEAR((uv[1] - uv[0]).Magnitude() + (uv[3] - uv[0]).Magnitude(), 2, 1e-5f);
  // One inner vertex's coordinates moved: still a sheet, no longer affine.
  plane->uv[5] = plane->uv[5] + Vec2{0.1f, 0};
  ASSERT_TRUE(SheetCorners(*plane, plane->submeshes[0], corners, uv, &affine));
  EXPECT_FALSE(affine);
  // No coordinates at all read as affine (all zero).
  plane->uv.clear();
  ASSERT_TRUE(SheetCorners(*plane, plane->submeshes[0], corners, uv, &affine));
  EXPECT_TRUE(affine);
}

// Looking down 40 degrees at textured ground, the texture is magnified near the eye and shrinks
// toward the top of the view; the rows up to where it would read a smaller mipmap level qualify.
TEST(SkyRows, TheTextureIsMagnifiedOnlyUpToWhereItShrinksBelowAPixel) {
  const GlPixelRect rect{0, 0, kRowsW, kRowsH};
  const CameraView v = RowsView({0, 10, 0}, 40);
  auto texture = Texture::Solid(64, 64, Rgba::White());
  GlSheet ground = GroundSheet(1000);
  ground.texture = texture.get();
  struct Case {
    const char* what;
    float tiling;  // of the texture over the whole ground
    int atLeast, atMost;
  };
  const Case cases[] = {
      {"coarse: magnified everywhere", 1, kRowsH, kRowsH},
      {"fine: minified everywhere", 1e5f, 0, 0},
      {"in between: the near part", 2000, kRowsH / 4, kRowsH - 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ground.uvScale = {c.tiling, c.tiling};
    const int rows = MagnifiedRows(v, ground, rect);
    EXPECT_GE(rows, c.atLeast);
    EXPECT_LE(rows, c.atMost);
  }
  // Where the band ends, a pixel's step spans about a texel; a step of rows further up, more.
  ground.uvScale = {2000, 2000};
  const int rows = MagnifiedRows(v, ground, rect);
  const int lower = MagnifiedRows(RowsView({0, 10, 0}, 50), ground, rect);
  EXPECT_LT(rows, lower) << "looking down more steeply, more of the view is near";
  ground.texture = nullptr;
  EXPECT_EQ(MagnifiedRows(v, ground, rect), 0) << "no texture, nothing to tell";
}

// A textured sheet is drawn alone (it may be drawn in two parts by the rows of its texture's
// scale), and without interpolating its colour when all its vertices light the same.
TEST(SkyRows, TexturedSheetsAreDrawnAloneAndFlatWhenTheirVerticesLightTheSame) {
  auto texture = Texture::Solid(8, 8, Rgba::White());
  auto textured = std::make_shared<Material>("Standard");
  textured->SetMainTexture(texture);
  auto plain = std::make_shared<Material>("Standard");
  std::shared_ptr<Mesh> plane = Primitives::Plane(10, 10, 2, 2);
  std::shared_ptr<Mesh> tinted = Primitives::Plane(10, 10, 2, 2);
  tinted->colors.assign(tinted->vertices.size(), Rgba::White());
  tinted->colors[3] = {1, 0, 0, 1};
  std::shared_ptr<Mesh> cube = Primitives::Cube(1);
  struct Case {
    const char* what;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    bool alone, flat;
  };
  const Case cases[] = {
      {"a textured plane", plane, textured, true, true},
      {"a textured plane of many colours", tinted, textured, true, false},
      {"a plain plane", plane, plain, false, false},
      {"a textured cube", cube, textured, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraView v = RowsView({0, 10, -10}, 40);
    // Two items of the same state: they share a draw unless one is a sheet drawn alone.
    for (Vec3 at : {Vec3{0, 0, 0}, Vec3{3, 0.5f, 3}}) {
      DrawItem d;
      d.mesh = at.y > 0 ? cube.get() : c.mesh.get();
      d.material = c.material.get();
      d.model = Mat4::TRS(at, Quat::Identity(), Vec3::One());
      v.items.push_back(d);
    }
    GlBatcher batcher;
    batcher.Build(v);
    int alone = 0, flat = 0;
    for (const GlDrawCommand& cmd : batcher.commands()) {
      alone += cmd.sheet >= 0;
      flat += cmd.flat;
    }
    EXPECT_EQ(alone, c.alone ? 1 : 0);
    EXPECT_EQ(flat, c.flat ? 1 : 0);
    EXPECT_EQ(batcher.commands().size(), c.alone && c.mesh != cube ? 2u : 1u);
  }
}

// What is found of a mesh's shape is kept with the mesh's GL resources, and found again once the mesh
// changes (or for a copy of it, which carries its id).
TEST(SkyRows, ASheetsShapeIsKeptUntilItsMeshChanges) {
  auto textured = std::make_shared<Material>("Standard");
  textured->SetMainTexture(Texture::Solid(8, 8, Rgba::White()));
  std::shared_ptr<Mesh> plane = Primitives::Plane(10, 10, 2, 2);
  GlScreen screen;
  GlResources resources(screen);
  GlBatcher batcher(&resources);
  // Each sheet the view of the meshes finds: its mesh, how far it reaches along x, and whether
  // its vertices light the same.
  struct Found {
    const Mesh* mesh;
    float reach;
    bool uniform;
  };
  auto build = [&](std::vector<const Mesh*> meshes) {
    CameraView v = RowsView({0, 10, -10}, 40);
    for (const Mesh* m : meshes) {
      DrawItem d;
      d.mesh = m;
      d.material = textured.get();
      v.items.push_back(d);
    }
    resources.BeginFrame();
    batcher.Build(v);
    std::vector<Found> found;
    for (const GlSheet& s : batcher.sheets()) {
      float reach = 0;
      for (const Vec3& c : s.corner) reach = std::max(reach, c.x);
      found.push_back({s.item->mesh, reach, s.uniform});
    }
    return found;
  };
  for (const char* when : {"found", "kept"}) {
    SCOPED_TRACE(when);
    const std::vector<Found> f = build({plane.get()});
    ASSERT_EQ(f.size(), 1u);
    EXPECT_FLOAT_EQ(f[0].reach, 5);
    EXPECT_TRUE(f[0].uniform);
  }

  for (Vec3& p : plane->vertices) p.x *= 2;
  plane->RecalculateBounds();
  plane->colors.assign(plane->vertices.size(), Rgba::White());
  plane->colors[3] = {1, 0, 0, 1};
  plane->Touch();
  std::vector<Found> f = build({plane.get()});
  ASSERT_EQ(f.size(), 1u);
  EXPECT_FLOAT_EQ(f[0].reach, 10) << "the mesh grew";
  EXPECT_FALSE(f[0].uniform) << "one vertex has another colour now";

  // A copy of the same version narrowed, drawn beside the original: each has its own shape.
  Mesh narrow = *plane;
  for (Vec3& p : narrow.vertices) p.x *= 0.5f;
  narrow.RecalculateBounds();
  for (bool copyFirst : {true, false}) {
    SCOPED_TRACE(copyFirst ? "the copy first" : "the original first");
    f = build(copyFirst ? std::vector<const Mesh*>{&narrow, plane.get()}
                        : std::vector<const Mesh*>{plane.get(), &narrow});
    ASSERT_EQ(f.size(), 2u);
    for (const Found& s : f) EXPECT_FLOAT_EQ(s.reach, s.mesh == &narrow ? 5 : 10);
  }
}

}  // namespace
}  // namespace morvane
