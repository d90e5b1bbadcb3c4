/*
 * Turns a screen size into one scale for the Canvas on the same node. ComputeScaleFactor takes the
 * ratio of screen to reference resolution on each axis and picks or blends the two, while the
 * constant modes ignore the screen. The setters store their value and end in Changed, which has
 * the Canvas refresh itself.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/core/Node.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Canvas.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(CanvasScaler);

float CanvasScaler::ComputeScaleFactor(Vec2 screen) const {
  switch (uiScaleMode_) {
    case ScaleMode::ConstantPixelSize:
    case ScaleMode::ConstantPhysicalSize:
      return scaleFactor_ > 0 ? scaleFactor_ : 1.0f;
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  if (referenceResolution_.x <= 0 || referenceResolution_.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float wr = screen.x / referenceResolution_.x, hr = screen.y / referenceResolution_.y;
  switch (screenMatchMode_) {
    case ScreenMatchMode::Expand:
      // The smaller ratio keeps the whole reference area on screen: 1600x600 against 800x600 gives
      // ratios 2 and 1, so 1 here and 2 for Shrink.
      return std::min(wr, hr);
    case ScreenMatchMode::Shrink:
      return std::max(wr, hr);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  // Blending on a log scale keeps the blend symmetric: halfway between half and double is one.
  float logW = std::log2(wr), logH = std::log2(hr);
  // With ratios 2 and 1 and a match of 0.5, the logs 1 and 0 blend to 0.5, a scale of about 1.41.
  return std::exp2(LerpUnclamped(logW, logH, Clamp01(matchWidthOrHeight_)));
}

void CanvasScaler::Changed() {
  if (!node()) return;
  if (auto* c = node()->GetComponent<Canvas>()) c->Refresh();
}

void CanvasScaler::SetUiScaleMode(ScaleMode m) {
  uiScaleMode_ = m;
  Changed();
}
void CanvasScaler::SetReferenceResolution(Vec2 r) {
  referenceResolution_ = r;
  Changed();
}
void CanvasScaler::SetScreenMatchMode(ScreenMatchMode m) {
  screenMatchMode_ = m;
  Changed();
}
void CanvasScaler::SetMatchWidthOrHeight(float m) {
  matchWidthOrHeight_ = Clamp01(m);
  Changed();
}
void CanvasScaler::SetScaleFactor(float s) {
  scaleFactor_ = s;
  Changed();
}

void CanvasScaler::Reflect(Reflector& r) {
  r.Field("uiScaleMode", uiScaleMode_);
  r.Field("scaleFactor", scaleFactor_);
  r.Field("referenceResolution", referenceResolution_);
  r.Field("screenMatchMode", screenMatchMode_);
  // Read without the setter's clamp, which is why ComputeScaleFactor clamps again.
  r.Field("matchWidthOrHeight", matchWidthOrHeight_);
  r.Field("referencePixelsPerUnit", referencePixelsPerUnit_);
}

}  // namespace morvane
