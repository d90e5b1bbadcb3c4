// The root of an interface tree. A screen-space canvas drives its node so that the tree's world
// units are screen pixels (origin bottom-left): the node sits at the screen centre, scaled by the
// CanvasScaler on the same node, and its rectangle covers the screen in reference units.
// ScreenSpaceCamera is laid out like ScreenSpaceOverlay. A world-space canvas keeps the placement
// and size the scene gives it; it is drawn by the 3D camera and takes no pointer input.
//
// Scene fields: "renderMode" (ScreenSpaceOverlay | ScreenSpaceCamera | WorldSpace), "sortingOrder"
// (higher is drawn on top and hit first).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace morvane {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
MORVANE_ENUM_NAMES(RenderMode, "ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace")

class RectTransform;

/// The root of an interface tree; screen-space canvases work in screen pixels.
class Canvas : public Component {
  MORVANE_COMPONENT(Canvas)
 public:
  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode m);
  bool isScreenSpace() const { return renderMode_ != RenderMode::WorldSpace; }
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int o) { sortingOrder_ = o; }
  /// The scale applied to the tree (1 without a scaler or in world space).
  float scaleFactor() const { return scaleFactor_; }
  /// True when no ancestor carries a canvas.
  bool isRootCanvas() const;
  /// The outermost canvas this one is nested in (itself when root).
  Canvas* rootCanvas() const;
  /// Re-fits a screen-space root canvas to the screen and its scaler; cheap when nothing changed.
  void Refresh();

  void OnEnabled() override;
  void OnDisabled() override;
  void Reflect(Reflector& r) override;

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  int sortingOrder_ = 0;
  float scaleFactor_ = 1;
  Vec2 fittedScreen_{-1, -1};
  float fittedScale_ = -1;
};

}  // namespace morvane
