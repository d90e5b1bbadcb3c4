/*
 * Supplies the geometry tests and list building behind a frame's records. FromMatrix turns a
 * view-projection matrix into six planes, and Intersects tests world-space boxes against them.
 * Interface triangles gather in one shared vertex and index list, where each batch covers a
 * consecutive index range. AddQuad goes through AddTriangles, so both follow the same batching
 * rule.
 */
#include "engine/render/RenderTypes.h"

#include <array>

namespace morvane {

size_t CameraView::triangleCount() const {
  size_t n = 0;
  for (auto& i : items)
    if (i.mesh && i.submesh < i.mesh->submeshes.size()) n += i.mesh->submeshes[i.submesh].size() / 3;
  return n;
}

Frustum Frustum::FromMatrix(const Mat4& m) {
  // Gribb-Hartmann: each plane is row 3 plus or minus another row of the clip matrix.
  Frustum f;
  auto Row = [&](int r) { return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
  auto r3 = Row(3);
  int k = 0;
  for (int r = 0; r < 3; ++r) {
    auto rr = Row(r);
    // With s = -1 then +1, the rows yield right, left, top, bottom, far, near, filling all six
    // slots.
    for (int s = -1; s <= 1; s += 2) {
      float a = r3[0] + s * rr[0], b = r3[1] + s * rr[1], c = r3[2] + s * rr[2], d = r3[3] + s * rr[3];
      float len = std::sqrt(a * a + b * b + c * c);
      // A plane with almost no normal is left unscaled, which avoids dividing by zero.
      if (len < 1e-20f) len = 1;
      f.normal[k] = {a / len, b / len, c / len};
      f.d[k] = d / len;
      ++k;
    }
  }
  return f;
}

bool Frustum::Intersects(const Bounds& b) const {
  for (int i = 0; i < 6; ++i) {
    const Vec3 n = normal[i];
    // The box's half-size along the normal: extents (1, 2, 3) and normal (0.6, 0.8, 0) give 2.2,
    // so the box is rejected once its centre lies more than 2.2 outside.
    float r = b.extents.x * std::fabs(n.x) + b.extents.y * std::fabs(n.y) + b.extents.z * std::fabs(n.z);
    if (Vec3::Dot(n, b.center) + d[i] + r < 0) return false;
  }
  return true;
}

void UiDrawList::Clear() {
  vertices.clear();
  indices.clear();
  batches.clear();
}

namespace {
bool SameClip(const UiBatch& b, const RectF* clip) {
  if (!clip) return !b.clipped;
  return b.clipped && b.clip == *clip;
}
}  // namespace

void UiDrawList::AddTriangles(const std::vector<UiVertex>& verts, const std::vector<uint32_t>& idx,
                              const Texture* texture, const RectF* clip) {
  if (idx.empty()) return;
  // Only the last batch can be extended, since joining an earlier one would change the drawing
  // order.
  if (batches.empty() || batches.back().texture != texture || !SameClip(batches.back(), clip)) {
    UiBatch b;
    b.texture = texture;
    b.firstIndex = static_cast<uint32_t>(indices.size());
    if (clip) {
      b.clipped = true;
      b.clip = *clip;
    }
    batches.push_back(b);
  }
  // Taken before the insert: with 4 vertices present, indices 0, 1, 2 become 4, 5, 6.
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), verts.begin(), verts.end());
  for (uint32_t i : idx) indices.push_back(base + i);
  batches.back().indexCount += static_cast<uint32_t>(idx.size());
}

void UiDrawList::AddQuad(RectF r, RectF uv, Rgba color, const Texture* texture, const RectF* clip) {
  std::vector<UiVertex> v = {{{r.x, r.y}, {uv.x, uv.y}, color},
                             {{r.xMax(), r.y}, {uv.xMax(), uv.y}, color},
                             {{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMax()}, color},
                             {{r.x, r.yMax()}, {uv.x, uv.yMax()}, color}};
  AddTriangles(v, {0, 1, 2, 0, 2, 3}, texture, clip);
}

}  // namespace morvane
