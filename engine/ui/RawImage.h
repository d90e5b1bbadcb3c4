// A texture drawn through a window of texture coordinates (render-texture previews use it).
//
// Scene fields: Graphic's, "texture" (Texture asset name), "uvRect" ([x, y, w, h], default the
// whole texture).
#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace morvane {

/// A texture drawn through a uv rectangle.
class RawImage : public Graphic {
  MORVANE_COMPONENT(RawImage)
 public:
  const TextureRef& texture() const { return texture_; }
  void SetTexture(TextureRef t) { texture_ = std::move(t); }
  RectF uvRect() const { return uvRect_; }
  void SetUvRect(RectF r) { uvRect_ = r; }
  /// A quad with the uv rectangle's coordinates.
  void PopulateMesh(UiMesh& mesh) const override;
  void Reflect(Reflector& r) override;

 private:
  TextureRef texture_;
  RectF uvRect_{0, 0, 1, 1};
};

}  // namespace morvane
