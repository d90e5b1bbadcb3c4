/*
 * Runs each built-in material and mesh JSON file through its loader, reading the file as raw bytes
 * first. A material must load with no errors, and a mesh must also enclose a positive signed
 * volume.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/mesh/MeshLoader.h"
#include "engine/render/MaterialLoader.h"
#include "engine/io/Resources.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every shipped material and mesh file must load without errors, and closed meshes stay closed.
TEST(ShippedRenderAssets, EveryMaterialAndMeshFileLoads) {
  fs::path root = Resources::BuiltInRoot();
  int materials = 0, meshes = 0;
  for (auto& e : fs::directory_iterator(root / "materials")) {
    if (e.path().extension() != ".json") continue;
    std::vector<std::string> errors, warnings;
    EXPECT_TRUE(MaterialLoader::FromJson(ReadAll(e.path()), e.path().string(), errors, warnings)) << e.path();
    EXPECT_TRUE(errors.empty()) << errors.front();
    ++materials;
  }
  for (auto& e : fs::directory_iterator(root / "meshes")) {
    if (e.path().extension() != ".json") continue;
    std::vector<std::string> errors;
    MeshRef m = MeshLoader::FromJson(ReadAll(e.path()), e.path().string(), errors);
    // Stops the test here on a null mesh, because the next check dereferences it.
    ASSERT_TRUE(m) << e.path() << ": " << errors.front();
    EXPECT_GT(m->SignedVolume(), 0) << e.path();
    ++meshes;
  }
  // An empty folder would skip its loop and pass unnoticed, so both counts must be above zero.
  EXPECT_GT(materials, 0);
  EXPECT_GT(meshes, 0);
}

}  // namespace
}  // namespace morvane
