/*
 * Fits an orthographic box round the part of the camera's frustum that shadows reach, then
 * rasterises the casters' depth into a square texture. LightMatrix is plain arithmetic without GL;
 * its result goes to Render with the same size, because the box is snapped to that map's texels.
 * Render makes the map ready and leaves its own framebuffer, viewport and culling set, so whatever
 * draws next must set those again.
 */
#include "engine/render/gl/GlShadowPass.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderTypes.h"
#include "engine/render/gl/GlBatcher.h"
#include "engine/render/gl/GlGeometryPass.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/render/gl/GlState.h"

namespace morvane {

void GlShadowPass::Shutdown() {
  if (tex_) glDeleteTextures(1, &tex_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  tex_ = fbo_ = 0;
  size_ = 0;
}

Mat4 GlShadowPass::LightMatrix(const CameraView& v, Vec3 sunDir, float distance, int size) {
  // Unprojects the clip cube's corners, near plane first (0 to 3), then far (4 to 7), so corner c
  // + 4 lies on the same frustum edge as c.
  Mat4 inv = v.viewProjection.Inverse();
  Vec3 corners[8];
  int k = 0;
  for (int z = -1; z <= 1; z += 2)
    for (int y = -1; y <= 1; y += 2)
      for (int x = -1; x <= 1; x += 2)
        corners[k++] =
            inv.MultiplyPoint({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
  for (int c = 0; c < 4; ++c) {
    Vec3 n = corners[c], f = corners[c + 4];
    float dn = Vec3::Dot(n - v.position, v.forward), df = Vec3::Dot(f - v.position, v.forward);
    // Slides the far corner back along its edge to the given depth: dn = 1, df = 101 and distance
    // 51 give 50 / 100, halfway.
    if (df - dn > 1e-4f && df > distance) corners[c + 4] = n + (f - n) * ((distance - dn) / (df - dn));
  }
  Vec3 f = sunDir.Normalized();
  // An up vector nearly parallel to the sun would make the cross product below collapse towards
  // zero.
  Vec3 up = std::fabs(f.y) > 0.99f ? Vec3::Forward() : Vec3::Up();
  Vec3 bx = Vec3::Cross(up, f).Normalized();
  Vec3 by = Vec3::Cross(f, bx);
  Mat4 light;
  for (int c = 0; c < 3; ++c) {
    light.at(0, c) = bx[c];
    light.at(1, c) = by[c];
    light.at(2, c) = f[c];
  }
  Vec3 mn = light.MultiplyPoint3x4(corners[0]), mx = mn;
  for (const Vec3& p : corners) {
    Vec3 q = light.MultiplyPoint3x4(p);
    mn = Vec3::Min(mn, q);
    mx = Vec3::Max(mx, q);
  }
  mn.z -= 60.0f;  // casters between the sun and the visible ground
  // Whole-unit extents and texel-aligned centres keep the shadows from crawling as the camera moves.
  float hx = std::ceil((mx.x - mn.x) * 0.5f + 0.5f), hy = std::ceil((mx.y - mn.y) * 0.5f + 0.5f);
  float cx = (mx.x + mn.x) * 0.5f, cy = (mx.y + mn.y) * 0.5f;
  // World size of one texel: hx = 32 and size 2048 give 0.03125, so a centre at 10.05 drops to
  // 10.03125. The half unit added to the extents absorbs that shift while a texel is no larger
  // than half a unit.
  float tx = 2 * hx / size, ty = 2 * hy / size;
  cx = std::floor(cx / tx) * tx;
  cy = std::floor(cy / ty) * ty;
  Mat4 p;
  p.at(0, 0) = 1 / hx;
  p.at(0, 3) = -cx / hx;
  p.at(1, 1) = 1 / hy;
  p.at(1, 3) = -cy / hy;
  float dz = std::max(1e-3f, mx.z - mn.z);
  // Maps mn.z to -1 and mx.z to 1: from -60 to 40, z = -10 lands on -0.2 + 1.2 - 1 = 0.
  p.at(2, 2) = 2 / dz;
  p.at(2, 3) = -2 * mn.z / dz - 1;
  return p * light;
}

void GlShadowPass::EnsureMap(int size) {
  // A new size replaces the storage under the same texture name, so a name taken from map()
  // outlives a resize.
  if (tex_ && size_ == size) return;
  if (!tex_) glGenTextures(1, &tex_);
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  size_ = size;
  glBindTexture(GL_TEXTURE_2D, tex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex_, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
}

void GlShadowPass::Render(const std::vector<GlDrawCommand>& commands, const Mat4& lightViewProjection,
                          int size) {
  EnsureMap(size);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size, size);
  // glClear obeys the scissor and the depth mask, so both are set before it; a leftover scissor
  // would keep stale depths outside its rectangle.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  const GlShadowProgram& program = programs_.shadow();
  glUseProgram(program.id);
  SetMatrixUniform(program.viewProj, lightViewProjection);
  for (const GlDrawCommand& c : commands) {
    if (!c.cast || !c.opaque) continue;
    // The sun sees the far sides of closed casters: their near sides then never shadow
    // themselves, and one-sided ground faces up out of the map instead of filling all of it.
    const CullMode cm = c.state.cull;
    ApplyCull(cm == CullMode::Back    ? CullMode::Front
              : cm == CullMode::Front ? CullMode::Back
                                      : CullMode::Off);
    glUniform1f(program.skinned, c.instanced && c.skinned ? 1.0f : 0.0f);
    geometry_.Submit(c);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace morvane
