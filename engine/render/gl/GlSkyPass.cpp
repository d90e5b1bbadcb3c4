#include "engine/render/gl/GlSkyPass.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/gl/GlBatcher.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/render/gl/GlState.h"

namespace morvane {

namespace {

float FloatOr(const Material& m, const char* name, float fallback) {
  return m.HasFloat(name) ? m.GetFloat(name) : fallback;
}

// A fog distance between the day's and space's, in camera heights. They mix by their reciprocals
// (0 for an end without fog), so fog that is absent by day comes in from far away as the blend
// grows instead of jumping in.
float MixFogDistance(float day, float space, float blend) {
  const float inverse = (day > 0 ? 1 / day : 0) * (1 - blend) + (space > 0 ? 1 / space : 0) * blend;
  return inverse > 0 ? 1 / inverse : 0;
}

// The farthest the view sees along the ground, and the largest share of the world's half extents it
// reaches: from the corners of its far plane, each taken where its ray meets the ground if it does
// before. The ground the view covers is convex, so its corners bound both.
struct Reach {
  float along = 0, edge = 0;
};

Reach ReachOf(const CameraView& v, float edgeX, float edgeZ) {
  Reach r;
  const Mat4 inverse = v.viewProjection.Inverse();
  const Vec3 eye = v.position;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f}) {
      Vec3 p = inverse.MultiplyPoint({x, y, 1});
      const Vec3 ray = p - eye;
      if (eye.y > 0 && ray.y < 0 && -eye.y / ray.y < 1) p = eye + ray * (-eye.y / ray.y);
      r.along = std::max(r.along, std::hypot(p.x - eye.x, p.z - eye.z));
      if (edgeX > 0) r.edge = std::max(r.edge, std::max(std::fabs(p.x) / edgeX, std::fabs(p.z) / edgeZ));
    }
  return r;
}

struct Clip {
  float x, y, z, w;
};

// Keeps the part of a convex polygon where f >= 0 (f linear).
template <typename P, typename F>
void ClipPolygon(std::vector<P>& poly, F f, P (*lerp)(const P&, const P&, float)) {
  if (poly.empty()) return;
  // Swapped with poly below, so that both keep their room from one clip to the next.
  static thread_local std::vector<P> out;
  out.clear();
  for (size_t i = 0; i < poly.size(); ++i) {
    const P& a = poly[i];
    const P& b = poly[(i + 1) % poly.size()];
    const float fa = f(a), fb = f(b);
    if (fa >= 0) out.push_back(a);
    if ((fa >= 0) != (fb >= 0)) out.push_back(lerp(a, b, fa / (fa - fb)));
  }
  poly.swap(out);
}

Vec3 LerpPoint(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * t;
}

Clip LerpClip(const Clip& a, const Clip& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// The part of a sheet where the fog's fade stays at most smoothstep(whole): within a 16-gon inside
// that circle about the eye, and inside the edge fade's matching box.
void ClipToFog(std::vector<Vec3>& poly, const GlSkyLook& l, float whole) {
  if (l.fogEnd > 0) {
    const float end = std::max(l.fogEnd, l.fogStart + 1e-3f);
    const float inner = (l.fogStart + whole * (end - l.fogStart)) * std::cos(kPi / 16);
    for (int k = 0; k < 16 && !poly.empty(); ++k) {
      const float cx = std::cos(kPi * k / 8), cz = std::sin(kPi * k / 8);
      ClipPolygon<Vec3>(
          poly, [&](const Vec3& p) { return inner - (cx * (p.x - l.eye.x) + cz * (p.z - l.eye.z)); },
          LerpPoint);
    }
  }
  if (l.edgeX > 0) {
    const float from = std::min(l.edgeFrom, 0.999f);
    const float reach = from + whole * (1 - from);
    const float hx = l.edgeX * reach, hz = l.edgeZ * reach;
    ClipPolygon<Vec3>(
        poly, [&](const Vec3& p) { return hx - p.x; }, LerpPoint);
    ClipPolygon<Vec3>(
        poly, [&](const Vec3& p) { return hx + p.x; }, LerpPoint);
    ClipPolygon<Vec3>(
        poly, [&](const Vec3& p) { return hz - p.z; }, LerpPoint);
    ClipPolygon<Vec3>(
        poly, [&](const Vec3& p) { return hz + p.z; }, LerpPoint);
  }
}

// smoothstep(0.67) is 0.745, under the 0.758 at which the dither drops its first fragment.
constexpr float kFogWhole = 0.67f;

// Rows of a convex polygon in window coordinates covered from x0 to x1 with a margin to spare, as
// [lo, hi] in y; lo > hi when none.
void CoveredSpan(const std::vector<Vec2>& poly, float turn, float x0, float x1, float& lo, float& hi) {
  constexpr float kMargin = 2;  // pixels, for the rasteriser's rounding against ours
  lo = -1e30f;
  hi = 1e30f;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    const Vec2 e = (b - a) * turn;
    const float len = e.Magnitude();
    if (len < 1e-6f) continue;
    // Inside: e.x * (y - a.y) - e.y * (x - a.x) >= margin * len, at both ends of the row.
    for (float x : {x0, x1}) {
      const float rhs = kMargin * len + e.y * (x - a.x);
      if (e.x > 0)
        lo = std::max(lo, a.y + rhs / e.x);
      else if (e.x < 0)
        hi = std::min(hi, a.y + rhs / e.x);
      else if (rhs > 0)
        lo = 1e30f, hi = -1e30f;
    }
  }
}

}  // namespace

namespace {

// The rows [first, last] of the view a polygon on the sheet's plane (the sheet's culling) covers
// from side to side; false when none.
bool CoveredRows(const CameraView& v, const std::vector<Vec3>& world, CullMode cull, GlPixelRect r,
                 int& first, int& last) {
  // Scratch kept from call to call: this runs for every sheet of every view.
  static thread_local std::vector<Clip> clip;
  static thread_local std::vector<Vec2> screen;
  clip.clear();
  screen.clear();
  const Mat4& m = v.viewProjection;
  for (const Vec3& p : world)
    clip.push_back({m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
                    m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
                    m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3),
                    m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3)});
  // In front of the near plane (and of the eye, for projections whose near plane is not).
  ClipPolygon<Clip>(
      clip, [](const Clip& c) { return c.z + c.w; }, LerpClip);
  ClipPolygon<Clip>(
      clip, [](const Clip& c) { return c.w - 1e-6f; }, LerpClip);
  if (clip.size() < 3) return false;
  for (const Clip& c : clip)
    screen.push_back({r.x + (c.x / c.w * 0.5f + 0.5f) * r.w, r.y + (c.y / c.w * 0.5f + 0.5f) * r.h});
  float area = 0;
  for (size_t i = 0; i < screen.size(); ++i) {
    const Vec2 a = screen[i], b = screen[(i + 1) % screen.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (std::fabs(area) < 1) return false;
  // Front faces turn clockwise on screen, against the positive (counter-clockwise) sense.
  const bool front = area < 0;
  if ((cull == CullMode::Back && !front) || (cull == CullMode::Front && front)) return false;
  float lo, hi;
  CoveredSpan(screen, area > 0 ? 1.0f : -1.0f, r.x + 0.5f, r.x + r.w - 0.5f, lo, hi);
  // Rows whose centres lie in [lo, hi].
  first = static_cast<int>(std::max<float>(r.y, std::ceil(lo - 0.5f)));
  last = static_cast<int>(std::min<float>(r.y + r.h - 1, std::floor(hi - 0.5f)));
  return first <= last;
}

}  // namespace

GlRowBand SkyRows(const CameraView& v, const GlSkyLook& look, const std::vector<GlSheet>& sheets,
                  GlPixelRect r) {
  static thread_local std::vector<std::pair<int, int>> covered;
  static thread_local std::vector<Vec3> world;
  covered.clear();
  for (const GlSheet& s : sheets) {
    world.assign(s.corner, s.corner + 4);
    if (look.fog && s.fog) ClipToFog(world, look, kFogWhole);
    int first, last;
    if (CoveredRows(v, world, s.cull, r, first, last)) covered.push_back({first, last});
  }
  std::sort(covered.begin(), covered.end());
  // The lowest and highest rows no span covers.
  int low = r.y;
  for (const auto& c : covered)
    if (c.first <= low) low = std::max(low, c.second + 1);
  int high = r.y + r.h - 1;
  for (size_t i = covered.size(); i-- > 0;) {
    int best = high;
    for (const auto& c : covered)
      if (c.first <= high && c.second >= high) best = std::min(best, c.first - 1);
    if (best == high) break;
    high = best;
  }
  if (low > high) return {r.y, r.y};
  return {low, high + 1};
}

int FogFreeRows(const CameraView& v, const GlSkyLook& look, const GlSheet& s, GlPixelRect r) {
  if (!look.fog || !s.fog) return r.y + r.h;
  static thread_local std::vector<Vec3> world;
  world.assign(s.corner, s.corner + 4);
  ClipToFog(world, look, 0);
  int first, last;
  if (!CoveredRows(v, world, s.cull, r, first, last) || first > r.y) return r.y;
  return last + 1;
}

GlSkyLook GlSkyLook::Of(const Material& m, const CameraView& v, float time) {
  GlSkyLook l;
  l.top = m.color();
  l.horizon =
      m.HasColor("_HorizonColor") ? m.GetColor("_HorizonColor") : Rgba::Lerp(l.top, Rgba::White(), 0.3f);
  l.ground = m.HasColor("_GroundColor") ? m.GetColor("_GroundColor")
                                        : Rgba{l.horizon.r * 0.8f, l.horizon.g * 0.8f, l.horizon.b * 0.8f, 1};
  l.space = m.HasColor("_SpaceColor") ? m.GetColor("_SpaceColor") : Rgba{0.02f, 0.03f, 0.08f, 1};
  l.blend = FloatOr(m, "_Blend", 0);
  l.time = time;
  l.eye = v.position;

  const float blend = std::clamp(l.blend, 0.0f, 1.0f);
  const float height = v.position.y;
  const float end = MixFogDistance(FloatOr(m, "_FogEnd", 0), FloatOr(m, "_SpaceFogEnd", 0), blend);
  if (height > 0 && end > 0) {
    const float start = MixFogDistance(FloatOr(m, "_FogStart", 0), FloatOr(m, "_SpaceFogStart", 0), blend);
    // Far beyond any far plane, and still a finite number for the shader.
    constexpr float kFarthest = 1e20f;
    l.fogEnd = std::min(end * height, kFarthest);
    l.fogStart = std::min(std::min(start, end) * height, l.fogEnd);
  }
  l.edgeX = std::max(0.0f, FloatOr(m, "_EdgeX", 0));
  l.edgeZ = std::max(0.0f, FloatOr(m, "_EdgeZ", 0));
  if (l.edgeX <= 0 || l.edgeZ <= 0) l.edgeX = l.edgeZ = 0;
  l.edgeFrom = 1 - std::clamp(FloatOr(m, "_EdgeFade", 0.25f), 0.0f, 1.0f);
  // Fogged draws drop fragments, which costs them the early depth test: only a view that reaches
  // the fog or the edge draws with it.
  if (l.fogEnd > 0 || l.edgeX > 0) {
    const Reach reach = ReachOf(v, l.edgeX, l.edgeZ);
    l.fog = (l.fogEnd > 0 && reach.along >= l.fogStart) || (l.edgeX > 0 && reach.edge >= l.edgeFrom);
  }
  return l;
}

bool GlSkyLook::Fogs(const Material* m) {
  return !m || !m->HasFloat("_Fog") || m->GetFloat("_Fog") > 0;
}

void SetSkyUniforms(const GlSkyUniforms& u, const GlSkyLook& l) {
  glUniform3f(u.top, l.top.r, l.top.g, l.top.b);
  glUniform3f(u.horizon, l.horizon.r, l.horizon.g, l.horizon.b);
  glUniform3f(u.ground, l.ground.r, l.ground.g, l.ground.b);
  glUniform3f(u.space, l.space.r, l.space.g, l.space.b);
  glUniform1f(u.blend, l.blend);
  glUniform1f(u.time, l.time);
  if (u.eye < 0) return;
  glUniform3f(u.eye, l.eye.x, l.eye.y, l.eye.z);
  // Without distance fog the fade starts beyond any distance a float holds.
  if (l.fogEnd > 0)
    glUniform2f(u.fog, l.fogStart, std::max(l.fogEnd, l.fogStart + 1e-3f));
  else
    glUniform2f(u.fog, 1e30f, 2e30f);
  glUniform3f(u.edge, l.edgeX, l.edgeZ, std::min(l.edgeFrom, 0.999f));
}

void GlSkyPass::Init() {
  glGenVertexArrays(1, &emptyVao_);
}

void GlSkyPass::Shutdown() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  emptyVao_ = 0;
}

void GlSkyPass::Draw(const CameraView& v, const GlSkyLook& look) {
  const GlSkyProgram& sky = programs_.sky();
  glUseProgram(sky.id);
  SetMatrixUniform(sky.invViewProj, v.viewProjection.Inverse());
  SetSkyUniforms(sky.sky, look);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  ++stats_.triangles;
}

}  // namespace morvane
