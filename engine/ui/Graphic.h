// The base of everything an interface draws: a colour and whether the pointer can hit it.
//
// Scene fields: "color" ([r, g, b, a] or "#RRGGBB[AA]"), "raycastTarget" (bool, default true).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/UiMesh.h"

namespace morvane {

class Canvas;
class RectTransform;

/// Base of drawn interface elements.
class Graphic : public Component {
  MORVANE_ABSTRACT_COMPONENT(Graphic)
 public:
  Rgba color() const { return color_; }
  void SetColor(Rgba c) { color_ = c; }
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool r) { raycastTarget_ = r; }
  /// A multiplier set by controls (button colour tints); kept apart from color() so that game
  /// code that sets colours never fights the tint.
  Rgba tint() const { return tint_; }
  void SetTint(Rgba t) { tint_ = t; }
  /// color() times tint(): what is drawn.
  Rgba drawColor() const {
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
  }
  RectTransform* rectTransform() const;
  /// The nearest canvas on this node or above it.
  Canvas* canvas() const;
  /// The triangles to draw, in local units (a quad over the rectangle by default).
  virtual void PopulateMesh(UiMesh& mesh) const;

  void Reflect(Reflector& r) override;

 private:
  Rgba color_ = Rgba::White();
  Rgba tint_ = Rgba::White();
  bool raycastTarget_ = true;
};

}  // namespace morvane
