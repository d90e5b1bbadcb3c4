// Pieces cut again and again by random planes near their centre, keeping one half each time, as
// fragments are struck in a round: every hull must come out closed, and the volumes must add up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/mesh/MeshCheck.h"
#include "engine/mesh/MeshLoader.h"
#include "engine/mesh/MeshSlicer.h"
#include "engine/mesh/Primitives.h"

namespace morvane {
namespace {

// MORVANE_SLICER_SEQUENCES sets the number of sequences per mesh for a longer run. Unoptimised
// builds (the sanitizer one) run an eighth of them, which takes them about as long.
int SequencesPerMesh(int fallback) {
  const char* env = std::getenv("MORVANE_SLICER_SEQUENCES");
  int n = env ? std::atoi(env) : 0;
  if (n > 0) return n;
#ifdef NDEBUG
  return fallback;
#else
  return std::max(1, fallback / 8);
#endif
}

struct Tally {
  int cuts = 0, misses = 0, failures = 0;
  int strict = 0;     // cuts whose hulls have exactly two triangles on every edge
  std::string first;  // how to find the first failure again
};

// A closed piece's cut is sound when both hulls are closed, enclose some volume, and the two
// volumes add up to the piece's (within what float positions can carry). Strictly closed means
// every edge has exactly two triangles; the parts of a combined mesh may touch face to face, and
// where a cut crosses such a contact two parts' triangles share its edges, so for those meshes
// closed means every edge is walked as often one way as the other.
std::string Judge(const Mesh& piece, const SlicedMesh& cut, bool strict, Tally& tally) {
  const HullReport whole = MeshCheck::Check(piece);
  const HullReport up = MeshCheck::Check(*cut.upper), low = MeshCheck::Check(*cut.lower);
  char text[200];
  if (up.closed() && low.closed()) ++tally.strict;
  if (strict ? !up.closed() || !low.closed() : up.openEdges + low.openEdges > 0) {
    std::snprintf(text, sizeof text, "open: upper %zu open %zu crowded, lower %zu open %zu crowded",
                  up.openEdges, up.crowdedEdges, low.openEdges, low.crowdedEdges);
    return text;
  }
  // Welding may move a point by the weld tolerance, and rounding a cut point to float moves it too.
  const double slack = 1e-6 * std::fabs(whole.volume) + MeshCheck::WeldTolerance(piece) * whole.area;
  if (up.volume <= 0 || low.volume <= 0 || std::fabs(up.volume + low.volume - whole.volume) > slack) {
    std::snprintf(text, sizeof text, "volumes %.9g + %.9g vs %.9g", up.volume, low.volume, whole.volume);
    return text;
  }
  return "";
}

void CutAgainAndAgain(const std::string& name, const MeshRef& mesh, bool strict, int sequences, int cuts,
                      uint32_t seed, Tally& tally) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(-1, 1);
  for (int s = 0; s < sequences; ++s) {
    MeshRef piece = mesh;
    for (int c = 0; c < cuts; ++c) {
      piece->RecalculateBounds();
      const Bounds b = piece->bounds;
      const Vec3 point = b.center + Vec3::Scale(b.extents, Vec3{unit(rng), unit(rng), unit(rng)} * 0.3f);
      Vec3 normal{unit(rng), unit(rng), unit(rng)};
      const bool keepUpper = rng() & 1;
      auto cut = MeshSlicer::Slice(*piece, point, normal, static_cast<int>(mesh->submeshes.size()));
      if (!cut) {
        ++tally.misses;
        continue;
      }
      ++tally.cuts;
      const std::string fault = Judge(*piece, *cut, strict, tally);
      if (!fault.empty()) {
        if (tally.failures++ == 0) {
          char where[160];
          std::snprintf(where, sizeof where,
                        "%s, sequence %d, cut %d, plane (%g %g %g) n (%g %g %g): ", name.c_str(), s, c,
                        point.x, point.y, point.z, normal.x, normal.y, normal.z);
          tally.first = where + fault;
        }
        break;
      }
      piece = keepUpper ? cut->upper : cut->lower;
    }
  }
}

TEST(MeshSlicerSequences, BoxesAndPrimitivesStayClosedOverLongSequences) {
  struct Case {
    const char* name;
    MeshRef mesh;
    int sequences;
  };
  const Case cases[] = {
      {"cube", Primitives::Cube(1), 200},
      {"long box", Primitives::Box({4, 0.5f, 1}), 100},
      {"offset box",
       Primitives::Combine(
           {{Primitives::Cube(1), Mat4::TRS({3, 5, -2}, Quat::Euler(20, 30, 40), {1, 2, 1}), 0, {}, -1}}),
       100},
      {"sphere", Primitives::Sphere(0.5f, 12, 8), 40},
      {"icosphere", Primitives::Icosphere(0.5f, 1), 40},
      {"cylinder", Primitives::Cylinder(0.5f, 1, 12), 40},
      {"cone", Primitives::Cone(0.5f, 1, 12), 40},
      {"capsule", Primitives::Capsule(0.5f, 2, 12, 4), 40},
      {"rock", Primitives::Rock(0.5f, 3, 1), 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(MeshCheck::Check(*c.mesh).closed());
    Tally tally;
    CutAgainAndAgain(c.name, c.mesh, true, SequencesPerMesh(c.sequences), 40, 11, tally);
    std::printf("%s: %d cuts, %d not cut (dust or missed), %d faults\n", c.name, tally.cuts, tally.misses,
                tally.failures);
    EXPECT_EQ(tally.failures, 0) << tally.first;
    EXPECT_GT(tally.cuts, tally.misses);
  }
}

TEST(MeshSlicerSequences, ShippedSceneryMeshesStayClosedOverLongSequences) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(MeshLoader::AssetsRoot()) / "meshes";
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  int tried = 0;
  Tally tally;
  for (const std::string& name : names) {
    MeshRef mesh = MeshLoader::Load(name);
    ASSERT_TRUE(mesh) << name;
    // Two shipped meshes have parts sharing an edge already.
    ASSERT_EQ(MeshCheck::Check(*mesh).openEdges, 0u) << name;
    ++tried;
    CutAgainAndAgain(name, mesh, false, SequencesPerMesh(4), 40, 23, tally);
  }
  std::printf("%d meshes: %d cuts (%d with two triangles on every edge), %d not cut, %d faults\n", tried,
              tally.cuts, tally.strict, tally.misses, tally.failures);
  EXPECT_GT(tried, 0);
  EXPECT_EQ(tally.failures, 0) << tally.first;
}

}  // namespace
}  // namespace morvane
