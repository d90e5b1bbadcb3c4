// A sprite drawn in the rectangle: whole, nine-sliced, or partly filled (bars, radial timers).
//
// Scene fields: Graphic's, "sprite" (Sprite asset name), "imageType" (Simple | Sliced | Tiled | Filled),
// "fillMethod" (Horizontal | Vertical | Radial90 | Radial180 | Radial360), "fillAmount" (0..1,
// clamped), "fillOrigin" (int: Horizontal 0 left 1 right; Vertical 0 bottom 1 top; Radial90 0..3
// bottom-left, top-left, top-right, bottom-right; Radial180 0..3 bottom, left, top, right;
// Radial360 0..3 bottom, right, top, left), "fillClockwise", "fillCenter", "preserveAspect".
// Tiled is drawn as Sliced.
#pragma once

#include "engine/core/Reflect.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace morvane {

enum class ImageType { Simple, Sliced, Tiled, Filled };
MORVANE_ENUM_NAMES(ImageType, "Simple", "Sliced", "Tiled", "Filled")
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
MORVANE_ENUM_NAMES(FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360")

/// A sprite drawn simple, nine-sliced or filled.
class Image : public Graphic {
  MORVANE_COMPONENT(Image)
 public:
  const SpriteRef& sprite() const { return sprite_; }
  void SetSprite(SpriteRef s) { sprite_ = std::move(s); }
  ImageType type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  float fillAmount() const { return fillAmount_; }
  /// Clamped to 0..1.
  void SetFillAmount(float f) { fillAmount_ = Clamp01(f); }
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int o) { fillOrigin_ = o; }
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool c) { fillClockwise_ = c; }
  bool fillCenter() const { return fillCenter_; }
  void SetFillCenter(bool c) { fillCenter_ = c; }
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool p) { preserveAspect_ = p; }
  /// Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();

  void PopulateMesh(UiMesh& mesh) const override;
  void Reflect(Reflector& r) override;

 private:
  void Simple(UiMesh& m, RectF r, RectF uv) const;
  void Sliced(UiMesh& m, RectF r, RectF uv) const;
  void Filled(UiMesh& m, RectF r, RectF uv) const;
  RectF SpriteUv() const;

  SpriteRef sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  bool fillCenter_ = true;
  bool preserveAspect_ = false;
};

}  // namespace morvane
