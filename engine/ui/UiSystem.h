// The interface's per-scene state: the canvases, the layout groups, pointer hits and the draw list.
//
// Frame stages: PointerRouting (after the fixed steps, before the OnFrame hooks) fits the
// canvases to the screen, redoes dirty layouts and lets the event system route the pointer;
// FinalLayout (after the OnAfterFrame hooks, before Render) fits and lays out again so that what is
// drawn reflects the frame's changes.
#pragma once

#include <vector>

#include "engine/core/FrameStages.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace morvane {

class Canvas;
class Graphic;
class GridLayoutGroup;

/// One graphic to draw, in drawing order (later items on top).
struct UiDrawItem {
  Graphic* graphic = nullptr;  ///< its PopulateMesh gives the triangles in its node's local units
  Canvas* canvas = nullptr;    ///< the root canvas it belongs to
  Mat4 localToWorld;           ///< node space to canvas world space (screen pixels for screen space)
  bool clipped = false;
  RectF clipRect;  ///< in world x, y, when clipped (the rectangle masks above it, intersected)
};

/// The interface's per-scene state and frame passes.
class UiSystem : public SceneSystem {
 public:
  explicit UiSystem(Scene& s) : scene_(s) {}
  void RunStage(FrameStage stage, float dt) override;

  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);
  void AddLayout(GridLayoutGroup* g);
  void RemoveLayout(GridLayoutGroup* g);

  /// Fits the screen-space canvases and redoes the layouts that changed.
  void UpdateLayout();
  /// Lays out, then lets the scene's event system route the pointer.
  void RoutePointer();
  /// Active, enabled root canvases, bottom first (sortingOrder, then hierarchy order).
  std::vector<Canvas*> SortedCanvases() const;
  /// The same into out, which keeps its storage (no allocation once it has grown).
  void SortedCanvases(std::vector<Canvas*>& out) const;
  /// The topmost raycast-target graphic of the screen-space canvases under a screen point.
  Graphic* Raycast(Vec2 screen) const;
  /// Every visible graphic, bottom first.
  void CollectDrawList(std::vector<UiDrawItem>& out) const;

 private:
  Scene& scene_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Ref<GridLayoutGroup>> layouts_;
  // Storage the frame's passes reuse, so that a steady frame allocates nothing.
  mutable std::vector<Canvas*> sorted_;
  mutable std::vector<int> keyA_, keyB_;
  std::vector<Ref<Canvas>> canvasPass_;
  std::vector<Ref<GridLayoutGroup>> layoutPass_;
  bool updating_ = false;
};

}  // namespace morvane
