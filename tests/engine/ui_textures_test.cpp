/*
 * Checks that AssetLibrary generates its built-in textures and sprites by name and loads others
 * from PNG files below the assets folder. The PNG test writes a small image into a temporary
 * folder, points MORVANE_ASSETS_DIR at it for the two lookups, then restores the variable and
 * deletes the folder before it checks the results. That order matters because a failing ASSERT
 * returns from the test at once and would skip any cleanup after it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace morvane {
namespace {

TEST(BuiltInTextures, AreGeneratedByName) {
  auto& lib = AssetLibrary::Get();
  auto white = lib.Find<Texture>("White");
  ASSERT_TRUE(white);
  EXPECT_EQ(white->width, 4);
  // The last pixel of a texture 4 wide, so the white reaches the far corner.
  EXPECT_EQ(white->GetPixel(3, 3), Rgba::White());
  auto circle = lib.Find<Texture>("Circle");
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->GetPixel(32, 32).a, 1);
  EXPECT_EQ(circle->GetPixel(0, 0).a, 0);
  auto ring = lib.Find<Texture>("Ring");
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->GetPixel(32, 32).a, 0);  // hollow
  // 28 pixels from the centre lies on the band, while the centre itself is empty.
  EXPECT_EQ(ring->GetPixel(32, 32 + 28).a, 1);
  auto rounded = lib.Find<Sprite>("RoundRect");
  ASSERT_TRUE(rounded);
  EXPECT_EQ(rounded->border, (RectF{12, 12, 12, 12}));
  EXPECT_EQ(rounded->texture->GetPixel(0, 0).a, 0);      // the corner is cut
  // Pixel 16 is past the 12-pixel corner border, on the straight part of the edge.
  EXPECT_EQ(rounded->texture->GetPixel(16, 0).a, 1);     // the edge is not
  EXPECT_EQ(lib.Find<Sprite>("White")->texture, white);  // a sprite shares its texture
}

TEST(PngTextures, LoadFromTheAssetsFolderWithRowsBottomUp) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  std::string dir =
      (std::filesystem::temp_directory_path() / ("morvane_tex_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir + "/textures/ui");
  // 2 x 3, top row red, the rest blue, as a PNG stores it (top row first).
  unsigned char px[3][2][4];
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) {
      bool top = y == 0;
      unsigned char p[4] = {static_cast<unsigned char>(top ? 255 : 0), 0,
                            static_cast<unsigned char>(top ? 0 : 255), 255};
      std::copy(p, p + 4, px[y][x]);
    }
  // The last argument is the row stride in bytes: 2 pixels of 4 channels.
  ASSERT_TRUE(stbi_write_png((dir + "/textures/ui/probe.png").c_str(), 2, 3, 4, px, 2 * 4));
  const char* old = std::getenv("MORVANE_ASSETS_DIR");
  // Copied because the pointer from getenv may no longer be valid once setenv changes the
  // variable.
  std::string saved = old ? old : "";
  setenv("MORVANE_ASSETS_DIR", dir.c_str(), 1);
  auto sprite = AssetLibrary::Get().Find<Sprite>("ui/probe");
  // Starts after the successful lookup, so it captures only what the missing texture logs.
  LogCapture log;
  auto missing = AssetLibrary::Get().Find<Texture>("ui/none");
  if (old)
    setenv("MORVANE_ASSETS_DIR", saved.c_str(), 1);
  else
    unsetenv("MORVANE_ASSETS_DIR");
  std::filesystem::remove_all(dir);

  // The file is gone by now, so the pixels read below must already have been loaded by Find.
  ASSERT_TRUE(sprite);
  ASSERT_TRUE(sprite->texture);
  EXPECT_EQ(sprite->texture->width, 2);
  EXPECT_EQ(sprite->texture->height, 3);
  // A sprite made from a plain PNG covers the whole texture.
  EXPECT_EQ(sprite->pixelRect(), (RectF{0, 0, 2, 3}));
  EXPECT_EQ(sprite->texture->GetPixel(1, 2), (Rgba{1, 0, 0, 1}));  // the top row is the last
  EXPECT_EQ(sprite->texture->GetPixel(0, 0), (Rgba{0, 0, 1, 1}));
  EXPECT_FALSE(missing);
  EXPECT_TRUE(log.Contains("ui/none"));
}

}  // namespace
}  // namespace morvane
