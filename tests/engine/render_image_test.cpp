#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/ImageEncode.h"

// Static, so it cannot clash with the engine's own image reader.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace morvane {
namespace {

namespace fs = std::filesystem;

// A 5x3 picture whose bottom row is red and top row is blue, with a half-transparent pixel.
std::shared_ptr<Texture> Picture() {
  auto t = Texture::Solid(5, 3, {0, 1, 0, 1});
  for (int x = 0; x < 5; ++x) {
    t->SetPixel(x, 0, {1, 0, 0, 1});
    t->SetPixel(x, 2, {0, 0, 1, 1});
  }
  t->SetPixel(4, 1, {1, 1, 1, 0.5f});
  return t;
}

struct Decoded {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;  // top row first, as in the file
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

Decoded Read(const fs::path& p) {
  Decoded d;
  int n = 0;
  unsigned char* px = stbi_load(p.string().c_str(), &d.w, &d.h, &n, 4);
  if (px) d.rgba.assign(px, px + static_cast<size_t>(d.w) * d.h * 4);
  stbi_image_free(px);
  return d;
}

TEST(ImageEncode, PngRoundTripsExactlyWithTheTopRowFirst) {
  fs::path p = fs::temp_directory_path() / "morvane_image_test.png";
  ASSERT_TRUE(SaveTexturePNG(p.string(), *Picture()));
  Decoded d = Read(p);
  ASSERT_EQ(d.w, 5);
  ASSERT_EQ(d.h, 3);
  EXPECT_EQ(d.At(0, 0)[2], 255);  // blue on top in the file
  EXPECT_EQ(d.At(0, 0)[0], 0);
  EXPECT_EQ(d.At(0, 2)[0], 255);  // red at the bottom
  EXPECT_EQ(d.At(4, 1)[3], 128);  // alpha kept
  EXPECT_EQ(d.At(2, 1)[1], 255);
  fs::remove(p);
}

TEST(ImageEncode, JpegKeepsTheColoursClose) {
  auto big = Texture::Solid(32, 32, {0.8f, 0.2f, 0.1f, 1});
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 16; ++y) big->SetPixel(x, y, {0.1f, 0.3f, 0.9f, 1});
  fs::path p = fs::temp_directory_path() / "morvane_image_test.jpg";
  ASSERT_TRUE(SaveTextureJPEG(p.string(), *big, 95));
  Decoded d = Read(p);
  ASSERT_EQ(d.w, 32);
  ASSERT_EQ(d.h, 32);
  EXPECT_NEAR(d.At(8, 4)[0], 204, 12);   // upper half: the warm colour
  EXPECT_NEAR(d.At(8, 28)[2], 230, 12);  // lower half: the blue written into rows 0..15
  EXPECT_EQ(d.At(8, 28)[3], 255);
  fs::remove(p);
}

TEST(ImageEncode, RefusesTexturesWithoutPixelsAndUnwritablePaths) {
  Log::SetStderr(false);
  auto target = Texture::RenderTarget(8, 8);
  EXPECT_FALSE(SaveTexturePNG((fs::temp_directory_path() / "morvane_rt.png").string(), *target));
  EXPECT_FALSE(SaveTextureJPEG("/nonexistent-dir/x.jpg", *Picture()));
  EXPECT_TRUE(EncodeTexturePNG(*target).empty());
  Log::SetStderr(true);
  std::vector<uint8_t> bytes = EncodeTexturePNG(*Picture());
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes[1], 'P');
}

}  // namespace
}  // namespace morvane

// Glyph atlas pages keep one byte per texel: it reads back as white with that alpha.
TEST(CoverageTexture, HoldsOneBytePerPixelReadAsWhiteWithThatAlpha) {
  morvane::Texture t;
  t.width = 3;
  t.height = 2;
  t.channels = 1;
  t.SetPixel(2, 1, morvane::Rgba{0.2f, 0.4f, 0.6f, 0.5f});
  t.SetPixel(3, 0, morvane::Rgba::White());  // outside: ignored
  ASSERT_EQ(t.pixels.size(), 6u);
  EXPECT_EQ(t.pixels[5], 128);
  EXPECT_EQ(t.GetPixel(2, 1), (morvane::Rgba{1, 1, 1, 128 / 255.0f}));
  EXPECT_EQ(t.GetPixel(0, 0), (morvane::Rgba{1, 1, 1, 0}));
  EXPECT_EQ(t.GetPixel(-1, 0), morvane::Rgba{});
}
