// The plane slicer on closed meshes: volumes, closed hulls, caps, attributes at the cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/core/Scene.h"
#include "engine/mesh/MeshCheck.h"
#include "engine/mesh/MeshSlicer.h"
#include "engine/mesh/PolygonTriangulator.h"
#include "engine/mesh/Primitives.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/slicing/NodeSlicer.h"
#include "mesh_fixtures.h"

namespace morvane {
namespace {

using namespace testmesh;

float Vol(const MeshRef& m) {
  return m->SignedVolume();
}

struct PlaneCase {
  const char* name;
  Vec3 point, normal;
  float upper;  // expected volume above the plane
};

TEST(MeshSlicer, CubeHullsAreClosedAndShareTheVolume) {
  const PlaneCase cases[] = {
      {"middle x", {0, 0, 0}, {1, 0, 0}, 0.5f},
      {"middle -y", {0, 0, 0}, {0, -1, 0}, 0.5f},
      {"quarter x", {0.25f, 0, 0}, {1, 0, 0}, 0.25f},
      {"diagonal", {0, 0, 0}, {1, 1, 0}, 0.5f},
      {"corner", {0, 0, 0}, {1, 1, 1}, 0.5f},
      {"through an edge pair", {0, 0, 0}, {1, 0, 1}, 0.5f},
      {"corner cut", {0.4f, 0.4f, 0.4f}, {1, 1, 1}, -1},
  };
  MeshRef cube = UnitCube();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cut = MeshSlicer::Slice(*cube, c.point, c.normal, 1);
    ASSERT_TRUE(cut.has_value());
    EXPECT_TRUE(IsClosed(*cut->upper));
    EXPECT_TRUE(IsClosed(*cut->lower));
    float up = Vol(cut->upper), low = Vol(cut->lower);
    EXPECT_GT(up, 0);
    EXPECT_GT(low, 0);
    EXPECT_NEAR(up + low, 1.0f, 1e-4f);
    if (c.upper >= 0) {
      EXPECT_NEAR(up, c.upper, 1e-4f);
    }
    // The upper hull is on the side the normal points to.
    Vec3 n = c.normal.Normalized();
    for (Vec3 p : cut->upper->vertices) EXPECT_GE(Vec3::Dot(p - c.point, n), -1e-4f);
    for (Vec3 p : cut->lower->vertices) EXPECT_LE(Vec3::Dot(p - c.point, n), 1e-4f);
  }
}

TEST(MeshSlicer, HalfCutAgainGivesQuarters) {
  auto halves = MeshSlicer::Slice(*UnitCube(), {0, 0, 0}, {1, 0, 0}, 1);
  ASSERT_TRUE(halves);
  // The half already has a cap submesh: the second cut puts its cap there too.
  auto quarters = MeshSlicer::Slice(*halves->upper, {0.25f, 0, 0}, {0, 0, 1}, 1);
  ASSERT_TRUE(quarters);
  EXPECT_EQ(quarters->upper->submeshes.size(), 2u);
  EXPECT_NEAR(Vol(quarters->upper), 0.25f, 1e-4f);
  EXPECT_NEAR(Vol(quarters->lower), 0.25f, 1e-4f);
  EXPECT_TRUE(IsClosed(*quarters->upper));
  EXPECT_TRUE(IsClosed(*quarters->lower));
}

TEST(MeshSlicer, PlaneThatMissesOrOnlyTouchesGivesNothing) {
  MeshRef cube = UnitCube();
  EXPECT_FALSE(MeshSlicer::Slice(*cube, {2, 0, 0}, {1, 0, 0}, 1));
  EXPECT_FALSE(MeshSlicer::Slice(*cube, {-2, 0, 0}, {1, 0, 0}, 1));
  EXPECT_FALSE(MeshSlicer::Slice(*cube, {0.5f, 0, 0}, {1, 0, 0}, 1));        // on a face
  EXPECT_FALSE(MeshSlicer::Slice(*cube, {0.4999999f, 0, 0}, {1, 0, 0}, 1));  // within a snap of it
  EXPECT_TRUE(MeshSlicer::Slice(*cube, {0.49f, 0, 0}, {1, 0, 0}, 1));        // a thin slice is one
  EXPECT_FALSE(MeshSlicer::Slice(*cube, {0.5f, 0.5f, 0}, {1, 1, 0}, 1));     // along an edge
  EXPECT_FALSE(MeshSlicer::Slice(*cube, {0, 0, 0}, {0, 0, 0}, 1));           // no normal
  EXPECT_FALSE(MeshSlicer::Slice(Mesh{}, {0, 0, 0}, {1, 0, 0}, 0));
}

TEST(MeshSlicer, CapGoesToItsSubmeshAndFacesOutOfEachHull) {
  MeshRef cube = UnitCube();
  cube->submeshes.push_back({});  // a second, empty material slot
  auto cut = MeshSlicer::Slice(*cube, {0, 0.1f, 0}, {0, 1, 0}, 3);
  ASSERT_TRUE(cut);
  for (const MeshRef& hull : {cut->upper, cut->lower}) {
    ASSERT_EQ(hull->submeshes.size(), 4u);
    EXPECT_FALSE(hull->submeshes[0].empty());
    EXPECT_TRUE(hull->submeshes[1].empty());
    EXPECT_TRUE(hull->submeshes[2].empty());
    ASSERT_FALSE(hull->submeshes[3].empty());
    bool lower = hull == cut->lower;
    float area = 0;
    const auto& cap = hull->submeshes[3];
    for (size_t t = 0; t < cap.size(); t += 3) {
      Vec3 a = hull->vertices[cap[t]], b = hull->vertices[cap[t + 1]], c = hull->vertices[cap[t + 2]];
      for (Vec3 p : {a, b, c}) EXPECT_NEAR(p.y, 0.1f, 1e-5f);
      Vec3 n = Vec3::Cross(b - a, c - a);
      area += n.y * 0.5f;
      EXPECT_GE(lower ? n.y : -n.y, -1e-6f);  // no triangle flipped
      EXPECT_EQ(hull->normals[cap[t]], (Vec3{0, lower ? 1.f : -1.f, 0}));
    }
    EXPECT_NEAR(area, lower ? 1.f : -1.f, 1e-4f);
  }
}

TEST(MeshSlicer, CutPointsCarryInterpolatedNormalsAndUvs) {
  MeshRef cube = UnitCube();
  auto cut = MeshSlicer::Slice(*cube, {0.1f, 0, 0}, {1, 0, 0}, 1);
  ASSERT_TRUE(cut);
  for (const MeshRef& hull : {cut->upper, cut->lower}) {
    ASSERT_EQ(hull->uv.size(), hull->vertices.size());
    std::vector<bool> cap(hull->vertices.size(), false);
    for (uint32_t i : hull->submeshes[1]) cap[i] = true;
    int checked = 0;
    for (size_t i = 0; i < hull->vertices.size(); ++i) {
      if (cap[i]) continue;
      Vec3 p = hull->vertices[i], n = hull->normals[i];
      // The box maps each face's tangent axes to 0..1: recompute the uv from the position.
      int axis = std::fabs(n.x) > 0.5f ? 0 : (std::fabs(n.y) > 0.5f ? 1 : 2);
      EXPECT_NEAR(n.Magnitude(), 1.f, 1e-5f);
      Vec2 uv{p[(axis + 1) % 3] + 0.5f, p[(axis + 2) % 3] + 0.5f};
      EXPECT_NEAR(hull->uv[i].x, uv.x, 1e-5f);
      EXPECT_NEAR(hull->uv[i].y, uv.y, 1e-5f);
      if (std::fabs(p.x - 0.1f) < 1e-5f) ++checked;
    }
    EXPECT_GE(checked, 8);  // cut points on the four side faces
  }
}

TEST(MeshSlicer, ConcaveSectionsWithSeveralLoopsAndHoles) {
  struct Case {
    const char* name;
    MeshRef mesh;
    Vec3 point, normal;
    float upper, lower;
  };
  // An L of area 3, a U of area 7 (two loops when cut across the arms) and a tube with a hole.
  MeshRef ell =
      Prism({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5});
  MeshRef tube = SquareTube(1.0f, 0.5f, 2.0f);
  const Case cases[] = {
      {"L across its height", ell, {0, 0.5f, 0}, {0, 1, 0}, 1.5f, 1.5f},
      {"L through the corner", ell, {0.5f, 0, 0.5f}, {1, 0, 1}, -1, -1},
      {"tube across", tube, {0, 0.5f, 0}, {0, 1, 0}, 4.5f, 1.5f},
      {"tube slanted", tube, {0, 1, 0}, {0.2f, 1, 0.1f}, 3.0f, 3.0f},
      {"tube along", tube, {0.75f, 0, 0}, {1, 0, 0}, 1.0f, 5.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float whole = Vol(c.mesh);
    auto cut = MeshSlicer::Slice(*c.mesh, c.point, c.normal, 1);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(IsClosed(*cut->upper));
    EXPECT_TRUE(IsClosed(*cut->lower));
    float up = Vol(cut->upper), low = Vol(cut->lower);
    EXPECT_NEAR(up + low, whole, 1e-4f);
    EXPECT_GT(up, 0);
    EXPECT_GT(low, 0);
    if (c.upper >= 0) {
      EXPECT_NEAR(up, c.upper, 1e-4f);
    }
    if (c.lower >= 0) {
      EXPECT_NEAR(low, c.lower, 1e-4f);
    }
  }
}

TEST(MeshSlicer, DegenerateCutsCloseOrAreNotMade) {
  struct Case {
    const char* name;
    MeshRef mesh;
    Vec3 point, normal;
    bool cut;
    float upper;  // expected volume above the plane, when known
  };
  MeshRef ell =
      Prism({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5});
  MeshRef tube = SquareTube(1.0f, 0.5f, 2.0f);  // the hole spans -0.5..0.5 in x and z
  const Case cases[] = {
      {"a T-junction crossed", TJunctionCube(), {0, 0, 0.2f}, {0, 0, 1}, true, 0.3f},
      {"a T-junction's point on the plane", TJunctionCube(), {0, 0, 0}, {0, 0, 1}, true, 0.5f},
      {"through a corner only", UnitCube(), {0.5f, 0.5f, 0.5f}, {1, 1, 1}, false, 0},
      {"a hair inside a face", UnitCube(), {0.5f - 1e-7f, 0, 0}, {1, 0, 0}, false, 0},
      {"a thin slice off a face", UnitCube(), {0.5f - 1e-3f, 0, 0}, {1, 0, 0}, true, 1e-3f},
      {"through corner edges", UnitCube(), {0, 0, 0}, {1, 0, 1}, true, 0.5f},
      {"along the L's inner face", ell, {1, 0, 0}, {1, 0, 0}, true, 1},
      {"along the tube's inner face", tube, {0.5f, 0, 0}, {1, 0, 0}, true, 2},
      {"through the tube's hole corner only", tube, {0.5f, 0, 0.5f}, {1, 0, 1}, true, -1},
      {"across the hole's corner edges", tube, {0, 0, 0}, {1, 0, 1}, true, 3},
      {"through a hole corner, slanted", tube, {0.5f, 1, 0.5f}, {1, 0.3f, 1}, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double whole = MeshCheck::Volume(*c.mesh);
    auto cut = MeshSlicer::Slice(*c.mesh, c.point, c.normal, 1);
    ASSERT_EQ(cut.has_value(), c.cut);
    if (!cut) continue;
    const HullReport up = MeshCheck::Check(*cut->upper), low = MeshCheck::Check(*cut->lower);
    EXPECT_TRUE(up.closed()) << up.openEdges << " open, " << up.crowdedEdges << " crowded";
    EXPECT_TRUE(low.closed()) << low.openEdges << " open, " << low.crowdedEdges << " crowded";
    EXPECT_GT(up.volume, 0);
    EXPECT_GT(low.volume, 0);
    EXPECT_NEAR(up.volume + low.volume, whole, 1e-5);
    if (c.upper >= 0) {
      EXPECT_NEAR(up.volume, c.upper, 1e-4);
    }
  }
}

TEST(MeshSlicer, UShapeCutAcrossItsArmsGetsTwoCaps) {
  MeshRef u = Prism({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 1,
                    {0, 1, 4, 1, 2, 4, 2, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7});
  auto cut = MeshSlicer::Slice(*u, {0, 0, 2}, {0, 0, 1}, 1);
  ASSERT_TRUE(cut);
  EXPECT_NEAR(Vol(cut->upper), 2.0f, 1e-4f);  // two arms of 1 x 1 x 1
  EXPECT_NEAR(Vol(cut->lower), 5.0f, 1e-4f);
  EXPECT_TRUE(IsClosed(*cut->upper));
  EXPECT_TRUE(IsClosed(*cut->lower));
}

TEST(MeshSlicer, RandomPlanesThroughConcaveMeshesGiveClosedHulls) {
  MeshRef ell =
      Prism({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5});
  MeshRef tube = SquareTube(1.0f, 0.5f, 2.0f);
  MeshRef rock = Primitives::Rock(0.5f, 3, 1);
  MeshRef barrel = Primitives::Cylinder(0.5f, 1.0f, 10);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1, 1);
  int cuts = 0;
  for (const MeshRef& mesh : {ell, tube, rock, barrel}) {
    mesh->RecalculateBounds();
    float whole = Vol(mesh);
    Bounds b = mesh->bounds;
    for (int i = 0; i < 200; ++i) {
      Vec3 p = b.center + Vec3::Scale(b.extents, {unit(rng), unit(rng), unit(rng)});
      Vec3 n{unit(rng), unit(rng), unit(rng)};
      auto cut = MeshSlicer::Slice(*mesh, p, n, 1);
      if (!cut) continue;
      ++cuts;
      SCOPED_TRACE(i);
      EXPECT_TRUE(IsClosed(*cut->upper));
      EXPECT_TRUE(IsClosed(*cut->lower));
      EXPECT_NEAR(Vol(cut->upper) + Vol(cut->lower), whole, 1e-3f);
      EXPECT_GT(Vol(cut->upper), -1e-5f);
      EXPECT_GT(Vol(cut->lower), -1e-5f);
    }
  }
  EXPECT_GT(cuts, 400);
}

class NodeSliceTest : public ::testing::Test {
 protected:
  /// Every point of the upper hull is on the normal's side of the world plane, every lower one
  /// on the other, both placed as the cut node was.
  static void ExpectSides(Node* cutNode, Node* upper, Node* lower, Vec3 point, Vec3 normal) {
    for (auto [hull, sign] : {std::pair{upper, 1.f}, std::pair{lower, -1.f}})
      for (Vec3 v : hull->GetComponent<MeshFilter>()->sharedMesh()->vertices)
        EXPECT_GE(sign * Vec3::Dot(cutNode->TransformPoint(v) - point, normal), -1e-4f);
  }
  Node* Crate(Node* parent) {
    Node* n = scene.CreateNode("Crate", parent);
    n->AddComponent<MeshFilter>()->SetSharedMesh(UnitCube());
    n->AddComponent<MeshRenderer>()->SetSharedMaterials({wood});
    return n;
  }
  Scene scene;
  MaterialRef wood = std::make_shared<Material>(), inside = std::make_shared<Material>();
};

TEST_F(NodeSliceTest, HullNodesArePlacedLikeTheCutNodeAndCutByTheWorldPlane) {
  Node* holder = scene.CreateNode("Holder");
  holder->SetPosition({5, 0, 0});
  Node* crate = Crate(holder);
  crate->SetLocalPosition({1, 2, 3});
  crate->SetLocalRotation(Quat::Euler(0, 30, 0));
  crate->SetLocalScale({2, 1, 1});
  const Vec3 point{6.2f, 2, 3}, normal = Vec3{1, 0.3f, 0}.Normalized();
  auto cut = NodeSlicer::Slice(crate, point, normal, inside);
  ASSERT_TRUE(cut);
  for (Node* hull : {cut->upper, cut->lower}) {
    EXPECT_EQ(hull->name(), "Crate");
    EXPECT_EQ(hull->parent(), nullptr);
    EXPECT_EQ(hull->localPosition(), crate->localPosition());
    EXPECT_EQ(hull->localRotation(), crate->localRotation());
    EXPECT_EQ(hull->localScale(), crate->localScale());
    auto* r = hull->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sharedMaterials, (std::vector<MaterialRef>{wood, inside}));
  }
  // Checked in the cut node's own frame, where the hulls' points came from.
  ExpectSides(crate, cut->upper, cut->lower, point, normal);
  EXPECT_NEAR(cut->upper->GetComponent<MeshFilter>()->sharedMesh()->SignedVolume() +
                  cut->lower->GetComponent<MeshFilter>()->sharedMesh()->SignedVolume(),
              1.0f, 1e-4f);
}

TEST_F(NodeSliceTest, ACutPieceKeepsOneCapSlotPerCapMaterial) {
  auto first = NodeSlicer::Slice(Crate(nullptr), {0, 0, 0}, {1, 0, 0}, inside);
  ASSERT_TRUE(first);
  auto again = NodeSlicer::Slice(first->upper, {0.25f, 0, 0}, {0, 1, 0}, inside);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->upper->GetComponent<MeshRenderer>()->sharedMaterials.size(), 2u);
  EXPECT_EQ(again->upper->GetComponent<MeshFilter>()->sharedMesh()->submeshes.size(), 2u);
  auto other = std::make_shared<Material>();
  auto third = NodeSlicer::Slice(again->upper, {0.25f, 0.25f, 0}, {0, 0, 1}, other);
  ASSERT_TRUE(third);
  auto* r = third->lower->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->sharedMaterials, (std::vector<MaterialRef>{wood, inside, other}));
  EXPECT_FALSE(third->lower->GetComponent<MeshFilter>()->sharedMesh()->submeshes[2].empty());
}

TEST_F(NodeSliceTest, WithoutACapMaterialEveryCutDrawsIntoOneCapSubmesh) {
  Node* piece = Crate(nullptr);
  const Vec3 normals[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Vec3 centre = piece->GetComponent<MeshFilter>()->sharedMesh()->bounds.center;
    auto cut = NodeSlicer::Slice(piece, piece->TransformPoint(centre), normals[i], nullptr);
    ASSERT_TRUE(cut);
    piece = cut->lower;
    EXPECT_EQ(piece->GetComponent<MeshRenderer>()->sharedMaterials,
              (std::vector<MaterialRef>{wood, nullptr}));
    EXPECT_EQ(piece->GetComponent<MeshFilter>()->sharedMesh()->submeshes.size(), 2u);
  }
}

TEST_F(NodeSliceTest, NothingIsMadeWhenThereIsNothingToCut) {
  Node* crate = Crate(nullptr);
  Node* empty = scene.CreateNode("Empty");
  size_t roots = scene.roots().size();
  EXPECT_FALSE(NodeSlicer::Slice(crate, {3, 0, 0}, {1, 0, 0}, inside));
  EXPECT_FALSE(NodeSlicer::Slice(empty, {0, 0, 0}, {1, 0, 0}, inside));
  EXPECT_EQ(scene.roots().size(), roots);
}

TEST_F(NodeSliceTest, FittedBoxTakesTheMeshBounds) {
  Node* crate = scene.CreateNode("Crate");
  crate->AddComponent<MeshFilter>()->SetSharedMesh(Box({0, 1, 2}, {2, 2, 5}));
  BoxCollider* box = NodeSlicer::FitBoxCollider(crate);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->node(), crate);
  EXPECT_EQ(box->center(), (Vec3{1, 1.5f, 3.5f}));
  EXPECT_EQ(box->size(), (Vec3{2, 1, 3}));
  // Fitting again (a thing knocked away whole twice) refits the same one and leaves the node's
  // own collider alone.
  auto* own = crate->AddComponent<BoxCollider>();
  own->SetSize({9, 9, 9});
  crate->GetComponent<MeshFilter>()->SetSharedMesh(Box({0, 0, 0}, {1, 1, 1}));
  EXPECT_EQ(NodeSlicer::FitBoxCollider(crate), box);
  std::vector<BoxCollider*> boxes;
  crate->GetComponents(boxes);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(box->size(), (Vec3{1, 1, 1}));
  EXPECT_EQ(own->size(), (Vec3{9, 9, 9}));
}

TEST(MeshSlicer, AnOpenSurfaceIsNotCutAsItsCutCannotBeClosed) {
  // The plane's cut runs from edge to edge of the sheet: no loop to cap, so no cut at all.
  EXPECT_FALSE(MeshSlicer::Slice(*Primitives::Plane(2, 2, 2, 2), {0.3f, 0, 0}, {1, 0, 0}, 1));
  // A cube without its +z face: a plane across the hole cannot close its cut either; one clear
  // of it closes its cut, and the hull away from the hole is whole.
  MeshRef box = UnitCube();
  box->submeshes[0].resize(box->submeshes[0].size() - 6);
  EXPECT_FALSE(MeshSlicer::Slice(*box, {0.1f, 0, 0}, {1, 0, 0}, 1));
  auto cut = MeshSlicer::Slice(*box, {0, 0, 0.1f}, {0, 0, 1}, 1);
  ASSERT_TRUE(cut);
  EXPECT_TRUE(IsClosed(*cut->lower));
  EXPECT_FALSE(IsClosed(*cut->upper));
  EXPECT_NEAR(cut->lower->SignedVolume(), 0.6f, 1e-5f);
}

TEST(PolygonTriangulator, CoversConcaveOutlinesAndLeavesHolesOpen) {
  // A comb (many reflex corners) with a square hole in its spine.
  std::vector<Vec2> pts = {{0, 0},       {5, 0},       {5, 3},       {4, 3},      {4, 1.5f}, {3, 1.5f},
                           {3, 3},       {2, 3},       {2, 1.5f},    {1, 1.5f},   {1, 3},    {0, 3},
                           {0.2f, 0.2f}, {0.2f, 0.8f}, {0.8f, 0.8f}, {0.8f, 0.2f}};
  std::vector<std::vector<uint32_t>> loops = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {12, 13, 14, 15}};
  ASSERT_GT(PolygonTriangulator::SignedArea2(pts, loops[0]), 0);
  ASSERT_LT(PolygonTriangulator::SignedArea2(pts, loops[1]), 0);
  std::vector<uint32_t> tris = PolygonTriangulator::Triangulate(pts, loops);
  ASSERT_EQ(tris.size() % 3, 0u);
  double area = 0;
  for (size_t t = 0; t < tris.size(); t += 3) {
    Vec2 a = pts[tris[t]], b = pts[tris[t + 1]], c = pts[tris[t + 2]];
    double a2 = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    EXPECT_GE(a2, -1e-6);
    area += a2 * 0.5;
    // Nothing is laid over the hole.
    Vec2 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
    EXPECT_FALSE(centre.x > 0.2f && centre.x < 0.8f && centre.y > 0.2f && centre.y < 0.8f);
  }
  EXPECT_NEAR(area, 5 * 1.5 + 3 * 1 * 1.5 - 0.36, 1e-4);
}

}  // namespace
}  // namespace morvane
