// Glyph advances for text layout. The window backend installs real metrics from the font files;
// headless runs use a deterministic approximation so that widths are the same on every machine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Reflect.h"

namespace morvane {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
MORVANE_ENUM_NAMES(FontStyle, "Normal", "Bold", "Italic", "BoldAndItalic")

/// Glyph advances and line heights for text layout.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  /// Horizontal advance of a code point at a font size in pixels.
  virtual float Advance(uint32_t codepoint, float size, FontStyle style, const std::string& font) const = 0;
  /// Distance between baselines of consecutive lines at a font size.
  virtual float LineHeight(float size, const std::string& font) const = 0;
  float Advance(uint32_t codepoint, float size) const {
    return Advance(codepoint, size, FontStyle::Normal, "");
  }

  /// The installed metrics (the approximation until a backend installs others).
  static const FontMetrics& Current();
  /// Installs metrics; null restores the approximation.
  static void Set(std::shared_ptr<FontMetrics> m);
  /// Changes with every Set, so that measurements kept from before can tell.
  static uint32_t Generation();
};

/// Latin and other narrow characters advance 0.55 x size, wide (CJK, full-width) ones 1.0 x size,
/// control characters nothing; lines are 1.15 x size apart.
class ApproximateFontMetrics : public FontMetrics {
 public:
  float Advance(uint32_t codepoint, float size, FontStyle style, const std::string& font) const override;
  float LineHeight(float size, const std::string& font) const override;
  /// Whether a code point is drawn double width.
  static bool IsWide(uint32_t cp);
};

}  // namespace morvane
