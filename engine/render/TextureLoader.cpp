// Loaders for the "Texture" and "Sprite" asset kinds: PNG files from <assets>/textures/<name>.png,
// and a few generated images so interface content works without files: "White" (4x4), "Circle" (a
// soft disc), "SoftShadow" (a disc fading out from its middle), "Ring" and "RoundRect" (a rounded
// rectangle with nine-slice borders).
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/Resources.h"
#include "engine/render/Texture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace morvane {

namespace {

std::string AssetsDir() {
  return Resources::Root();
}

// An image whose alpha comes from a coverage function of the pixel centre (white otherwise).
std::shared_ptr<Texture> Generated(int w, int h, const std::function<float(float, float)>& alpha) {
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  t->pixels.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t->SetPixel(x, y, {1, 1, 1, Clamp01(alpha(x + 0.5f, y + 0.5f))});
  return t;
}

// Signed distance to a rounded box centred in a w x h image, negative inside.
float RoundBoxDistance(float x, float y, float w, float h, float radius) {
  float qx = std::fabs(x - w * 0.5f) - (w * 0.5f - radius),
        qy = std::fabs(y - h * 0.5f) - (h * 0.5f - radius);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

constexpr int kRoundRectSize = 32;
constexpr float kRoundRectRadius = 12;

std::shared_ptr<Texture> BuiltIn(const std::string& name) {
  if (name == "White") return Texture::Solid(4, 4, Rgba::White());
  if (name == "Circle")  // a disc with a soft two-pixel rim
    return Generated(64, 64,
                     [](float x, float y) { return (31.0f - std::hypot(x - 32, y - 32)) / 2.0f + 0.5f; });
  if (name == "SoftShadow")  // a disc that fades from its middle to nothing at the rim
    return Generated(64, 64, [](float x, float y) {
      float t = Clamp01(1.0f - std::hypot(x - 32, y - 32) / 31.0f);
      return t * t * (3 - 2 * t);
    });
  if (name == "Ring")  // a ring six pixels wide, anti-aliased
    return Generated(64, 64, [](float x, float y) {
      float d = std::fabs(std::hypot(x - 32, y - 32) - 28.0f);
      return 3.0f - d + 0.5f;
    });
  if (name == "RoundRect")
    return Generated(kRoundRectSize, kRoundRectSize, [](float x, float y) {
      return 0.5f - RoundBoxDistance(x, y, kRoundRectSize, kRoundRectSize, kRoundRectRadius);
    });
  return nullptr;
}

std::shared_ptr<Asset> LoadTexture(const std::string& name) {
  if (auto t = BuiltIn(name)) return t;
  std::string path = AssetsDir() + "/textures/" + name + ".png";
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load(1);  // textures keep rows bottom to top
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    Log::Warning("no texture " + name + " (" + path + ")");
    return nullptr;
  }
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  t->pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return t;
}

std::shared_ptr<Asset> LoadSprite(const std::string& name) {
  auto tex = AssetLibrary::Get().Find<Texture>(name);
  if (!tex) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->texture = tex;
  s->rect = {0, 0, static_cast<float>(tex->width), static_cast<float>(tex->height)};
  if (name == "RoundRect")
    s->border = {kRoundRectRadius, kRoundRectRadius, kRoundRectRadius, kRoundRectRadius};
  return s;
}

const bool kLoadersInstalled = [] {
  AssetLibrary::Get().SetLoader(Texture::kKind, LoadTexture);
  AssetLibrary::Get().SetLoader(Sprite::kKind, LoadSprite);
  return true;
}();

}  // namespace

}  // namespace morvane
