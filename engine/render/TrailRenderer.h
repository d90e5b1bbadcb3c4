// A streak behind a moving node: it records the node's world position each frame and drops the
// points older than `time`. Drawn as a camera-facing strip narrowing from startWidth to endWidth.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace morvane {

class TrailRenderer : public Renderer {
  MORVANE_COMPONENT(TrailRenderer)
 public:
  /// Lifetime of a point in seconds; 0 shows no trail.
  float time = 5.0f;
  float startWidth = 1.0f, endWidth = 0.0f;
  Rgba startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
  /// A new point is recorded only this far from the last one.
  float minVertexDistance = 0.1f;
  /// While false no point is added; the old ones still run out.
  bool emitting = true;

  struct Point {
    Vec3 position;
    /// Scene time (scaled) when it was recorded.
    float time = 0;
  };

  /// Removes every recorded point.
  void Clear() { points_.clear(); }
  /// Recorded points; the drawn streak also reaches the node's current position.
  int positionCount() const { return static_cast<int>(points_.size()); }
  const std::vector<Point>& points() const { return points_; }
  /// Records the node's position and drops expired points (the render system calls it each frame).
  void Advance();

  Bounds bounds() const override;
  void Collect(RenderCollector& out) const override;
  void Animate(float) override { Advance(); }
  bool animates() const override { return true; }
  void OnEnabled() override;
  void Reflect(Reflector& r) override;

 private:
  std::vector<Point> points_;
};

}  // namespace morvane
