/*
 * Moves a content rectangle under a viewport by changing its anchored position. While a drag runs,
 * OnDrag sets that position from the cursor's travel since OnBeginDrag; OnAfterFrame meanwhile
 * samples the speed, so a release starts the glide with it. Once the drag ends, OnAfterFrame does
 * the moving itself. Both paths measure with Bounds, ask CalculateOffset how far the content is
 * out of range, and write through SetContentPosition, which holds a switched-off axis still.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(ScrollRect);

namespace {

// Over-stretching past the edge moves the content less and less, up to a viewport's length.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // The result keeps the sign of over and approaches viewSize without reaching it: with a viewport
  // of 100, an over of 100 gives about 35.5.
  return (1 - (1 / ((std::fabs(over) * 0.55f / viewSize) + 1))) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards target (the usual smooth-damp step).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps omega finite when the elasticity is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // A step that crosses the target lands on it with zero velocity instead of swinging past.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

}  // namespace

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return node() ? node()->GetComponent<RectTransform>() : nullptr;
}

bool ScrollRect::LocalCursor(Vec2 screen, Vec2& out) const {
  RectTransform* v = viewport();
  return v && v->ScreenPointToLocalPoint(screen, out);
}

bool ScrollRect::Bounds(Box& view, Box& content) const {
  RectTransform* v = viewport();
  RectTransform* c = content_.Get();
  if (!v || !c || !v->node() || !c->node()) return false;
  RectF vr = v->rect();
  view = {{vr.x, vr.y}, {vr.xMax(), vr.yMax()}};
  Vec3 corners[4];
  c->GetWorldCorners(corners);
  // Starts inside out, so the first corner replaces both limits.
  Vec2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec2 mx{-mn.x, -mn.y};
  for (Vec3& w : corners) {
    // Corners go through world space into the viewport's space, so the content's own scale and
    // rotation are included in the box.
    Vec3 p = v->node()->InverseTransformPoint(w);
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
  }
  // Content smaller than the view behaves as if it filled it, placed by its pivot.
  Vec2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a) {
    float viewSize = view.max.Axis(a) - view.min.Axis(a), size = mx.Axis(a) - mn.Axis(a);
    float excess = viewSize - size;
    if (excess > 0) {
      // With a view of 0..100, content at 20..60 and pivot 0, the excess is 60 and the centre 70,
      // giving 20..120: the edge at the pivot stays where it was.
      float centre = (mn.Axis(a) + mx.Axis(a)) * 0.5f - excess * (pivot.Axis(a) - 0.5f);
      mn.Axis(a) = centre - viewSize * 0.5f;
      mx.Axis(a) = centre + viewSize * 0.5f;
    }
  }
  content = {mn, mx};
  return true;
}

// Returns the shift that brings the content back over the view once it has moved by delta; zero
// means it is in range.
Vec2 ScrollRect::CalculateOffset(const Box& view, const Box& content, Vec2 delta) const {
  Vec2 offset;
  if (movementType_ == MovementType::Unrestricted) return offset;
  Vec2 mn = content.min + delta, mx = content.max + delta;
  if (horizontal_) {
    float maxOffset = view.max.x - mx.x, minOffset = view.min.x - mn.x;
    if (minOffset < -0.001f)
      offset.x = minOffset;
    else if (maxOffset > 0.001f)
      offset.x = maxOffset;
  }
  if (vertical_) {
    float maxOffset = view.max.y - mx.y, minOffset = view.min.y - mn.y;
    // Bounds widens small content to the view's size, so a gap at both ends cannot occur and the
    // order of the tests does not matter.
    if (maxOffset > 0.001f)
      offset.y = maxOffset;
    else if (minOffset < -0.001f)
      offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vec2 p) {
  RectTransform* c = content_.Get();
  if (!c) return;
  Vec2 cur = c->anchoredPosition();
  if (!horizontal_) p.x = cur.x;
  if (!vertical_) p.y = cur.y;
  if (!(p == cur)) c->SetAnchoredPosition(p);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
  // Ends a glide, but an Elastic pull-back still runs because it depends on the offset, not on the
  // velocity.
  velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content_.Get() || !LocalCursor(e.position, pointerStart_)) return;
  contentStart_ = content_->anchoredPosition();
  prevPosition_ = contentStart_;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* c = content_.Get();
  Vec2 cursor;
  if (!dragging_ || !c || !LocalCursor(e.position, cursor)) return;
  // Measured from the drag's start rather than step by step, so travel lost at an edge is
  // recovered when the cursor comes back.
  Vec2 position = contentStart_ + (cursor - pointerStart_);
  Box view, content;
  if (Bounds(view, content)) {
    Vec2 offset = CalculateOffset(view, content, position - c->anchoredPosition());
    position += offset;
    // The offset has already put the content on the edge; Elastic gives part of the overshoot
    // back. Pulled 100 past the edge of a 100 wide view, it rests about 35.5 past it.
    if (movementType_ == MovementType::Elastic) {
      if (offset.x != 0) position.x -= RubberDelta(offset.x, view.max.x - view.min.x);
      if (offset.y != 0) position.y -= RubberDelta(offset.y, view.max.y - view.min.y);
    }
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  // The velocity is kept, as the glide starts from it.
  dragging_ = false;
}

void ScrollRect::OnDisabled() {
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::OnAfterFrame() {
  RectTransform* c = content_.Get();
  if (!c) return;
  float dt = scene().time().unscaledDeltaTime();
  // Also protects the division by dt in the velocity sampling below.
  if (dt <= 0) return;
  Box view, content;
  if (!Bounds(view, content)) return;
  Vec2 offset = CalculateOffset(view, content, {});
  if (!dragging_ && (!(offset == Vec2{}) || !(velocity_ == Vec2{}))) {
    Vec2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      if (movementType_ == MovementType::Elastic && offset.Axis(a) != 0) {
        float speed = velocity_.Axis(a);
        position.Axis(a) =
            SmoothDamp(position.Axis(a), position.Axis(a) + offset.Axis(a), speed, elasticity_, dt);
        if (std::fabs(speed) < 1) speed = 0;
        velocity_.Axis(a) = speed;
      } else if (inertia_) {
        // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, half a
        // second leaves about 37% of the speed.
        velocity_.Axis(a) *= std::pow(decelerationRate_, dt);
        if (std::fabs(velocity_.Axis(a)) < 1) velocity_.Axis(a) = 0;
        position.Axis(a) += velocity_.Axis(a) * dt;
      } else {
        velocity_.Axis(a) = 0;
      }
    }
    if (movementType_ == MovementType::Clamped)
      position += CalculateOffset(view, content, position - c->anchoredPosition());
    SetContentPosition(position);
  }
  if (dragging_ && inertia_) {
    Vec2 now = (c->anchoredPosition() - prevPosition_) / dt;
    // Blends towards the latest speed, by 0.2 for a 0.02 s frame, so a pointer held still before
    // release lets the velocity die away.
    velocity_ = Vec2::Lerp(velocity_, now, dt * 10);
  }
  prevPosition_ = c->anchoredPosition();
}

void ScrollRect::Reflect(Reflector& r) {
  r.Field("content", content_);
  r.Field("viewport", viewport_);
  r.Field("horizontal", horizontal_);
  r.Field("vertical", vertical_);
  r.Field("movementType", movementType_);
  r.Field("elasticity", elasticity_);
  r.Field("inertia", inertia_);
  r.Field("decelerationRate", decelerationRate_);
}

}  // namespace morvane
