// Fixed-function state the passes share: where "the screen" is this frame, blending, culling.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/gl/GlApi.h"

namespace morvane {

/// The framebuffer that stands for the screen: the window's, or the capture target while a
/// screenshot is drawn.
struct GlScreen {
  GLuint framebuffer = 0;
  int width = 0, height = 0;
};

/// Blending for a material's blend mode (none when opaque).
void ApplyBlend(BlendMode mode);
/// Face culling for a material's cull mode.
void ApplyCull(CullMode mode);
/// Sets a matrix uniform of the bound program, if the program has it.
void SetMatrixUniform(GLint location, const Mat4& m);

}  // namespace morvane
