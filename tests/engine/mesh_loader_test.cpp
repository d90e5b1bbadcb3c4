/*
 * Checks how MeshLoader builds meshes from short primitive texts, JSON descriptions and mesh
 * files, and how it reports input it cannot use. Signed volume is the main measure, because it
 * shows wrong sizes and inward-facing triangles alike. The last test loads by name through
 * AssetLibrary, so it points the loader's shared assets root at a temporary folder and restores it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/mesh/MeshLoader.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

// Omitted parameters take defaults, so a bare Cube has volume 1 and Cube(2) has 2 * 2 * 2 = 8.
// Surplus, non-numeric or unclosed parameters give a null mesh, not a partly read one.
TEST(MeshLoader, BuildsPrimitivesFromTheirNameAndParameters) {
  struct Case {
    const char* text;
    bool ok;
    float volume;
  };
  const Case cases[] = {
      {"Cube", true, 1},      {"Box(2,1,1)", true, 2},    {"Box(2, 1, 3)", true, 6}, {"Cube(2)", true, 8},
      {"Box(2,x)", false, 0}, {"Box(1,1,1,1)", false, 0}, {"Box(2", false, 0},       {"Teapot", false, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    MeshRef m = MeshLoader::FromPrimitiveText(c.text);
    ASSERT_EQ(static_cast<bool>(m), c.ok);
    if (m) {
      EXPECT_NEAR(m->SignedVolume(), c.volume, 1e-4f);
    }
  }
}

TEST(MeshLoader, ComposesPartsWithPlacementColoursAndSubmeshes) {
  std::vector<std::string> errors;
  MeshRef m = MeshLoader::FromJson(R"J({"parts": [
      {"primitive": "Box", "x": 2, "position": [0, 0.5, 0], "color": "#ff0000"},
      {"primitive": "Cube(0.5)", "position": [0, 1.25, 0], "rotation": [0, 45, 0], "submesh": 1, "color": [0, 1, 0]}
    ]})J",
                                   "prop", errors);
  ASSERT_TRUE(m) << (errors.empty() ? "" : errors[0]);
  ASSERT_EQ(m->submeshes.size(), 2u);
  // The box is 2 * 1 * 1, its y and z being defaults, and the small cube is 0.5 cubed.
  EXPECT_NEAR(m->SignedVolume(), 2.0f + 0.125f, 1e-4f);
  EXPECT_EQ(m->colors.front(), Rgba(1, 0, 0, 1));
  EXPECT_EQ(m->colors.back(), Rgba(0, 1, 0, 1));
  // The small cube is centred at 1.25 and reaches 0.25 higher; turning it about y does not change
  // its top.
  EXPECT_NEAR(m->bounds.max().y, 1.5f, 1e-5f);
}

TEST(MeshLoader, ReportsBadPartsInsteadOfGuessing) {
  const char* bad[] = {
      R"({"parts": [{"primitive": "Teapot"}]})",
      R"({"parts": [{"primitive": "Box", "x": "wide"}]})",
      R"({"parts": [{"position": [0, 0, 0]}]})",
      R"({"parts": [{"primitive": "Cube", "position": [0, 0]}]})",
      R"({"parts": []})",
      R"(not json)",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::vector<std::string> errors;
    // A bad part must yield no mesh at all and at least one message for the caller.
    EXPECT_FALSE(MeshLoader::FromJson(text, "m", errors));
    EXPECT_FALSE(errors.empty());
  }
}

TEST(MeshLoader, LoadsMeshFilesThroughTheAssetLibraryAndStopsOnCycles) {
  fs::path dir = fs::temp_directory_path() / "morvane_mesh_loader_test";
  fs::create_directories(dir / "meshes");
  std::ofstream(dir / "meshes" / "Stool.json") << R"({"parts": [{"mesh": "Seat"}, {"primitive": "Cylinder",
      "radius": 0.1, "height": 1, "position": [0, -0.5, 0]}]})";
  // With no parts list, the top-level object itself describes the single part.
  std::ofstream(dir / "meshes" / "Seat.json") << R"({"primitive": "Box", "x": 1, "y": 0.1, "z": 1})";
  // The mesh names itself, so loading it would never end unless the loader noticed the cycle.
  std::ofstream(dir / "meshes" / "Loop.json") << R"({"mesh": "Loop"})";
  std::string old = MeshLoader::AssetsRoot();
  MeshLoader::SetAssetsRoot(dir.string());

  auto stool = AssetLibrary::Get().Find<Mesh>("Stool");
  ASSERT_TRUE(stool);
  EXPECT_EQ(stool->name, "Stool");
  EXPECT_EQ(AssetLibrary::Get().Find<Mesh>("Stool"), stool);  // loaded once, then shared
  // The seat alone is 1 * 0.1 * 1 = 0.1, so a larger volume shows that the cylinder was added too.
  EXPECT_GT(stool->SignedVolume(), 0.1f);
  {
    LogCapture log;
    // The errors below are expected, so they are kept off the console while LogCapture still
    // collects them.
    Log::SetStderr(false);
    EXPECT_FALSE(AssetLibrary::Get().Find<Mesh>("Loop"));
    EXPECT_FALSE(AssetLibrary::Get().Find<Mesh>("Missing"));
    Log::SetStderr(true);
    EXPECT_TRUE(log.Contains("cycle"));
    EXPECT_TRUE(log.Contains("Missing"));
  }
  MeshLoader::SetAssetsRoot(old);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace morvane
