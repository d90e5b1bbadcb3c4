/*
 * Records where a node has been and draws the path as a strip of quads turned to the camera.
 * Advance maintains the points, oldest first, and Collect rebuilds the strip from a copy for the
 * view being drawn, so it leaves the recorded points alone.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(TrailRenderer);

void TrailRenderer::OnEnabled() {
  // A pooled weapon coming back must not draw a streak from where it was parked.
  points_.clear();
  Renderer::OnEnabled();
}

void TrailRenderer::Advance() {
  const float now = scene().time().time();
  if (time <= 0) {
    points_.clear();
    return;
  }
  // Points are in time order, so the expired ones form a prefix and the scan can stop at the first
  // live one.
  size_t drop = 0;
  while (drop < points_.size() && now - points_[drop].time > time) ++drop;
  points_.erase(points_.begin(), points_.begin() + static_cast<long>(drop));
  if (!emitting) return;
  Vec3 p = node()->position();
  if (points_.empty() || Vec3::Distance(points_.back().position, p) >= minVertexDistance)
    points_.push_back({p, now});
}

Bounds TrailRenderer::bounds() const {
  if (points_.empty()) return {node()->position(), {}};
  Vec3 mn = points_[0].position, mx = mn;
  for (auto& p : points_) {
    mn = Vec3::Min(mn, p.position);
    mx = Vec3::Max(mx, p.position);
  }
  // The points are only the centre line; half the larger width covers the strip's edges.
  float w = std::max(startWidth, endWidth) * 0.5f;
  return Bounds::FromMinMax(mn - Vec3{w, w, w}, mx + Vec3{w, w, w});
}

void TrailRenderer::Collect(RenderCollector& out) const {
  // Also protects the division by time below.
  if (points_.empty() || time <= 0) return;
  const CameraView& v = out.view();
  const float now = scene().time().time();
  // The recorded points, then the node itself as the head so the streak never lags behind it.
  std::vector<Point> pts = points_;
  if (emitting && Vec3::Distance(pts.back().position, node()->position()) > 1e-4f)
    pts.push_back({node()->position(), now});
  if (pts.size() < 2) return;
  Mesh& m = out.Scratch();
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    Vec3 p = pts[i].position;
    // The last point has no successor and uses the segment before it; the size check above
    // guarantees there is one.
    Vec3 along = i + 1 < n ? pts[i + 1].position - p : p - pts[i - 1].position;
    Vec3 side = Vec3::Cross(along, v.position - p).Normalized();
    // Happens when the segment points straight at the camera or has no length, leaving no sideways
    // direction.
    if (side.SqrMagnitude() == 0) side = v.right;
    // 0 at the head (newest), 1 at the tail.
    float age = Clamp01((now - pts[i].time) / time);
    float w = Lerp(startWidth, endWidth, age) * 0.5f;
    Rgba c = Rgba::Lerp(startColor, endColor, age);
    Vec3 nrm = (v.position - p).Normalized();
    m.vertices.insert(m.vertices.end(), {p - side * w, p + side * w});
    m.normals.insert(m.normals.end(), {nrm, nrm});
    // Runs by point index, not distance: 0 at the oldest point, 1 at the newest.
    float u = n > 1 ? static_cast<float>(i) / (n - 1) : 0;
    m.uv.insert(m.uv.end(), {{u, 0}, {u, 1}});
    m.colors.insert(m.colors.end(), {c, c});
  }
  auto& tris = m.submeshes[0];
  for (uint32_t i = 0; i + 1 < n; ++i) {
    // Each point added two vertices, so segment i joins pair 2i, 2i+1 to the next pair.
    uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    // Face the camera: clockwise seen from it.
    Vec3 face = Vec3::Cross(m.vertices[c] - m.vertices[a], m.vertices[b] - m.vertices[a]);
    if (Vec3::Dot(face, m.normals[a]) >= 0)
      tris.insert(tris.end(), {a, c, b, b, c, d});
    else
      tris.insert(tris.end(), {a, b, c, b, d, c});
  }
  m.RecalculateBounds();
  static const std::vector<MaterialRef> kDefault = {Material::Default("Trail")};
  // The vertices are already in world space, so the node's transform must not be applied again.
  out.AddMesh(m, Mat4::Identity(), sharedMaterials.empty() ? kDefault : sharedMaterials, sortingOrder);
}

void TrailRenderer::Reflect(Reflector& r) {
  Renderer::Reflect(r);
  r.Field("time", time);
  r.Field("startWidth", startWidth);
  r.Field("endWidth", endWidth);
  r.Field("startColor", startColor);
  r.Field("endColor", endColor);
  r.Field("minVertexDistance", minVertexDistance);
  r.Field("emitting", emitting);
}

}  // namespace morvane
