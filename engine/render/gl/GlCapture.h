// Screenshots: an offscreen target the size of the picture, and framebuffers read back as
// readable textures.
#pragma once

#include "engine/render/Texture.h"
#include "engine/render/gl/GlApi.h"

namespace morvane {

class GlCaptureTarget {
 public:
  void Shutdown();
  /// Makes or resizes the target to width x height, binds it and clears it to opaque black.
  GLuint Begin(int width, int height);

 private:
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

/// A framebuffer's pixels (its back buffer when back is set; es: the context is GLES), alpha
/// made opaque, as the screen shows them.
TextureRef ReadPixels(GLuint fbo, bool back, bool es, int width, int height);

}  // namespace morvane
