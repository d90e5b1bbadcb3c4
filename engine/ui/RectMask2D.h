// Clips its node's subtree to the node's rectangle, for drawing and for pointer hits (scroll
// view viewports use it, so buttons scrolled out of view cannot be pressed). "Mask" is the same
// clip under the other common name, with "showMaskGraphic" telling whether its own graphic shows.
//
// Scene fields: none (RectMask2D); "showMaskGraphic" (Mask, default true).
#pragma once

#include "engine/core/Component.h"

namespace morvane {

/// Clips its subtree to its rectangle.
class RectMask2D : public Component {
  MORVANE_COMPONENT(RectMask2D)
};

/// The same clip, optionally hiding its own graphic.
class Mask : public Component {
  MORVANE_COMPONENT(Mask)
 public:
  bool showMaskGraphic() const { return showMaskGraphic_; }
  void SetShowMaskGraphic(bool s) { showMaskGraphic_ = s; }
  void Reflect(Reflector& r) override;

 private:
  bool showMaskGraphic_ = true;
};

}  // namespace morvane
