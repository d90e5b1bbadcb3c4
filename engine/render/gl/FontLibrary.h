// Fonts for interface text: faces found through FontFiles.h (DejaVu Sans in four styles for Latin
// text, WenQuanYi Micro Hei for CJK and anything DejaVu lacks), advances for layout, and glyphs
// rasterised by FreeType into atlas pages. Pages are ordinary readable textures (white, coverage
// in alpha), so any backend can draw them; one that can keeps them all as the layers of one array
// texture, so that text of every page and plain quads draw together.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace morvane {

/// Which face of a family: the same order as the interface's font styles.
enum class GlyphStyle { Normal, Bold, Italic, BoldAndItalic };

/// A rasterised glyph: where its quad sits around the pen on the baseline (pixels, y up) and where
/// it lies in its atlas page.
struct GlyphInfo {
  bool visible = false;  ///< false for blanks (spaces) and glyphs no face has
  int page = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  RectF uv;
};

/// An atlas page: one of the atlas's pages, all of one size and one channel.
class GlyphPage : public Texture {
 public:
  const std::vector<TextureRef>* atlas = nullptr;  ///< every page, this one at index layer
  int layer = 0;
};

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  /// Finds and opens the faces; false (with the reason) when not even a Latin face opens.
  bool Init(std::string* error = nullptr);
  bool ready() const { return !faces_.empty(); }
  /// Whether a face for CJK text was found.
  bool hasCjk() const { return cjk_ >= 0; }
  /// The file behind each opened face, for logs.
  std::vector<std::string> facePaths() const;

  /// Horizontal advance of a code point at a size in pixels (unhinted, so it scales linearly).
  float Advance(uint32_t codepoint, float size, GlyphStyle style, const std::string& font) const;
  /// Distance between baselines at a size.
  float LineHeight(float size, const std::string& font) const;
  /// Height of the baseline below a line's top at a size.
  float Ascender(float size, const std::string& font) const;

  /// The glyph of a code point rasterised at a whole pixel size (added to the atlas on first use).
  const GlyphInfo& Glyph(uint32_t codepoint, int pixelSize, GlyphStyle style, const std::string& font);
  /// The atlas pages; a page's texture version moves when glyphs are added to it.
  const std::vector<TextureRef>& pages() const { return pages_; }
  /// Call between frames: when the atlas overflowed, starts it afresh (glyphs are made again).
  void Trim();
  /// The first atlas page and the centre of an opaque white block in it: untextured interface
  /// quads drawn with it share a batch with the text around them.
  const Texture* whitePage();
  Vec2 whiteUv() const { return {3.0f / kPageWidth, 3.0f / kPageHeight}; }
  /// Glyphs rasterised so far (since the last restart of the atlas).
  size_t glyphCount() const { return glyphs_.size(); }

  // Half a square page: a round's texts fill less than that, and each page costs its bytes twice
  // (here and in the driver).
  static constexpr int kPageWidth = 1024, kPageHeight = 512;
  static constexpr int kMaxPages = 8;

 private:
  struct Face {
    FT_Face face = nullptr;
    std::string path;
    float unitsPerEm = 1;
  };
  int OpenFace(const std::string& pattern, const char* familyMustContain);
  // Faces to try in order for a style and a font name.
  void Chain(GlyphStyle style, const std::string& font, int out[3]) const;
  // The first face of the chain that has the code point, and the glyph's index in it.
  int FaceFor(uint32_t cp, GlyphStyle style, const std::string& font, uint32_t& glyphIndex) const;
  bool Place(int w, int h, int& page, int& x, int& y);
  void ResetAtlas();

  FT_Library ft_ = nullptr;
  std::vector<Face> faces_;
  int styled_[4] = {-1, -1, -1, -1};
  int cjk_ = -1;
  std::unordered_map<uint64_t, GlyphInfo> glyphs_;
  mutable std::unordered_map<uint64_t, float> advances_;  // font units per (face, code point)
  std::vector<TextureRef> pages_;
  // Shelf packer of the last page.
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  bool overflowed_ = false;
  GlyphInfo blank_;
};

}  // namespace morvane
