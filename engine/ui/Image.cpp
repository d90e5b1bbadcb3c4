/*
 * Builds the triangles that show a sprite, or a plain colour, inside the node's rectangle.
 * PopulateMesh finds the rectangle and the sprite's part of the texture, then passes both to the
 * builder for the image type: one quad, a three by three grid with fixed borders, or a partial
 * fill. The builders only add to the mesh, so it must be cleared first. The grid falls back to the
 * single quad when the sprite has no texture or no borders.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(Image);

RectF Image::SpriteUv() const {
  // Without a usable texture the whole 0 to 1 range is returned, which also avoids dividing by a
  // zero size.
  if (!sprite_ || !sprite_->texture || sprite_->texture->width <= 0 || sprite_->texture->height <= 0)
    return {0, 0, 1, 1};
  RectF p = sprite_->pixelRect();
  float w = static_cast<float>(sprite_->texture->width), h = static_cast<float>(sprite_->texture->height);
  return {p.x / w, p.y / h, p.width / w, p.height / h};
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite_) return;
  RectF p = sprite_->pixelRect();
  // 100 pixels per unit keeps one local unit per pixel; at 200, a sprite 100 pixels wide becomes
  // 50 units wide.
  float k = sprite_->pixelsPerUnit > 0 ? 100.0f / sprite_->pixelsPerUnit : 1.0f;
  // The anchors are brought together first, so that the size delta is the whole size and not an
  // addition to a stretched one.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({p.width * k, p.height * k});
}

void Image::PopulateMesh(UiMesh& mesh) const {
  mesh.Clear();
  RectTransform* rt = rectTransform();
  if (!rt) return;
  RectF r = rt->rect();
  RectF uv = SpriteUv();
  switch (type_) {
    case ImageType::Simple:
      Simple(mesh, r, uv);
      break;
    case ImageType::Sliced:
    case ImageType::Tiled:
      Sliced(mesh, r, uv);
      break;
    case ImageType::Filled:
      Filled(mesh, r, uv);
      break;
  }
}

void Image::Simple(UiMesh& m, RectF r, RectF uv) const {
  if (preserveAspect_ && sprite_) {
    RectF p = sprite_->pixelRect();
    if (p.width > 0 && p.height > 0 && r.width > 0 && r.height > 0) {
      float spriteAspect = p.width / p.height, rectAspect = r.width / r.height;
      RectTransform* rt = rectTransform();
      Vec2 pivot = rt ? rt->pivot() : Vec2{0.5f, 0.5f};
      if (spriteAspect > rectAspect) {
        float h = r.width / spriteAspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
      } else {
        // The rectangle is relatively wider than the sprite, so the width shrinks and the pivot
        // shares out the spare room: a square sprite in 200 by 100 becomes 100 wide and, with
        // pivot 0.5, moves right by 50.
        float w = r.height * spriteAspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
      }
    }
  }
  m.AddQuad({r.x, r.y}, {r.xMax(), r.yMax()}, {uv.x, uv.y}, {uv.xMax(), uv.yMax()}, drawColor());
}

void Image::Sliced(UiMesh& m, RectF r, RectF uv) const {
  if (!sprite_ || !sprite_->texture) return Simple(m, r, uv);
  RectF b = sprite_->border;  // left, bottom, right, top in pixels
  if (b.x <= 0 && b.y <= 0 && b.width <= 0 && b.height <= 0) return Simple(m, r, uv);
  float k = sprite_->pixelsPerUnit > 0 ? 100.0f / sprite_->pixelsPerUnit : 1.0f;
  float left = b.x * k, bottom = b.y * k, right = b.width * k, top = b.height * k;
  // A rectangle smaller than its borders shrinks them rather than turning the middle inside out.
  if (left + right > r.width && left + right > 0) {
    // Both sides shrink by the same factor: borders of 30 and 30 in a width of 40 become 20 each,
    // leaving a middle of no width that the loop skips.
    float s = r.width / (left + right);
    left *= s;
    right *= s;
  }
  if (bottom + top > r.height && bottom + top > 0) {
    float s = r.height / (bottom + top);
    bottom *= s;
    top *= s;
  }
  float tw = static_cast<float>(sprite_->texture->width), th = static_cast<float>(sprite_->texture->height);
  float xs[4] = {r.x, r.x + left, r.xMax() - right, r.xMax()};
  float ys[4] = {r.y, r.y + bottom, r.yMax() - top, r.yMax()};
  // The texture cuts use the unscaled border pixels, so shrunken corners squeeze their picture and
  // don't crop it.
  float us[4] = {uv.x, uv.x + b.x / tw, uv.xMax() - b.width / tw, uv.xMax()};
  float vs[4] = {uv.y, uv.y + b.y / th, uv.yMax() - b.height / th, uv.yMax()};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !fillCenter_) continue;
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      m.AddQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, drawColor());
    }
}

namespace {

// Distance from c along d to the rectangle's boundary (c inside or on it).
float ExitDistance(RectF r, Vec2 c, Vec2 d) {
  float best = -1;
  auto consider = [&](float t) {
    // Only crossings ahead count, and the nearest wins. Ignoring zero distances matters because
    // radial centres can lie on an edge or corner, where that edge would otherwise end the ray at
    // once.
    if (t > 1e-6f && (best < 0 || t < best)) best = t;
  };
  if (d.x > 1e-6f) consider((r.xMax() - c.x) / d.x);
  if (d.x < -1e-6f) consider((r.x - c.x) / d.x);
  if (d.y > 1e-6f) consider((r.yMax() - c.y) / d.y);
  if (d.y < -1e-6f) consider((r.y - c.y) / d.y);
  return best < 0 ? 0 : best;
}

}  // namespace

void Image::Filled(UiMesh& m, RectF r, RectF uv) const {
  float f = fillAmount_;
  if (f <= 0) return;
  Rgba col = drawColor();
  // Texture coordinates follow from the position in the full rectangle, so a partial fill uncovers
  // the sprite without squeezing it.
  auto uvAt = [&](Vec2 p) {
    float u = r.width != 0 ? (p.x - r.x) / r.width : 0, v = r.height != 0 ? (p.y - r.y) / r.height : 0;
    return Vec2{uv.x + u * uv.width, uv.y + v * uv.height};
  };
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    RectF part = r;
    if (fillMethod_ == FillMethod::Horizontal) {
      part.width = r.width * f;
      // Origin 1 fills from the far edge: with width 200 and amount 0.25 the part is 50 wide and
      // starts 150 in.
      if (fillOrigin_ == 1) part.x = r.xMax() - part.width;
    } else {
      part.height = r.height * f;
      if (fillOrigin_ == 1) part.y = r.yMax() - part.height;
    }
    Vec2 p0{part.x, part.y}, p1{part.xMax(), part.yMax()};
    m.AddQuad(p0, p1, uvAt(p0), uvAt(p1), col);
    return;
  }
  // Radial: a fan around a centre, starting on one edge and sweeping f of the full turn.
  Vec2 c;
  float start = 0, total = 360;  // degrees; start is where a clockwise sweep begins
  // Wraps any origin into 0 to 3, negative ones too: -1 becomes 3.
  int o = ((fillOrigin_ % 4) + 4) % 4;
  if (fillMethod_ == FillMethod::Radial90) {
    total = 90;
    const Vec2 corners[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    // Angles are 0 to the right and grow counter-clockwise. From the lower-left corner a clockwise
    // sweep starts at 90, straight up, and ends at 0, along the bottom edge. The order must match
    // the corners above.
    const float starts[4] = {90, 0, 270, 180};
    c = corners[o];
    start = starts[o];
  } else if (fillMethod_ == FillMethod::Radial180) {
    total = 180;
    const Vec2 mids[4] = {{r.x + r.width * 0.5f, r.y},
                          {r.x, r.y + r.height * 0.5f},
                          {r.x + r.width * 0.5f, r.yMax()},
                          {r.xMax(), r.y + r.height * 0.5f}};
    const float starts[4] = {180, 90, 0, 270};
    c = mids[o];
    start = starts[o];
  } else {
    c = r.center();
    const float starts[4] = {270, 0, 90, 180};
    start = starts[o];
  }
  float sweep = total * f;
  float dir = -1;  // clockwise: decreasing angle
  if (!fillClockwise_) {
    // Counter-clockwise sweeps begin where a full clockwise sweep would end.
    if (total < 360) start -= total;
    dir = 1;
  }
  auto point = [&](float deg) {
    Vec2 d{std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad)};
    return c + d * ExitDistance(r, c, d);
  };
  // A point on the outline and its angle from the start, measured in the sweep's direction.
  struct Step {
    float along;
    Vec2 p;
  };
  std::vector<Step> steps;
  steps.push_back({0, point(start)});
  const Vec2 corners[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
  for (Vec2 k : corners) {
    Vec2 d = k - c;
    if (d.SqrMagnitude() < 1e-10f) continue;
    float a = std::atan2(d.y, d.x) * kRad2Deg;
    // Adding 720 keeps the argument positive, since fmod keeps the sign. In a square swept
    // clockwise from 90, the corner at 45 gives 765 and so 45. Corners strictly inside the sweep
    // become fan points; without them a triangle would cut straight across the corner.
    float along = std::fmod((a - start) * dir + 720.0f, 360.0f);
    if (along > 1e-4f && along < sweep - 1e-4f) steps.push_back({along, k});
  }
  steps.push_back({sweep, point(start + dir * sweep)});
  // The first and last steps are the ends of the sweep and stay in place; only the corners between
  // them need ordering.
  std::sort(steps.begin() + 1, steps.end() - 1,
            [](const Step& a, const Step& b) { return a.along < b.along; });
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    Vec2 a = steps[i].p, b = steps[i + 1].p;
    // Wind counter-clockwise for renderers that cull.
    if (dir < 0) std::swap(a, b);
    m.AddTriangle({c, uvAt(c), col}, {a, uvAt(a), col}, {b, uvAt(b), col});
  }
}

void Image::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Field("sprite", sprite_);
  r.Field("imageType", type_);  // "type" names the component in scene data
  r.Field("fillMethod", fillMethod_);
  r.Field("fillAmount", fillAmount_);
  r.Field("fillOrigin", fillOrigin_);
  r.Field("fillClockwise", fillClockwise_);
  r.Field("fillCenter", fillCenter_);
  r.Field("preserveAspect", preserveAspect_);
  // Loaded values bypass any setter, and an amount above 1 would draw beyond the rectangle or
  // sweep past the full angle.
  fillAmount_ = Clamp01(fillAmount_);
}

}  // namespace morvane
