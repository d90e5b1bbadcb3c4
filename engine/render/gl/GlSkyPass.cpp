#include "engine/render/gl/GlSkyPass.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"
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

}  // namespace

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
