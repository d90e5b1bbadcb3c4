// Texture and sprite assets. Pixels are kept on the CPU when readable; a render backend uploads them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

namespace morvane {

/// An RGBA8 image (or a one-channel coverage image), or the colour target of a render texture.
class Texture : public Asset {
 public:
  static constexpr const char* kKind = "Texture";
  const char* Kind() const override { return kKind; }
  int width = 0, height = 0;
  /// RGBA8 (or one byte per pixel when channels is 1), rows bottom to top; empty for GPU-only textures.
  std::vector<uint8_t> pixels;
  /// 4: RGBA. 1: coverage only, drawn as white with that alpha (a quarter of the memory for glyphs).
  int channels = 4;
  bool isRenderTarget = false;
  bool hasDepth = false;
  /// Bumped when pixels change, so backends re-upload.
  uint32_t version = 1;
  uint32_t backendId = 0;  ///< owned by the backend
  /// Bumps the version for a change within rows y0..y1-1 only. While a backend's copy is at the
  /// version the marks started from, it may upload just those rows; it clears them when it does.
  void MarkRowsChanged(int y0, int y1);
  int changedRowsBegin = 0, changedRowsEnd = 0;  ///< empty: no marked change pending
  uint32_t changedFromVersion = 0;               ///< the version before the first pending mark
  uint32_t changedToVersion = 0;                 ///< and after the last (any other change: all rows)

  /// A texture of w x h filled with one colour.
  static std::shared_ptr<Texture> Solid(int w, int h, Rgba c);
  /// A render target of w x h (with depth when asked).
  static std::shared_ptr<Texture> RenderTarget(int w, int h, bool depth = true);
  Rgba GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Rgba c);
};
using TextureRef = std::shared_ptr<Texture>;

/// A rectangle of a texture used by interface images.
class Sprite : public Asset {
 public:
  static constexpr const char* kKind = "Sprite";
  const char* Kind() const override { return kKind; }
  TextureRef texture;
  /// In texture pixels; the whole texture when width is 0.
  RectF rect;
  Vec2 pivot{0.5f, 0.5f};
  /// Nine-slice borders in pixels: left, bottom, right, top.
  RectF border;
  float pixelsPerUnit = 100.0f;
  /// The sprite's rectangle in texture pixels (the whole texture when unset).
  RectF pixelRect() const;
};
using SpriteRef = std::shared_ptr<Sprite>;

}  // namespace morvane
