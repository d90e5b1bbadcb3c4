/*
 * Turns material modes into GL state; each call sets what its mode needs, so draws may follow in
 * any order.
 */
#include "engine/render/gl/GlState.h"

namespace morvane {

void ApplyBlend(BlendMode mode) {
  if (mode == BlendMode::Opaque) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  // Additive leaves the target's alpha untouched; the other mode accumulates coverage in it.
  if (mode == BlendMode::Additive)
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  else
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void ApplyCull(CullMode mode) {
  if (mode == CullMode::Off) {
    glDisable(GL_CULL_FACE);
    return;
  }
  glEnable(GL_CULL_FACE);
  glCullFace(mode == CullMode::Back ? GL_BACK : GL_FRONT);
}

void SetMatrixUniform(GLint location, const Mat4& m) {
  if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, m.m);
}

}  // namespace morvane
