// Scales a screen-space canvas to the screen, so that child units are reference units.
//
// Scene fields: "uiScaleMode" (ConstantPixelSize | ScaleWithScreenSize | ConstantPhysicalSize),
// "scaleFactor" (constant pixel size), "referenceResolution" ([w, h]), "screenMatchMode"
// (MatchWidthOrHeight | Expand | Shrink), "matchWidthOrHeight" (0 width .. 1 height),
// "referencePixelsPerUnit".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace morvane {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
MORVANE_ENUM_NAMES(ScaleMode, "ConstantPixelSize", "ScaleWithScreenSize", "ConstantPhysicalSize")
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
MORVANE_ENUM_NAMES(ScreenMatchMode, "MatchWidthOrHeight", "Expand", "Shrink")

/// Chooses the scale of a screen-space canvas from the screen size.
class CanvasScaler : public Component {
  MORVANE_COMPONENT(CanvasScaler)
 public:
  ScaleMode uiScaleMode() const { return uiScaleMode_; }
  void SetUiScaleMode(ScaleMode m);
  Vec2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vec2 r);
  ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
  void SetScreenMatchMode(ScreenMatchMode m);
  float matchWidthOrHeight() const { return matchWidthOrHeight_; }
  /// 0 matches the width, 1 the height, in between a blend on a log scale.
  void SetMatchWidthOrHeight(float m);
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float s);
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }

  /// The canvas scale for a screen of that size in pixels.
  float ComputeScaleFactor(Vec2 screen) const;

  void OnEnabled() override { Changed(); }
  void OnDisabled() override { Changed(); }
  void Reflect(Reflector& r) override;

 private:
  void Changed();
  ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
  float scaleFactor_ = 1;
  Vec2 referenceResolution_{800, 600};
  ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight_ = 0;
  float referencePixelsPerUnit_ = 100;
};

}  // namespace morvane
