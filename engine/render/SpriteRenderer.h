// Draws a sprite as a quad in the node's XY plane (facing -Z), sized by the sprite's pixels per unit
// and placed by its pivot.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace morvane {

class SpriteRenderer : public Renderer {
  MORVANE_COMPONENT(SpriteRenderer)
 public:
  SpriteRef sprite;
  /// Multiplies the sprite's pixels (the fade of a slash, for example).
  Rgba color{1, 1, 1, 1};
  /// Mirror the picture around the pivot.
  bool flipX = false, flipY = false;

  /// The quad in the node's local units: x, y of the lower-left corner, width and height.
  RectF localRect() const;
  /// The quad under the node's transform; a zero box at the node without a sprite.
  Bounds bounds() const override;
  void Collect(RenderCollector& out) const override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
