/*
 * Creates textures, reads and writes single pixels, and records which rows changed. Pixel rows are
 * tightly packed, with one byte or four per pixel depending on channels. A render target starts
 * with no pixels; SetPixel allocates them on the first write.
 */
#include "engine/render/Texture.h"

#include <algorithm>

namespace morvane {

std::shared_ptr<Texture> Texture::Solid(int w, int h, Rgba c) {
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  t->pixels.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t->SetPixel(x, y, c);
  return t;
}

std::shared_ptr<Texture> Texture::RenderTarget(int w, int h, bool depth) {
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  t->isRenderTarget = true;
  t->hasDepth = depth;
  return t;
}

// Outside the image, or without CPU pixels, the result is a default Rgba instead of an error.
Rgba Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || pixels.empty()) return {};
  if (channels == 1) return {1, 1, 1, pixels[static_cast<size_t>(y) * width + x] / 255.0f};
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  auto q = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
  if (pixels.empty()) pixels.resize(static_cast<size_t>(width) * height * channels);
  if (channels == 1) {
    pixels[static_cast<size_t>(y) * width + x] = q(c.a);
    return;
  }
  uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  p[0] = q(c.r);
  p[1] = q(c.g);
  p[2] = q(c.b);
  p[3] = q(c.a);
  ++version;
}

RectF Sprite::pixelRect() const {
  if (rect.width > 0) return rect;
  return texture ? RectF{0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)}
                 : RectF{};
}

// Pending marks merge into one span that also covers the rows between them. From version 7,
// marking 2..5 and then 10..12 leaves rows 2..12 (end excluded), changedFromVersion 7 and
// changedToVersion 9.
void Texture::MarkRowsChanged(int y0, int y1) {
  y0 = std::max(0, y0);
  y1 = std::min(height, y1);
  if (changedRowsEnd <= changedRowsBegin) {
    changedFromVersion = version;
    changedRowsBegin = y0;
    changedRowsEnd = y1;
  } else {
    changedRowsBegin = std::min(changedRowsBegin, y0);
    changedRowsEnd = std::max(changedRowsEnd, y1);
  }
  changedToVersion = ++version;
}

}  // namespace morvane
