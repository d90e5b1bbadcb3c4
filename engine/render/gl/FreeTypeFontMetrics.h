// The interface's text layout measured with the real faces (installed when the window opens).
#pragma once

#include "engine/render/gl/FontLibrary.h"
#include "engine/ui/FontMetrics.h"

namespace morvane {

class FreeTypeFontMetrics : public FontMetrics {
 public:
  /// The library must outlive these metrics while they are installed.
  explicit FreeTypeFontMetrics(const FontLibrary& fonts) : fonts_(fonts) {}
  float Advance(uint32_t codepoint, float size, FontStyle style, const std::string& font) const override {
    return fonts_.Advance(codepoint, size, static_cast<GlyphStyle>(style), font);
  }
  float LineHeight(float size, const std::string& font) const override {
    return fonts_.LineHeight(size, font);
  }

 private:
  const FontLibrary& fonts_;
};

}  // namespace morvane
