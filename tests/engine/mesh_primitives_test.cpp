/*
 * Checks the primitive builders by measuring their meshes: closed edges, outward faces, volume,
 * area and texture coordinates. Watertight and FacesAgreeWithNormals complement each other, since
 * a mesh turned wholly inside out is still closed and only the comparison with its normals, or the
 * sign of its volume, gives it away. Open surfaces have no volume to measure, so they are judged
 * by facing and area. The last tests cover joining placed parts into one mesh and building a
 * primitive by name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "engine/mesh/Primitives.h"

namespace morvane {
namespace {

using Key = std::tuple<long, long, long>;

// Rounds to steps of 0.0001, so 0.5 becomes 5000. Vertices stored several times for different
// normals or texture coordinates then share a key, which lets edges be matched by position and not
// by index.
Key Quantize(Vec3 p) {
  return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

// Closed and consistently wound: every directed edge (by position) appears once, and its reverse once.
::testing::AssertionResult Watertight(const Mesh& m) {
  std::map<std::pair<Key, Key>, int> edges;
  for (auto& s : m.submeshes)
    for (size_t i = 0; i + 2 < s.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        Key a = Quantize(m.vertices[s[i + k]]), b = Quantize(m.vertices[s[i + (k + 1) % 3]]);
        // An edge whose ends share a key would be its own reverse and so pass the opposite-edge
        // test below.
        if (a == b) return ::testing::AssertionFailure() << "degenerate edge in triangle " << i / 3;
        ++edges[{a, b}];
      }
  for (auto& [e, n] : edges) {
    // A count of 2 means that two triangles walk the edge the same way, as when one of two
    // neighbours is flipped.
    if (n != 1) return ::testing::AssertionFailure() << "a directed edge is used " << n << " times";
    // Finding the reverse is enough here, as its own count is checked when the loop reaches it.
    auto rev = edges.find({e.second, e.first});
    if (rev == edges.end())
      return ::testing::AssertionFailure() << "an edge has no opposite (hole or flipped face)";
  }
  return ::testing::AssertionSuccess();
}

// Every face's winding normal agrees with its vertices' normals.
::testing::AssertionResult FacesAgreeWithNormals(const Mesh& m) {
  // Also keeps the lookups below in range, because they use vertex indices on the normals.
  if (m.normals.size() != m.vertices.size()) return ::testing::AssertionFailure() << "no normals";
  for (auto& s : m.submeshes)
    for (size_t i = 0; i + 2 < s.size(); i += 3) {
      Vec3 a = m.vertices[s[i]], b = m.vertices[s[i + 1]], c = m.vertices[s[i + 2]];
      // The cross product of a triangle without area is zero, so such a triangle fails the test
      // below as well.
      Vec3 face = Vec3::Cross(b - a, c - a);
      for (int k = 0; k < 3; ++k)
        if (Vec3::Dot(face, m.normals[s[i + k]]) <= 0)
          return ::testing::AssertionFailure() << "triangle " << i / 3 << " faces against its normals";
    }
  return ::testing::AssertionSuccess();
}

struct ClosedCase {
  const char* name;
  MeshRef mesh;
  float volume;     // expected volume (exact for polyhedra)
  float tolerance;  // absolute
};

// Volume of a prism on a regular n-sided base: n triangles of area r * r * sin(2 * pi / n) / 2,
// times the height. With r = 1, h = 1 and n = 4 that is 0.5 * 4 * 1 = 2, the square whose diagonal
// is 2.
float PrismVolume(float r, float h, int n) {
  return 0.5f * n * r * r * std::sin(2 * kPi / n) * h;
}

TEST(Primitives, ClosedMeshesAreWatertightOutwardAndHaveTheRightVolume) {
  // The exact ball of radius 0.5, with 0.125 as the radius cubed. Expecting 95% of it with a
  // tolerance of 5% accepts meshes from 90% to 100% of the true volume.
  const float sphere = 4.0f / 3.0f * kPi * 0.125f;
  // A capsule's height includes its caps: height 3 with radius 0.5 leaves a middle of 2, and
  // height 1 leaves none. In that last case no zero-length sides may remain, or Watertight would
  // find degenerate edges.
  std::vector<ClosedCase> cases = {
      {"unit cube", Primitives::Cube(), 1.0f, 1e-5f},
      {"box 2x1x1", Primitives::Box({2, 1, 1}), 2.0f, 1e-5f},
      {"box 0.5x3x0.2", Primitives::Box({0.5f, 3, 0.2f}), 0.3f, 1e-5f},
      {"cylinder", Primitives::Cylinder(0.5f, 2, 12), PrismVolume(0.5f, 2, 12), 1e-4f},
      {"triangular cylinder", Primitives::Cylinder(1, 1, 3), PrismVolume(1, 1, 3), 1e-4f},
      {"cone", Primitives::Cone(0.5f, 1.5f, 10), PrismVolume(0.5f, 1.5f, 10) / 3, 1e-4f},
      // Inscribed polyhedra are a little smaller than the round solid.
      {"sphere", Primitives::Sphere(0.5f, 16, 12), sphere * 0.95f, sphere * 0.05f},
      {"icosphere", Primitives::Icosphere(0.5f, 2), sphere * 0.95f, sphere * 0.05f},
      {"capsule", Primitives::Capsule(0.5f, 3, 16, 6), PrismVolume(0.5f, 2, 16) + sphere * 0.95f, 0.05f},
      {"capsule without a middle", Primitives::Capsule(0.5f, 1, 16, 6), sphere * 0.95f, sphere * 0.05f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.mesh);
    EXPECT_TRUE(Watertight(*c.mesh));
    EXPECT_TRUE(FacesAgreeWithNormals(*c.mesh));
    EXPECT_NEAR(c.mesh->SignedVolume(), c.volume, c.tolerance);
  }
}

TEST(Primitives, CubeHasFlatOutwardFacesAndMeasuresItsScale) {
  MeshRef cube = Primitives::Cube();
  // Six faces with four corners each; corners are not shared, because each face needs its own
  // normal.
  EXPECT_EQ(cube->vertices.size(), 24u);
  EXPECT_EQ(cube->triangleCount(), 12u);
  for (size_t i = 0; i < cube->vertices.size(); ++i) {
    Vec3 n = cube->normals[i];
    // Axis-aligned unit normal pointing at the face the vertex lies on.
    EXPECT_NEAR(n.Magnitude(), 1.0f, 1e-6f);
    // The dot product is the distance of the vertex's face from the centre, half of the side.
    EXPECT_NEAR(Vec3::Dot(n, cube->vertices[i]), 0.5f, 1e-6f);
  }
  EXPECT_NEAR(cube->SignedVolume({2, 1, 1}), 2.0f, 1e-5f);
  // Turned inside out, the same cube measures -1.
  MeshRef inside = cube->Clone();
  for (auto& s : inside->submeshes)
    for (size_t i = 0; i + 2 < s.size(); i += 3) std::swap(s[i + 1], s[i + 2]);
  EXPECT_NEAR(inside->SignedVolume(), -1.0f, 1e-5f);
  EXPECT_EQ(cube->bounds.size(), Vec3(1, 1, 1));
}

TEST(Primitives, RocksAreSeededClosedAndOutward) {
  MeshRef a = Primitives::Rock(0.5f, 7), b = Primitives::Rock(0.5f, 7), c = Primitives::Rock(0.5f, 8);
  EXPECT_TRUE(Watertight(*a));
  EXPECT_TRUE(FacesAgreeWithNormals(*a));
  EXPECT_GT(a->SignedVolume(), 0.1f);
  // The same seed must give exactly equal positions, with no tolerance.
  EXPECT_EQ(a->vertices, b->vertices);
  EXPECT_NE(a->vertices, c->vertices);
}

struct OpenCase {
  const char* name;
  MeshRef mesh;
  Vec3 facing;
  float area;
};

TEST(Primitives, OpenSurfacesFaceTheirWayWithTheirArea) {
  // At height 1 the prism's volume equals the area of its base, so this is the outer 24-sided
  // polygon less the inner one.
  float ringArea = PrismVolume(0.5f, 1, 24) - PrismVolume(0.25f, 1, 24);
  std::vector<OpenCase> cases = {
      {"plane", Primitives::Plane(2, 3, 4, 2), {0, 1, 0}, 6},
      {"quad", Primitives::Quad(2, 0.5f), {0, 0, -1}, 1},
      {"ring", Primitives::Ring(0.25f, 0.5f, 24), {0, 1, 0}, ringArea},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    float area = 0;
    for (auto& s : c.mesh->submeshes)
      for (size_t i = 0; i + 2 < s.size(); i += 3) {
        Vec3 a = c.mesh->vertices[s[i]], b = c.mesh->vertices[s[i + 1]], d = c.mesh->vertices[s[i + 2]];
        Vec3 face = Vec3::Cross(b - a, d - a);
        // Tested for each triangle, since a flipped one would still add its full area to the sum
        // below.
        EXPECT_NEAR(Vec3::Dot(face.Normalized(), c.facing), 1.0f, 1e-5f);
        area += face.Magnitude() * 0.5f;
      }
    EXPECT_NEAR(area, c.area, 1e-4f);
    ASSERT_EQ(c.mesh->uv.size(), c.mesh->vertices.size());
  }
  // The quad's texture reads unmirrored from its front: u grows to the viewer's right (+X).
  MeshRef q = Primitives::Quad();
  // The default quad spans x from -0.5 to 0.5, so u runs from 0 to 1.
  for (size_t i = 0; i < q->vertices.size(); ++i) EXPECT_NEAR(q->uv[i].x, q->vertices[i].x + 0.5f, 1e-6f);
}

TEST(Primitives, CombinePlacesPartsIntoSubmeshesAndKeepsMirroredPartsOutward) {
  CombinePart body{Primitives::Cube(), Mat4::TRS({0, 1, 0}, Quat::Identity(), {1, 2, 1}), 0, Rgba{1, 0, 0, 1},
                   0};
  // A mirrored placement (negative scale) would turn the faces inside out if left alone.
  CombinePart arm{Primitives::Box({1, 1, 1}), Mat4::TRS({3, 0, 0}, Quat::Euler(0, 30, 0), {-1, 1, 1}), 2,
                  std::nullopt, 1};
  MeshRef m = Primitives::Combine({body, arm});
  // The parts ask for submeshes 0 and 2; submesh 1 must still exist, empty, so that the numbers
  // keep their meaning.
  ASSERT_EQ(m->submeshes.size(), 3u);
  EXPECT_EQ(m->submeshes[0].size(), 36u);
  EXPECT_TRUE(m->submeshes[1].empty());
  EXPECT_EQ(m->submeshes[2].size(), 36u);
  // The stretched body has volume 1 * 2 * 1 and the arm 1. An arm left inside out would count as
  // -1 and bring the sum down to 1.
  EXPECT_NEAR(m->SignedVolume(), 3.0f, 1e-4f);
  // The parts stand well apart, so no edge of one coincides with an edge of the other and each
  // directed edge is still used once.
  EXPECT_TRUE(Watertight(*m));
  EXPECT_TRUE(FacesAgreeWithNormals(*m));
  ASSERT_EQ(m->colors.size(), 48u);
  EXPECT_EQ(m->colors[0], Rgba(1, 0, 0, 1));
  // The arm has no colour of its own, but the body does, so the arm's vertices are filled with
  // white to keep one colour for each vertex.
  EXPECT_EQ(m->colors[47], Rgba::White());
  ASSERT_EQ(m->boneIndices.size(), 48u);
  EXPECT_EQ(m->boneIndices[0], 0);
  EXPECT_EQ(m->boneIndices[47], 1);
  EXPECT_NEAR(m->bounds.max().y, 2.0f, 1e-5f);
  // The body stands from 0 to 2 in height, so the lowest point belongs to the arm, centred at 0.
  EXPECT_NEAR(m->bounds.min().y, -0.5f, 1e-5f);
}

TEST(Primitives, BuildByNameUsesDefaultsForMissingParameters) {
  MeshRef a = Primitives::Build("Cylinder", {0.25f});
  ASSERT_TRUE(a);
  // Only the radius was given; the height of 1 and the 12 sides are the defaults.
  EXPECT_NEAR(a->SignedVolume(), PrismVolume(0.25f, 1, 12), 1e-5f);
  EXPECT_FALSE(Primitives::Build("Teapot", {}));
}

}  // namespace
}  // namespace morvane
