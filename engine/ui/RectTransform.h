// The rectangle of an interface node: anchors in the parent's rectangle, a pivot, a size.
//
// Scene fields: "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta" (all [x, y]).
//
// As in the engine the game's conventions come from, the node's local position is the truth and
// the anchored position is derived from it: moving the node (SetPosition, SetParent keeping the
// world placement) moves the anchored position, and setting the anchored position moves the node.
// When the parent's rectangle changes, the anchored position is kept and the node moves. Units are
// the parent's local units; under a screen-space canvas, world positions are screen pixels with
// the origin at the bottom-left.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace morvane {

/// The rectangle of an interface node, placed by anchors in its parent's rectangle.
class RectTransform : public Component {
  MORVANE_COMPONENT(RectTransform)
 public:
  enum class Axis { Horizontal, Vertical };
  enum class Edge { Left, Right, Top, Bottom };

  Vec2 anchorMin() const;
  Vec2 anchorMax() const;
  Vec2 pivot() const;
  Vec2 sizeDelta() const;
  /// The pivot's offset from the anchors' reference point, in the parent's units.
  Vec2 anchoredPosition() const;
  /// Keeps the anchored position and the size delta (the rectangle moves with the anchors).
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  /// Keeps the anchored position (the rectangle moves around the new pivot).
  void SetPivot(Vec2 v);
  void SetSizeDelta(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  /// Lower-left corner relative to the lower-left anchor.
  Vec2 offsetMin() const;
  /// Upper-right corner relative to the upper-right anchor.
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  /// The rectangle in local units, relative to the pivot (x, y is its lower-left corner).
  RectF rect() const;
  /// Makes the rectangle `size` long along the axis, given the current anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Anchors the rectangle to one edge of the parent, `inset` from it and `size` long.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  /// Corners in local space: bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vec3 out[4]) const;
  /// Corners in world space, same order.
  void GetWorldCorners(Vec3 out[4]) const;
  /// The local point (pivot-relative, local units) under a screen point, looking along +z at the
  /// rectangle's plane; false when the plane is seen edge-on. Valid for screen-space canvases,
  /// whose world units are screen pixels.
  bool ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const;
  /// Whether the screen point lies inside the rectangle (screen-space canvases).
  bool ContainsScreenPoint(Vec2 screen) const;

  /// The rectangle transform of the parent node, or null.
  RectTransform* parentRect() const;
  /// Re-derives the placement from the node and the parent; done by every getter and setter, and
  /// by the interface system before input and before drawing.
  void Refresh() const { Sync(); }

  void OnEnabled() override { Sync(); }
  void Reflect(Reflector& r) override;

 private:
  void Sync() const;
  /// Whether a Sync would change nothing: the node, its parent and their rectangles are as last
  /// applied, up the chain. Much cheaper than the Sync it saves, which every getter asks for.
  bool UpToDate() const;
  bool Check() const;
  void Apply(RectF parentRect) const;
  /// The rectangle as last applied (from the size delta before the first).
  RectF CurrentRect() const;
  /// A field changed: the next Sync applies it.
  void Changed();
  static Vec2 ReferencePoint(RectF parent, Vec2 aMin, Vec2 aMax, Vec2 pivot);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  mutable Vec2 anchored_;

  // Placement as last applied: the node's local x, y, its parent, the anchors' reference point.
  mutable bool synced_ = false;
  mutable bool syncing_ = false;
  mutable bool stale_ = false;      // a field changed since the last Apply
  mutable uint64_t checkedAt_ = 0;  // the scene's tree version when UpToDate last said yes
  mutable Vec2 syncedLocal_;
  mutable Handle syncedParent_;
  mutable Handle syncedParentRect_;  // the parent's rectangle transform
  mutable RectF syncedParentArea_;   // the parent's rectangle it was applied in
  mutable Vec2 refPoint_;
  mutable RectF rect_;
  mutable bool rectValid_ = false;
};

}  // namespace morvane
