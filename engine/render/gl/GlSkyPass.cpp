#include "engine/render/gl/GlSkyPass.h"

#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/render/gl/GlState.h"

namespace morvane {

void GlSkyPass::Init() {
  glGenVertexArrays(1, &emptyVao_);
}

void GlSkyPass::Shutdown() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  emptyVao_ = 0;
}

void GlSkyPass::Draw(const FrameInfo& f, const CameraView& v, const Material& m) {
  const GlSkyProgram& sky = programs_.sky();
  glUseProgram(sky.id);
  SetMatrixUniform(sky.invViewProj, v.viewProjection.Inverse());
  Rgba top = m.color();
  Rgba horizon =
      m.HasColor("_HorizonColor") ? m.GetColor("_HorizonColor") : Rgba::Lerp(top, Rgba::White(), 0.3f);
  Rgba ground = m.HasColor("_GroundColor") ? m.GetColor("_GroundColor")
                                           : Rgba{horizon.r * 0.8f, horizon.g * 0.8f, horizon.b * 0.8f, 1};
  Rgba space = m.HasColor("_SpaceColor") ? m.GetColor("_SpaceColor") : Rgba{0.02f, 0.03f, 0.08f, 1};
  glUniform3f(sky.top, top.r, top.g, top.b);
  glUniform3f(sky.horizon, horizon.r, horizon.g, horizon.b);
  glUniform3f(sky.ground, ground.r, ground.g, ground.b);
  glUniform3f(sky.space, space.r, space.g, space.b);
  glUniform1f(sky.blend, m.GetFloat("_Blend"));
  glUniform1f(sky.time, f.time);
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
