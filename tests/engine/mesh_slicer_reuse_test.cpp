// The slicer keeps its reading of a source that is cut again and again (shared meshes are): a cut
// must come out the same however the reading was come by, and a mesh changed in place since its
// last cut must be read again. A mesh read ahead of its first cut is cut the same way.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/mesh/MeshSlicer.h"
#include "engine/mesh/Primitives.h"

namespace morvane {
namespace {

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameMesh(const Mesh& a, const Mesh& b) {
  return SameBytes(a.vertices, b.vertices) && SameBytes(a.normals, b.normals) && SameBytes(a.uv, b.uv) &&
         SameBytes(a.colors, b.colors) && a.submeshes == b.submeshes;
}

bool SameCut(const std::optional<SlicedMesh>& a, const std::optional<SlicedMesh>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (SameMesh(*a->upper, *b->upper) && SameMesh(*a->lower, *b->lower));
}

struct Plane {
  Vec3 point, normal;
};
const Plane kPlanes[] = {
    {{0.05f, 0.1f, 0}, {1, 0.3f, 0.2f}},
    {{0, -0.2f, 0.1f}, {0, 1, 0}},
    {{0.1f, 0, -0.05f}, {-0.4f, 0.2f, 1}},
    {{0.45f, 0, 0}, {1, 0, 0}},  // near the side: small caps
};

TEST(MeshSlicerReuse, CutsAgainAsTheFirstTimeAndRereadsAMeshChangedInPlace) {
  int made = 0;
  for (MeshRef src : {Primitives::Sphere(0.5f, 16, 10), Primitives::Capsule(0.3f, 1.2f, 10, 4),
                      Primitives::Cylinder(0.5f, 1.0f, 14)}) {
    // A copy of its own, cut once per plane, as the reading made afresh.
    const MeshRef copy = src->Clone();
    for (const Plane& p : kPlanes) {
      const auto fresh = MeshSlicer::Slice(*copy, p.point, p.normal, -1);
      made += fresh ? 1 : 0;
      for (int again = 0; again < 3; ++again)
        EXPECT_TRUE(SameCut(MeshSlicer::Slice(*src, p.point, p.normal, -1), fresh)) << again;
    }
    // Stretched where it lies, version and all: the cut is the stretched mesh's, not the kept
    // reading's.
    for (Vec3& v : src->vertices) v = Vec3(v.x * 1.5f, v.y, v.z * 0.75f);
    const MeshRef stretched = src->Clone();
    for (const Plane& p : kPlanes)
      EXPECT_TRUE(SameCut(MeshSlicer::Slice(*src, p.point, p.normal, -1),
                          MeshSlicer::Slice(*stretched, p.point, p.normal, -1)));
  }
  EXPECT_GE(made, 10);  // a plane beside a thin piece makes no cut; most do
}

TEST(MeshSlicerReuse, AMeshReadAheadCutsAsOneReadAtItsCut) {
  for (MeshRef src : {Primitives::Sphere(0.5f, 16, 10), Primitives::Cylinder(0.5f, 1.0f, 14)}) {
    ASSERT_TRUE(MeshSlicer::ReadAhead(*src));
    ASSERT_TRUE(MeshSlicer::ReadAhead(*src));  // read again: still one kept reading, still sound
    for (const Plane& p : kPlanes) {
      const MeshRef firstCut = src->Clone();  // never cut before: read at its cut
      EXPECT_TRUE(SameCut(MeshSlicer::Slice(*src, p.point, p.normal, -1),
                          MeshSlicer::Slice(*firstCut, p.point, p.normal, -1)));
    }
    // Changed in place after it was read ahead, without a word: cut as it is now.
    for (Vec3& v : src->vertices) v = Vec3(v.x, v.y * 1.4f, v.z);
    const MeshRef changed = src->Clone();
    for (const Plane& p : kPlanes)
      EXPECT_TRUE(SameCut(MeshSlicer::Slice(*src, p.point, p.normal, -1),
                          MeshSlicer::Slice(*changed, p.point, p.normal, -1)));
  }
  // Nothing to read: no triangles.
  EXPECT_FALSE(MeshSlicer::ReadAhead(Mesh{}));
}

}  // namespace
}  // namespace morvane
