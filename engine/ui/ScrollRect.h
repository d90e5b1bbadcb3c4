// A scroll view: dragging the primary pointer moves the content inside the viewport; after a
// release the content glides on and slows down (inertia), and is held inside the viewport
// (Clamped) or pulled back with a spring (Elastic). Positions are the content's anchored
// position; velocities are in the viewport's units per second of unscaled time.
//
// Scene fields: "content" (node path of the content RectTransform), "viewport" (node path; this
// node when empty), "horizontal", "vertical" (bools, default true), "movementType"
// (Unrestricted | Elastic | Clamped), "elasticity" (s, default 0.1), "inertia" (bool, default
// true), "decelerationRate" (fraction of speed kept per second, default 0.135).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/ui/PointerHandler.h"

namespace morvane {

enum class MovementType { Unrestricted, Elastic, Clamped };
MORVANE_ENUM_NAMES(MovementType, "Unrestricted", "Elastic", "Clamped")

class RectTransform;

/// A dragged, gliding scroll view.
class ScrollRect : public Component, public PointerHandler {
  MORVANE_COMPONENT(ScrollRect)
 public:
  RectTransform* content() const { return content_.Get(); }
  void SetContent(RectTransform* c) { content_ = c; }
  /// The viewport (this node's rectangle when none is set).
  RectTransform* viewport() const;
  void SetViewport(RectTransform* v) { viewport_ = v; }
  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool h) { horizontal_ = h; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool v) { vertical_ = v; }
  MovementType movementType() const { return movementType_; }
  void SetMovementType(MovementType m) { movementType_ = m; }
  float elasticity() const { return elasticity_; }
  void SetElasticity(float e) { elasticity_ = e; }
  bool inertia() const { return inertia_; }
  void SetInertia(bool i) { inertia_ = i; }
  float decelerationRate() const { return decelerationRate_; }
  void SetDecelerationRate(float d) { decelerationRate_ = d; }
  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  bool dragging() const { return dragging_; }
  /// Stops the glide at once (a drag in progress goes on).
  void StopMovement() { velocity_ = {}; }

  uint32_t PointerEvents() const override { return kPointerDrag; }
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  /// Glide, spring and velocity tracking, after the game's frame hooks.
  void OnAfterFrame() override;
  void OnDisabled() override;
  void Reflect(Reflector& r) override;

 private:
  struct Box {
    Vec2 min, max;
  };
  bool Bounds(Box& view, Box& content) const;
  Vec2 CalculateOffset(const Box& view, const Box& content, Vec2 delta) const;
  void SetContentPosition(Vec2 p);
  bool LocalCursor(Vec2 screen, Vec2& out) const;

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = true, vertical_ = true;
  MovementType movementType_ = MovementType::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;
  Vec2 velocity_;
  bool dragging_ = false;
  Vec2 pointerStart_, contentStart_, prevPosition_;
};

}  // namespace morvane
