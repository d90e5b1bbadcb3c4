// The cut alone: the shipped meshes a strike can cut (the riders' pieces, things, weapons; not
// the maps' ground), each cut again and again by planes near its centre, one half kept each
// time, as a fragment struck over and over is.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/mesh/MeshLoader.h"
#include "engine/mesh/MeshSlicer.h"

namespace morvane {
namespace {

void BM_CutPieces(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::vector<MeshRef> meshes;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(MeshLoader::AssetsRoot()) / "meshes")) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() == ".json" && name.rfind("Map_", 0) != 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    if (MeshRef m = MeshLoader::Load(name)) meshes.push_back(m);
  int64_t tried = 0, made = 0;
  for (auto _ : state) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (const MeshRef& mesh : meshes) {
      MeshRef piece = mesh;
      for (int c = 0; c < 6; ++c) {
        const Bounds b = piece->bounds;
        const Vec3 point = b.center + Vec3::Scale(b.extents, Vec3{unit(rng), unit(rng), unit(rng)} * 0.4f);
        const Vec3 normal{unit(rng), unit(rng), unit(rng)};
        const bool keepUpper = rng() & 1;
        auto cut = MeshSlicer::Slice(*piece, point, normal, static_cast<int>(mesh->submeshes.size()));
        ++tried;
        if (!cut) continue;
        ++made;
        piece = keepUpper ? cut->upper : cut->lower;
      }
    }
  }
  state.SetItemsProcessed(tried);
  state.counters["made_share"] = tried ? static_cast<double>(made) / static_cast<double>(tried) : 0;
}
BENCHMARK(BM_CutPieces)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane

BENCHMARK_MAIN();
