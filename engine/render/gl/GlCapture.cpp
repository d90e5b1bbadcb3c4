/*
 * Begin keeps one framebuffer with a colour and a depth renderbuffer, gives them new storage only
 * when the size changes, and returns the framebuffer's name, which ReadPixels accepts to copy its
 * colours into a CPU texture. Both change the framebuffer binding, so a caller that draws on
 * afterwards binds its own target again.
 */
#include "engine/render/gl/GlCapture.h"

namespace morvane {

void GlCaptureTarget::Shutdown() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  GLuint rbs[] = {color_, depth_};
  // OpenGL ignores name 0 here, so this also works before the first Begin. Zeroing the size
  // afterwards makes the next Begin allocate storage for its new names.
  glDeleteRenderbuffers(2, rbs);
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

GLuint GlCaptureTarget::Begin(int width, int height) {
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  if (width_ != width || height_ != height) {
    width_ = width;
    height_ = height;
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // A clear obeys the scissor rectangle: one left enabled would keep old pixels outside it.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return fbo_;
}

TextureRef ReadPixels(GLuint fbo, bool back, bool es, int width, int height) {
  auto tex = std::make_shared<Texture>();
  tex->name = "Screenshot";
  tex->width = width;
  tex->height = height;
  // Widened before multiplying, so a large picture's byte count does not overflow int.
  tex->pixels.assign(static_cast<size_t>(width) * height * 4, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  if (back) glReadBuffer(es ? GL_BACK : GL_BACK_LEFT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, tex->pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The picture is what the screen shows: opaque, whatever alpha the clears left.
  for (size_t i = 3; i < tex->pixels.size(); i += 4) tex->pixels[i] = 255;
  return tex;
}

}  // namespace morvane
