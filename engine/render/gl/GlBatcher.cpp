#include "engine/render/gl/GlBatcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "engine/mesh/Mesh.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/GlSkyPass.h"

namespace morvane {

namespace {

// Below this many vertices a mesh seen once is cheaper copied into the stream than drawn alone
// (the pieces a cut leaves are each a mesh of their own, of a few hundred to a thousand vertices).
constexpr size_t kStreamMaxVertices = 1400;
// Transparent meshes above this many vertices are drawn alone.
constexpr size_t kTransparentStreamMaxVertices = 1200;
// A static mesh drawn this often in one material run is instanced even when small.
constexpr uint32_t kInstanceMinCount = 8;

bool IsLitShader(const std::string& s) {
  return s == "Standard" || s == "Diffuse" || s == "Cutout" || s == "Lit";
}

const Texture* MainTextureOf(const DrawItem& d) {
  return d.mainTexture ? d.mainTexture : d.material->mainTexture().get();
}

GlDrawState StateOf(const DrawItem& d) {
  const Material& m = *d.material;
  GlDrawState st;
  st.material = &m;
  st.texture = MainTextureOf(d);
  const bool own = d.mainTexture && d.mainTexture != m.mainTexture().get();
  if (!own) {
    st.scale = m.mainTextureScale();
    st.offset = m.mainTextureOffset();
  }
  st.blend = m.blend();
  st.cull = m.cull();
  st.zWrite = m.zWrite() && m.blend() == BlendMode::Opaque;
  st.lit = IsLitShader(m.shader());
  st.fog = GlSkyLook::Fogs(&m);
  if (m.shader() == "Cutout") st.cutoff = m.HasFloat("_Cutoff") ? m.GetFloat("_Cutoff") : 0.5f;
  return st;
}

Rgba Tint(const DrawItem& d) {
  Rgba c = d.material->color();
  return {c.r * d.tint.r, c.g * d.tint.g, c.b * d.tint.b, c.a * d.tint.a};
}

bool Skinned(const DrawItem& d) {
  return d.boneCount > 0 && d.mesh->boneIndices.size() == d.mesh->vertices.size();
}

bool Valid(const DrawItem& d) {
  return d.mesh && d.material && d.submesh < d.mesh->submeshes.size() &&
         !d.mesh->submeshes[d.submesh].empty() && !d.mesh->vertices.empty();
}

// How far along the view an item reaches: its centre's depth plus its radius. Drawing by this,
// nearest first, lets the depth test reject hidden pixels before they are shaded, and puts
// large things that everything stands on (the ground) last.
float Reach(const DrawItem& d) {
  const Mat4& m = d.model;
  float scale = 0;
  for (int c = 0; c < 3; ++c) scale = std::max(scale, Vec3{m.at(0, c), m.at(1, c), m.at(2, c)}.Magnitude());
  return d.depth + d.mesh->bounds.extents.Magnitude() * scale;
}

// The part of the screen (in normalised device coordinates) an item's bounds may cover; all of it
// when a corner lies behind the eye, or for skinned items, whose mesh bounds do not follow the bones.
struct Rect {
  float x0, y0, x1, y1;
};

Rect ScreenRectOf(const CameraView& v, const DrawItem& d) {
  const Rect all{-1e30f, -1e30f, 1e30f, 1e30f};
  if (d.boneCount > 0) return all;
  const Mat4 m = v.viewProjection * d.model;
  const Bounds& b = d.mesh->bounds;
  Rect r{1e30f, 1e30f, -1e30f, -1e30f};
  for (int k = 0; k < 8; ++k) {
    const Vec3 p{b.center.x + ((k & 1) ? b.extents.x : -b.extents.x),
                 b.center.y + ((k & 2) ? b.extents.y : -b.extents.y),
                 b.center.z + ((k & 4) ? b.extents.z : -b.extents.z)};
    const float w = m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3);
    if (!(w > 1e-5f)) return all;
    const float x = (m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3)) / w;
    const float y = (m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3)) / w;
    r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x), std::max(r.y1, y)};
  }
  return r;
}

// A sheet is flat when its thinnest extent is this small a part of its largest.
constexpr float kFlat = 1e-5f;

float Axis(Vec3 v, int i) {
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

void SetAxis(Vec3& v, int i, float value) {
  (i == 0 ? v.x : i == 1 ? v.y : v.z) = value;
}

// Worth checking as a sheet: rigid and flat (by its bounds, cheaply, before the rest).
bool MaySheet(const DrawItem& d) {
  if (d.boneCount > 0 || d.mesh->dynamic) return false;
  const Vec3 e = d.mesh->bounds.extents;
  return std::min(e.x, std::min(e.y, e.z)) <= kFlat * std::max(e.x, std::max(e.y, e.z));
}

// Every vertex of the submesh has the same normal and colour (those it lacks count as one).
bool UniformShade(const Mesh& m, const std::vector<uint32_t>& sub) {
  const bool normals = m.normals.size() == m.vertices.size(), colors = m.colors.size() == m.vertices.size();
  for (uint32_t i : sub) {
    if (normals && !(m.normals[i] == m.normals[sub[0]])) return false;
    if (colors && !(m.colors[i] == m.colors[sub[0]])) return false;
  }
  return true;
}

GlSheetShape FindSheetShape(const Mesh& m, const std::vector<uint32_t>& sub) {
  GlSheetShape s;
  s.sheet = SheetCorners(m, sub, s.corner, s.uv, &s.affine);
  if (s.sheet) s.uniform = UniformShade(m, sub);
  return s;
}

}  // namespace

bool SheetCorners(const Mesh& m, const std::vector<uint32_t>& sub, Vec3 corners[4], Vec2* uv, bool* affine) {
  if (sub.size() < 3 || sub.size() > 3 * 512 || sub.size() % 3) return false;
  Vec3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
  for (uint32_t k : sub) {
    if (k >= m.vertices.size()) return false;
    mn = Vec3::Min(mn, m.vertices[k]);
    mx = Vec3::Max(mx, m.vertices[k]);
  }
  const Vec3 e = mx - mn;
  const int axis = e.x <= e.y && e.x <= e.z ? 0 : e.y <= e.z ? 1 : 2;
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  const float ea = Axis(e, a), eb = Axis(e, b);
  if (!(ea > 0 && eb > 0) || Axis(e, axis) > kFlat * std::max(ea, eb)) return false;
  // Triangles all turning one way whose areas sum to the rectangle's, and whose edges pair up
  // inside it (each edge once each way) or else lie on its border, cover it exactly once.
  double area = 0;
  int turn = 0;
  std::vector<uint64_t> edges;
  edges.reserve(sub.size());
  for (size_t t = 0; t < sub.size(); t += 3) {
    const Vec3 p0 = m.vertices[sub[t]], p1 = m.vertices[sub[t + 1]], p2 = m.vertices[sub[t + 2]];
    const double cross = double(Axis(p1, a) - Axis(p0, a)) * (Axis(p2, b) - Axis(p0, b)) -
                         double(Axis(p1, b) - Axis(p0, b)) * (Axis(p2, a) - Axis(p0, a));
    const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (s == 0 || (turn && s != turn)) return false;
    turn = s;
    area += std::fabs(cross) / 2;
    for (int k = 0; k < 3; ++k) edges.push_back(uint64_t(sub[t + k]) << 32 | sub[t + (k + 1) % 3]);
  }
  const double rect = double(ea) * eb;
  if (std::fabs(area - rect) > 1e-4 * rect) return false;
  std::sort(edges.begin(), edges.end());
  if (std::adjacent_find(edges.begin(), edges.end()) != edges.end()) return false;
  for (uint64_t edge : edges) {
    const uint32_t u = static_cast<uint32_t>(edge >> 32), v = static_cast<uint32_t>(edge);
    if (std::binary_search(edges.begin(), edges.end(), uint64_t(v) << 32 | u)) continue;
    const Vec3 pu = m.vertices[u], pv = m.vertices[v];
    bool border = false;
    for (int i : {a, b})
      for (float side : {Axis(mn, i), Axis(mx, i)})
        border = border || (Axis(pu, i) == side && Axis(pv, i) == side);
    if (!border) return false;
  }
  // The rectangle's corners turn positively in (a, b), as the triangles do when turn is 1.
  const float ca[4] = {Axis(mn, a), Axis(mx, a), Axis(mx, a), Axis(mn, a)};
  const float cb[4] = {Axis(mn, b), Axis(mn, b), Axis(mx, b), Axis(mx, b)};
  for (int k = 0; k < 4; ++k) {
    const int j = turn > 0 ? k : 3 - k;
    Vec3& c = corners[k];
    SetAxis(c, axis, Axis(mn, axis));
    SetAxis(c, a, ca[j]);
    SetAxis(c, b, cb[j]);
  }
  if (!uv || !affine) return true;
  *affine = false;
  // A triangulation of the rectangle has its corners among its vertices.
  const bool hasUv = m.uv.size() == m.vertices.size();
  for (int k = 0; k < 4; ++k) {
    uv[k] = {};
    bool found = false;
    for (uint32_t i : sub)
      if (Axis(m.vertices[i], a) == Axis(corners[k], a) && Axis(m.vertices[i], b) == Axis(corners[k], b)) {
        if (hasUv) uv[k] = m.uv[i];
        found = true;
        break;
      }
    if (!found) return true;
  }
  *affine = true;
  if (!hasUv) return true;
  // Affine: each vertex's coordinates are the corners' blended by where it lies (corner 1 lies
  // from corner 0 along a, corner 3 along b).
  const Vec2 du = uv[1] - uv[0], dv = uv[3] - uv[0];
  const float tolerance = 1e-4f * (1 + std::max(du.Magnitude(), dv.Magnitude()));
  for (uint32_t i : sub) {
    const Vec3 p = m.vertices[i];
    const float s = (Axis(p, a) - Axis(corners[0], a)) / (Axis(corners[1], a) - Axis(corners[0], a));
    const float t = (Axis(p, b) - Axis(corners[0], b)) / (Axis(corners[3], b) - Axis(corners[0], b));
    const Vec2 expect = uv[0] + du * s + dv * t;
    if ((m.uv[i] - expect).Magnitude() > tolerance) *affine = false;
  }
  return true;
}

void GlBatcher::Build(const CameraView& v) {
  cmds_.clear();
  streamVerts_.clear();
  streamIdx_.clear();
  instances_.clear();
  instances_.push_back(GlInstance{});
  Mat4 id;
  std::memcpy(instances_[0].model, id.m, sizeof(id.m));
  for (float& t : instances_[0].tint) t = 1.0f;
  transparentDraws_.clear();
  transparent_.clear();
  sheets_.clear();
  stateMaterial_ = nullptr;
  std::vector<const DrawItem*> run;
  const size_t n = v.items.size();
  size_t i = 0;
  while (i < n) {
    const DrawItem& a = v.items[i];
    if (!Valid(a)) {
      ++i;
      continue;
    }
    if (a.queue >= kQueueFirstTransparent) {
      AddTransparent(v, a);
      ++i;
      continue;
    }
    // The items are sorted by queue first: take the whole queue.
    run.clear();
    size_t j = i;
    for (; j < n && v.items[j].queue == a.queue; ++j)
      if (Valid(v.items[j])) {
        run.push_back(&v.items[j]);
        AddSheet(v.items[j]);
      }
    EmitOpaque(v, run);
    i = j;
  }
  EmitTransparent(v);
}

void GlBatcher::AddSheet(const DrawItem& d) {
  if (!MaySheet(d)) return;
  // Opaque, writing depth and without a discard.
  const GlDrawState& st = StateFor(d);
  if (st.blend != BlendMode::Opaque || !st.zWrite || st.cutoff >= 0) return;
  const std::vector<uint32_t>& sub = d.mesh->submeshes[d.submesh];
  GlSheetShape found;
  const GlSheetShape* shape = &found;
  if (resources_) {
    bool fresh = false;
    GlSheetShape& kept = resources_->SheetShapeFor(*d.mesh, d.submesh, fresh);
    if (fresh) kept = FindSheetShape(*d.mesh, sub);
    shape = &kept;
  } else {
    found = FindSheetShape(*d.mesh, sub);
  }
  if (!shape->sheet) return;
  GlSheet s;
  for (int k = 0; k < 4; ++k) {
    s.corner[k] = d.model.MultiplyPoint3x4(shape->corner[k]);
    s.uv[k] = shape->uv[k];
  }
  if (shape->affine) s.texture = st.texture;
  s.uniform = shape->uniform;
  s.uvScale = st.scale;
  s.item = &d;
  s.cull = st.cull;
  s.fog = st.fog;
  sheets_.push_back(s);
}

const GlDrawState& GlBatcher::StateFor(const DrawItem& d) {
  if (d.material != stateMaterial_ || d.mainTexture != stateTexture_) {
    state_ = StateOf(d);
    stateMaterial_ = d.material;
    stateTexture_ = d.mainTexture;
  }
  return state_;
}

bool GlBatcher::UsesBones() const {
  for (const GlDrawCommand& c : cmds_)
    if (c.instanced && c.skinned) return true;
  return false;
}

bool GlBatcher::HasOpaqueCasters() const {
  for (const GlDrawCommand& c : cmds_)
    if (c.cast && c.opaque) return true;
  return false;
}

void GlBatcher::EmitOpaque(const CameraView& v, std::vector<const DrawItem*>& items) {
  std::vector<std::pair<float, const DrawItem*>> byReach(items.size());
  for (size_t i = 0; i < items.size(); ++i) byReach[i] = {Reach(*items[i]), items[i]};
  std::stable_sort(byReach.begin(), byReach.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < items.size(); ++i) items[i] = byReach[i].second;
  const size_t firstCmd = cmds_.size();
  // Items of one state, mesh and shadow flags.
  struct Group {
    GlDrawState state;
    const DrawItem* first;
    std::vector<const DrawItem*> items;
    int sheet = -1;  // a textured sheet: drawn alone, as its texture may need no mipmaps
  };
  std::vector<Group> groups;
  std::vector<GlDrawState> states(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawItem* d = items[i];
    states[i] = StateFor(*d);
    int sheet = -1;
    for (size_t k = 0; k < sheets_.size() && sheet < 0; ++k)
      if (sheets_[k].item == d && sheets_[k].texture) sheet = static_cast<int>(k);
    Group* g = nullptr;
    for (Group& x : groups)
      if (sheet < 0 && x.sheet < 0 && x.first->mesh == d->mesh && x.first->submesh == d->submesh &&
          x.first->castShadows == d->castShadows && x.first->receiveShadows == d->receiveShadows &&
          Skinned(*x.first) == Skinned(*d) && x.state == states[i]) {
        g = &x;
        break;
      }
    if (!g) {
      groups.push_back({states[i], d, {}, sheet});
      g = &groups.back();
    }
    g->items.push_back(d);
  }
  // Groups not worth instancing, gathered by state and shadow flags.
  struct Stream {
    GlDrawState state;
    bool cast, receive;
    std::vector<const DrawItem*> items;
    int sheet;
  };
  std::vector<Stream> streams;
  for (Group& g : groups) {
    const Mesh& m = *g.first->mesh;
    const size_t n = m.vertices.size();
    const bool instance =
        !m.dynamic && (n > kStreamMaxVertices || n * g.items.size() > 2 * kStreamMaxVertices ||
                       (g.items.size() >= kInstanceMinCount && n > 32));
    if (instance) {
      GlDrawCommand c = NewCommand(*g.first, g.state, true);
      c.reach = Reach(*g.items[0]);
      for (const DrawItem* d : g.items) PushInstance(*d);
      c.count = static_cast<uint32_t>(g.items.size());
      c.sheet = g.sheet;
      c.flat = g.sheet >= 0 && sheets_[size_t(g.sheet)].uniform;
      cmds_.push_back(c);
      continue;
    }
    Stream* st = nullptr;
    for (Stream& x : streams)
      if (g.sheet < 0 && x.sheet < 0 && x.state == g.state && x.cast == g.first->castShadows &&
          x.receive == g.first->receiveShadows)
        st = &x;
    if (!st) {
      streams.push_back({g.state, g.first->castShadows, g.first->receiveShadows, {}, g.sheet});
      st = &streams.back();
    }
    st->items.insert(st->items.end(), g.items.begin(), g.items.end());
  }
  for (const Stream& st : streams) {
    GlDrawCommand c = NewCommand(*st.items[0], st.state, false);
    c.reach = Reach(*st.items[0]);
    c.sheet = st.sheet;
    c.flat = st.sheet >= 0 && sheets_[size_t(st.sheet)].uniform;
    for (const DrawItem* d : st.items) AppendStream(v, *d);
    c.count = static_cast<uint32_t>(streamIdx_.size()) - c.first;
    cmds_.push_back(c);
  }
  std::stable_sort(cmds_.begin() + static_cast<std::ptrdiff_t>(firstCmd), cmds_.end(),
                   [](const GlDrawCommand& a, const GlDrawCommand& b) { return a.reach < b.reach; });
}

void GlBatcher::AddTransparent(const CameraView& v, const DrawItem& d) {
  const GlDrawState st = StateFor(d);
  const Rect r = ScreenRectOf(v, d);
  const ScreenRect rect{r.x0, r.y0, r.x1, r.y1};
  const bool instanced = !d.mesh->dynamic && d.mesh->vertices.size() > kTransparentStreamMaxVertices;
  size_t draw = transparentDraws_.size();
  if (!instanced) {
    // Walk back through the draws so far while none of their items overlaps this one.
    size_t k = transparent_.size();
    for (size_t b = transparentDraws_.size(); b-- > 0;) {
      const GlDrawCommand& c = transparentDraws_[b];
      if (!c.instanced && c.state == st && c.cast == d.castShadows && c.receive == d.receiveShadows) {
        draw = b;
        break;
      }
      bool covered = false;
      for (; k > 0 && transparent_[k - 1].draw == b; --k) {
        const ScreenRect& o = transparent_[k - 1].rect;
        covered = covered || (o.x0 < rect.x1 && rect.x0 < o.x1 && o.y0 < rect.y1 && rect.y0 < o.y1);
      }
      if (covered) break;
    }
  }
  if (draw == transparentDraws_.size()) transparentDraws_.push_back(NewCommand(d, st, instanced));
  // Kept grouped by draw, in order within each, so that the walk above reads a draw's items at once.
  Transparent t{&d, rect, draw};
  auto at = std::upper_bound(transparent_.begin(), transparent_.end(), draw,
                             [](size_t b, const Transparent& x) { return b < x.draw; });
  transparent_.insert(at, t);
}

void GlBatcher::EmitTransparent(const CameraView& v) {
  size_t k = 0;
  for (size_t b = 0; b < transparentDraws_.size(); ++b) {
    GlDrawCommand c = transparentDraws_[b];
    c.first =
        c.instanced ? static_cast<uint32_t>(instances_.size()) : static_cast<uint32_t>(streamIdx_.size());
    uint32_t items = 0;
    for (; k < transparent_.size() && transparent_[k].draw == b; ++k, ++items) {
      if (c.instanced)
        PushInstance(*transparent_[k].item);
      else
        AppendStream(v, *transparent_[k].item);
    }
    c.count = c.instanced ? items : static_cast<uint32_t>(streamIdx_.size()) - c.first;
    cmds_.push_back(c);
  }
}

GlDrawCommand GlBatcher::NewCommand(const DrawItem& d, const GlDrawState& st, bool instanced) const {
  GlDrawCommand c;
  c.state = st;
  c.instanced = instanced;
  c.mesh = d.mesh;
  c.submesh = d.submesh;
  c.skinned = instanced && Skinned(d);
  c.cast = d.castShadows;
  c.receive = d.receiveShadows;
  c.opaque = d.queue < kQueueFirstTransparent;
  c.first = instanced ? static_cast<uint32_t>(instances_.size()) : static_cast<uint32_t>(streamIdx_.size());
  return c;
}

void GlBatcher::PushInstance(const DrawItem& d) {
  GlInstance in{};
  std::memcpy(in.model, d.model.m, sizeof(in.model));
  Rgba t = Tint(d);
  in.tint[0] = t.r;
  in.tint[1] = t.g;
  in.tint[2] = t.b;
  in.tint[3] = t.a;
  in.bone = static_cast<float>(d.boneOffset);
  instances_.push_back(in);
}

// Copies an item's submesh into the stream in world space (skinned on the CPU when skinned).
void GlBatcher::AppendStream(const CameraView& v, const DrawItem& d) {
  const Mesh& m = *d.mesh;
  const auto& idx = m.submeshes[d.submesh];
  const Rgba tint = Tint(d);
  const size_t n = m.vertices.size();
  const auto base = static_cast<uint32_t>(streamVerts_.size());
  streamVerts_.resize(base + n);
  GlVertex* out = streamVerts_.data() + base;
  if (Skinned(d)) {
    for (size_t i = 0; i < n; ++i) {
      const Mat4* model = &d.model;
      uint32_t b = m.boneIndices[i];
      if (b < d.boneCount && d.boneOffset + b < v.bones.size()) model = &v.bones[d.boneOffset + b];
      Vec3 nrm = i < m.normals.size() ? model->MultiplyVector(m.normals[i]).Normalized() : Vec3::Up();
      FillVertex(out[i], m, i, model->MultiplyPoint3x4(m.vertices[i]), nrm, tint);
    }
  } else {
    // The rigid case, which is nearly all of the stream, in one pass without calls: the same sums
    // as Mat4's, and the colour of a mesh without colours worked out once.
    const Mat4& t = d.model;
    const float a00 = t.at(0, 0), a01 = t.at(0, 1), a02 = t.at(0, 2), a03 = t.at(0, 3);
    const float a10 = t.at(1, 0), a11 = t.at(1, 1), a12 = t.at(1, 2), a13 = t.at(1, 3);
    const float a20 = t.at(2, 0), a21 = t.at(2, 1), a22 = t.at(2, 2), a23 = t.at(2, 3);
    const size_t normals = std::min(n, m.normals.size()), uvs = std::min(n, m.uv.size());
    const size_t bones = std::min(n, m.boneIndices.size());
    const bool colors = !m.colors.empty();
    GlVertex white{};
    if (!colors) FillVertex(white, m, n, {}, {}, tint);  // past the colours: white times tint
    for (size_t i = 0; i < n; ++i) {
      GlVertex& o = out[i];
      const Vec3 p = m.vertices[i];
      o.pos[0] = a00 * p.x + a01 * p.y + a02 * p.z + a03;
      o.pos[1] = a10 * p.x + a11 * p.y + a12 * p.z + a13;
      o.pos[2] = a20 * p.x + a21 * p.y + a22 * p.z + a23;
      Vec3 nrm = Vec3::Up();
      if (i < normals) {
        const Vec3 q = m.normals[i];
        nrm = Vec3{a00 * q.x + a01 * q.y + a02 * q.z, a10 * q.x + a11 * q.y + a12 * q.z,
                   a20 * q.x + a21 * q.y + a22 * q.z}
                  .Normalized();
      }
      o.normal[0] = nrm.x;
      o.normal[1] = nrm.y;
      o.normal[2] = nrm.z;
      const Vec2 uv = i < uvs ? m.uv[i] : Vec2{};
      o.uv[0] = uv.x;
      o.uv[1] = uv.y;
      if (colors) {
        FillVertex(o, m, i, {o.pos[0], o.pos[1], o.pos[2]}, nrm, tint);
        continue;
      }
      std::memcpy(o.color, white.color, sizeof(o.color));
      o.bone = i < bones ? static_cast<float>(m.boneIndices[i]) : 0.0f;
    }
  }
  const auto count = static_cast<uint32_t>(n);
  const size_t first = streamIdx_.size();
  streamIdx_.resize(first + idx.size());
  uint32_t* to = streamIdx_.data() + first;
  for (size_t k = 0; k < idx.size(); ++k) to[k] = base + (idx[k] < count ? idx[k] : 0);
}

}  // namespace morvane
