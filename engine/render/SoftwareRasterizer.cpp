/*
 * Turns camera views and interface draw lists into pixels on the CPU. DrawView clears the view's
 * rectangle, transforms and lights the vertices of each item, cuts triangles at the near plane and
 * passes the pieces to Raster, which tests depth, interpolates and blends them into the target.
 * DrawOverlay feeds the same Raster with flat interface triangles and no depth buffer. Depth stays
 * in the rasterizer between calls, so a view that does not clear is tested against what earlier
 * views left there. Colours remain unclamped floats until Blend turns them into bytes.
 */
#include "engine/render/SoftwareRasterizer.h"

#include <algorithm>
#include <array>

namespace morvane {

namespace {

struct Vec4 {
  float x, y, z, w;
};

// Transforms a point (w taken as 1) and keeps the resulting w undivided: near clipping and
// perspective-correct interpolation both need it.
Vec4 Mul(const Mat4& m, Vec3 p) {
  return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
          m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
          m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3),
          m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3)};
}

// A vertex after the vertex stage.
struct ClipVertex {
  Vec4 clip;
  Vec2 uv;
  Rgba color;  // material colour x tint x vertex colour x lighting
};

// Interpolates before the divide by w, where position, uv and colour all vary linearly along an
// edge, so a cut edge keeps its texture and shading in place.
ClipVertex LerpVertex(const ClipVertex& a, const ClipVertex& b, float t) {
  ClipVertex r;
  r.clip = {a.clip.x + (b.clip.x - a.clip.x) * t, a.clip.y + (b.clip.y - a.clip.y) * t,
            a.clip.z + (b.clip.z - a.clip.z) * t, a.clip.w + (b.clip.w - a.clip.w) * t};
  r.uv = a.uv + (b.uv - a.uv) * t;
  r.color = {a.color.r + (b.color.r - a.color.r) * t, a.color.g + (b.color.g - a.color.g) * t,
             a.color.b + (b.color.b - a.color.b) * t, a.color.a + (b.color.a - a.color.a) * t};
  return r;
}

Rgba Mul(Rgba a, Rgba b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The match is exact and case-sensitive; any other shader name is drawn with its unlit colour.
bool IsLit(const std::string& shader) {
  return shader == "Standard" || shader == "Diffuse" || shader == "Cutout";
}

// Without readable pixels the result is white, which leaves the colour it multiplies unchanged.
// Coordinates repeat: u = -0.25 becomes 0.75, which in a texture 4 wide is column 3. The min() is
// needed because a tiny negative u can round up to exactly 1.
Rgba Sample(const Texture* t, Vec2 uv) {
  if (!t || t->pixels.empty() || t->width <= 0 || t->height <= 0) return Rgba::White();
  float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
  int x = std::min(t->width - 1, static_cast<int>(u * t->width));
  int y = std::min(t->height - 1, static_cast<int>(v * t->height));
  return t->GetPixel(x, y);
}

// Writes one RGBA pixel at p. Rounding is to the nearest byte, so 0.5 gives 128, and sums above 1
// saturate instead of wrapping.
void Blend(uint8_t* p, Rgba c, BlendMode mode) {
  auto q = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
  if (mode == BlendMode::Opaque) {
    p[0] = q(c.r);
    p[1] = q(c.g);
    p[2] = q(c.b);
    p[3] = q(c.a);
    return;
  }
  float dr = p[0] / 255.0f, dg = p[1] / 255.0f, db = p[2] / 255.0f, da = p[3] / 255.0f;
  float a = Clamp01(c.a);
  if (mode == BlendMode::Additive) {
    p[0] = q(dr + c.r * a);
    p[1] = q(dg + c.g * a);
    p[2] = q(db + c.b * a);
    p[3] = q(da + a);
  } else {
    p[0] = q(c.r * a + dr * (1 - a));
    p[1] = q(c.g * a + dg * (1 - a));
    p[2] = q(c.b * a + db * (1 - a));
    // Coverage accumulates: 0.5 drawn over 0.5 leaves 0.75.
    p[3] = q(a + da * (1 - a));
  }
}

// One screen-space triangle with perspective-correct attributes.
struct Raster {
  // Borrows the target and depth buffer, which must outlive it. Triangle does not check their
  // sizes: pixels needs four bytes per pixel and depth one float per pixel of the target.
  Raster(Texture& t, std::vector<float>* d, RectF a, RectF s) : target(t), depth(d), area(a), scissor(s) {}
  Texture& target;
  std::vector<float>* depth;  // null: no depth test
  RectF area;                 // where clip space [-1, 1] lands, in pixels
  RectF scissor;              // pixels that may be touched
  BlendMode blend = BlendMode::Opaque;
  bool zTest = true, zWrite = true;
  CullMode cull = CullMode::Off;
  const Texture* texture = nullptr;
  Vec2 tiling{1, 1}, offset;

  void Triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, bool perspective) {
    const ClipVertex* v[3] = {&a, &b, &c};
    float sx[3], sy[3], sz[3], iw[3];
    for (int i = 0; i < 3; ++i) {
      // Overlay vertices are already flat, so a w of 1 makes the weights below plain linear ones.
      float w = perspective ? v[i]->clip.w : 1.0f;
      iw[i] = 1.0f / w;
      sx[i] = area.x + (v[i]->clip.x * iw[i] * 0.5f + 0.5f) * area.width;
      sy[i] = area.y + (v[i]->clip.y * iw[i] * 0.5f + 0.5f) * area.height;
      sz[i] = v[i]->clip.z * iw[i];
    }
    // Twice the signed area. Dividing the edge functions by it cancels the winding, so inside
    // weights are positive either way round. For (0,0), (4,0), (0,4) it is 16, and the pixel
    // centre (0.5, 0.5) gets weights 0.75, 0.125 and 0.125.
    float area2 = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    // A sliver this thin would make the divisions by area2 blow up.
    if (std::fabs(area2) < 1e-12f) return;
    // Front faces are clockwise on screen: negative area.
    if (cull == CullMode::Back && area2 > 0) return;
    if (cull == CullMode::Front && area2 < 0) return;
    int x0 =
        std::max(static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))), static_cast<int>(scissor.x));
    // The last column is inclusive: a scissor ending at 100 gives 99.
    int x1 = std::min(static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))),
                      static_cast<int>(scissor.xMax() + 0.5f) - 1);
    int y0 =
        std::max(static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))), static_cast<int>(scissor.y));
    int y1 = std::min(static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))),
                      static_cast<int>(scissor.yMax() + 0.5f) - 1);
    // The scissor may reach outside the target, so this clamp is what keeps the pixel and depth
    // indices in range. An empty range simply skips the loops.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, target.width - 1);
    y1 = std::min(y1, target.height - 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        float w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area2;
        float w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area2;
        float w2 = 1.0f - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        // Depth after the divide is linear on screen, so it takes the plain weights, unlike uv and
        // colour.
        float z = w0 * sz[0] + w1 * sz[1] + w2 * sz[2];
        // Only the near plane is cut as geometry; anything beyond the far plane is dropped here,
        // pixel by pixel.
        if (z < -1 || z > 1) continue;
        size_t di = static_cast<size_t>(y) * target.width + x;
        // At equal depth the pixel drawn first stays.
        if (depth && zTest && z >= (*depth)[di]) continue;
        // Perspective-correct weights.
        float p0 = w0 * iw[0], p1 = w1 * iw[1], p2 = w2 * iw[2];
        // Normalises the 1/w weights. Halfway between vertices with w 1 and 3, 0.5 and 0.167
        // become 0.75 and 0.25, so the nearer vertex counts for more.
        float s = p0 + p1 + p2;
        p0 /= s;
        p1 /= s;
        p2 /= s;
        Vec2 uv = a.uv * p0 + b.uv * p1 + c.uv * p2;
        Rgba col{a.color.r * p0 + b.color.r * p1 + c.color.r * p2,
                 a.color.g * p0 + b.color.g * p1 + c.color.g * p2,
                 a.color.b * p0 + b.color.b * p1 + c.color.b * p2,
                 a.color.a * p0 + b.color.a * p1 + c.color.a * p2};
        if (texture)
          col = Mul(col, Sample(texture, {uv.x * tiling.x + offset.x, uv.y * tiling.y + offset.y}));
        Blend(&target.pixels[di * 4], col, blend);
        if (depth && zWrite) (*depth)[di] = z;
      }
  }
};

}  // namespace

// "_Blend" matters only when the material has a "_SpaceColor"; otherwise its plain colour is used.
Rgba SoftwareRasterizer::SkyColor(const Material* sky, Rgba fallback) {
  if (!sky) return fallback;
  Rgba c = sky->color();
  if (sky->HasColor("_SpaceColor")) c = Rgba::Lerp(c, sky->GetColor("_SpaceColor"), sky->GetFloat("_Blend"));
  return c;
}

void SoftwareRasterizer::DrawView(const FrameInfo& frame, const CameraView& view, Texture& target) {
  if (target.width <= 0 || target.height <= 0) return;
  if (target.pixels.empty()) target.pixels.assign(static_cast<size_t>(target.width) * target.height * 4, 0);
  // The buffer is matched by size, not by target, so when targets of one size take turns it is the
  // view's clear that separates them. New buffers start at 1, the far plane.
  if (depthW_ != target.width || depthH_ != target.height) {
    depthW_ = target.width;
    depthH_ = target.height;
    depth_.assign(static_cast<size_t>(depthW_) * depthH_, 1.0f);
  }
  RectF area = view.pixelRect;
  int ax0 = std::max(0, static_cast<int>(area.x)), ay0 = std::max(0, static_cast<int>(area.y));
  int ax1 = std::min(target.width, static_cast<int>(area.xMax() + 0.5f));
  int ay1 = std::min(target.height, static_cast<int>(area.yMax() + 0.5f));
  // Only the view's own rectangle is cleared, which lets several views share a target. Depth is
  // reset for each mode but Nothing; colour is also kept for Depth.
  if (view.clearFlags != CameraClearFlags::Nothing) {
    bool colour = view.clearFlags != CameraClearFlags::Depth;
    Rgba c = view.clearFlags == CameraClearFlags::Skybox ? SkyColor(view.sky, view.backgroundColor)
                                                         : view.backgroundColor;
    for (int y = ay0; y < ay1; ++y)
      for (int x = ax0; x < ax1; ++x) {
        size_t i = static_cast<size_t>(y) * target.width + x;
        depth_[i] = 1.0f;
        if (colour) Blend(&target.pixels[i * 4], c, BlendMode::Opaque);
      }
  }
  std::vector<ClipVertex> verts;
  for (const DrawItem& item : view.items) {
    if (!item.mesh || !item.material || item.submesh >= item.mesh->submeshes.size()) continue;
    const Mesh& m = *item.mesh;
    const Material& mat = *item.material;
    const bool lit = IsLit(mat.shader());
    const Rgba base = Mul(mat.color(), item.tint);
    // Skinning needs one bone index per vertex. A bone matrix already maps mesh space to world, so
    // it replaces the item's model matrix; an index past boneCount falls back to that matrix.
    const bool skinned = item.boneCount > 0 && m.boneIndices.size() == m.vertices.size();
    verts.resize(m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
      const Mat4& model = skinned && m.boneIndices[i] < item.boneCount
                              ? view.bones[item.boneOffset + m.boneIndices[i]]
                              : item.model;
      Vec3 world = model.MultiplyPoint3x4(m.vertices[i]);
      ClipVertex& v = verts[i];
      Vec4 c = Mul(view.viewProjection, world);
      v.clip = c;
      v.uv = i < m.uv.size() ? m.uv[i] : Vec2{};
      Rgba col = i < m.colors.size() ? Mul(base, m.colors[i]) : base;
      // The direction points the way the light travels, hence the negation. With ambient 0.2, a
      // white light at 60 degrees to the normal adds 0.5 for a total of 0.7. Alpha is left unlit.
      if (lit && i < m.normals.size()) {
        Vec3 n = model.MultiplyVector(m.normals[i]).Normalized();
        Rgba light = frame.ambient;
        for (const LightInfo& l : frame.lights) {
          if (l.type != LightType::Directional) continue;
          float d = std::max(0.0f, Vec3::Dot(n, -l.direction));
          light = {light.r + l.color.r * d, light.g + l.color.g * d, light.b + l.color.b * d, light.a};
        }
        col = {col.r * light.r, col.g * light.g, col.b * light.b, col.a};
      }
      v.color = col;
    }
    // Using the area as scissor keeps triangles that overflow the view out of its neighbours.
    Raster r(target, &depth_, area, area);
    r.blend = mat.blend();
    // Blended surfaces are still tested against depth but never write it, so they do not hide what
    // is drawn behind them later.
    r.zWrite = mat.zWrite() && mat.blend() == BlendMode::Opaque;
    r.cull = mat.cull();
    r.texture = item.mainTexture ? item.mainTexture : mat.mainTexture().get();
    // Tiling and offset belong to the material's own texture; an item's override is sampled with
    // the mesh's uv as it is.
    if (!item.mainTexture) {
      r.tiling = mat.mainTextureScale();
      r.offset = mat.mainTextureOffset();
    }
    const auto& idx = m.submeshes[item.submesh];
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      if (idx[t] >= verts.size() || idx[t + 1] >= verts.size() || idx[t + 2] >= verts.size()) continue;
      // Clip against the near plane (z >= -w); the screen bounds clip the rest.
      std::array<ClipVertex, 3> in = {verts[idx[t]], verts[idx[t + 1]], verts[idx[t + 2]]};
      // One plane cuts a triangle into at most four corners.
      std::array<ClipVertex, 4> out;
      int n = 0;
      for (int k = 0; k < 3; ++k) {
        const ClipVertex& p = in[k];
        const ClipVertex& q = in[(k + 1) % 3];
        // Signed distances to the near plane. The cut lies where they reach zero: 1 and -3 give t
        // = 0.25. The signs differ there, so the divisor cannot be zero.
        float dp = p.clip.z + p.clip.w, dq = q.clip.z + q.clip.w;
        if (dp >= 0) out[n++] = p;
        if ((dp >= 0) != (dq >= 0)) out[n++] = LerpVertex(p, q, dp / (dp - dq));
      }
      // Draws the corners as a fan: none, one or two triangles. They were collected in edge order,
      // so the winding that culling relies on survives.
      for (int k = 1; k + 1 < n; ++k) r.Triangle(out[0], out[k], out[k + 1], true);
    }
  }
  ++target.version;
}

void SoftwareRasterizer::DrawOverlay(const UiDrawList& ui, Texture& target) {
  if (target.width <= 0 || target.height <= 0) return;
  if (target.pixels.empty()) target.pixels.assign(static_cast<size_t>(target.width) * target.height * 4, 0);
  const RectF full{0, 0, static_cast<float>(target.width), static_cast<float>(target.height)};
  for (const UiBatch& b : ui.batches) {
    // With no depth buffer, order decides: later triangles cover earlier ones.
    Raster r(target, nullptr, full, b.clipped ? b.clip : full);
    r.blend = BlendMode::Alpha;
    r.texture = b.texture;
    // Added as size_t so the sum cannot wrap in 32 bits, then capped at the indices that exist.
    const size_t end = std::min<size_t>(ui.indices.size(), static_cast<size_t>(b.firstIndex) + b.indexCount);
    for (size_t i = b.firstIndex; i + 2 < end; i += 3) {
      ClipVertex cv[3];
      bool ok = true;
      for (int k = 0; k < 3; ++k) {
        uint32_t vi = ui.indices[i + k];
        if (vi >= ui.vertices.size()) {
          ok = false;
          break;
        }
        const UiVertex& u = ui.vertices[vi];
        // Raster maps this straight back to pixels: x = 50 of 200 becomes -0.5, then 50 again. y
        // is not flipped, so it counts up from row 0.
        cv[k].clip = {u.position.x / full.width * 2 - 1, u.position.y / full.height * 2 - 1, 0, 1};
        cv[k].uv = u.uv;
        cv[k].color = u.color;
      }
      if (ok) r.Triangle(cv[0], cv[1], cv[2], false);
    }
  }
  ++target.version;
}

}  // namespace morvane
