#include "engine/ui/FontMetrics.h"

namespace morvane {

namespace {
std::shared_ptr<FontMetrics>& Installed() {
  static std::shared_ptr<FontMetrics> m;
  return m;
}
uint32_t gGeneration = 1;
}  // namespace

const FontMetrics& FontMetrics::Current() {
  static ApproximateFontMetrics approx;
  auto& m = Installed();
  return m ? *m : static_cast<const FontMetrics&>(approx);
}

void FontMetrics::Set(std::shared_ptr<FontMetrics> m) {
  Installed() = std::move(m);
  ++gGeneration;
}

uint32_t FontMetrics::Generation() {
  return gGeneration;
}

bool ApproximateFontMetrics::IsWide(uint32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) ||  // Hangul Jamo
         (cp >= 0x2E80 && cp <= 0x303E) ||  // CJK radicals, punctuation
         (cp >= 0x3041 && cp <= 0x33FF) ||  // kana, CJK compatibility
         (cp >= 0x3400 && cp <= 0x4DBF) ||  // CJK extension A
         (cp >= 0x4E00 && cp <= 0x9FFF) ||  // CJK unified ideographs
         (cp >= 0xA000 && cp <= 0xA4CF) ||  // Yi
         (cp >= 0xAC00 && cp <= 0xD7A3) ||  // Hangul syllables
         (cp >= 0xF900 && cp <= 0xFAFF) ||  // CJK compatibility ideographs
         (cp >= 0xFE30 && cp <= 0xFE4F) ||  // CJK compatibility forms
         (cp >= 0xFF00 && cp <= 0xFF60) ||  // full-width forms
         (cp >= 0xFFE0 && cp <= 0xFFE6) ||  // full-width signs
         (cp >= 0x20000 && cp <= 0x3FFFD);  // CJK extensions B and beyond
}

float ApproximateFontMetrics::Advance(uint32_t cp, float size, FontStyle, const std::string&) const {
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x200B && cp <= 0x200F) || cp == 0xFEFF) return 0;
  return (IsWide(cp) ? 1.0f : 0.55f) * size;
}

float ApproximateFontMetrics::LineHeight(float size, const std::string&) const {
  return 1.15f * size;
}

}  // namespace morvane
