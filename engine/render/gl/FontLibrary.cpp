/*
 * Measures code points for layout and rasterises them into texture pages. Init comes first: it
 * opens the faces into faces_, and the style and CJK slots hold indices into that list. Advance
 * and Glyph pick a face through the same fallback chain, so text is measured with the faces it is
 * drawn with. Glyph caches its result by face, glyph index and size, and Place finds room for new
 * bitmaps in the last page. Trim, run between frames, drops pages and cached glyphs together once
 * the atlas has grown too large.
 */
#include "engine/render/gl/FontLibrary.h"

#include <fcntl.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/gl/FontFiles.h"

namespace morvane {

namespace {
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Scene fonts are named after the faces the art was made with; names that suggest Chinese text
// get the CJK face first so its punctuation and digits match the ideographs.
bool WantsCjk(const std::string& font) {
  std::string f = Lower(font);
  for (const char* k : {"hei", "wqy", "cjk", "song", "yahei", "msyh", "kai", "ming", "zh", "chinese"})
    if (f.find(k) != std::string::npos) return true;
  return false;
}

// A font file read through pread instead of mapped whole: the Chinese face is ~10 MB, and a mapping
// keeps every page a glyph lookup ever touched (and the pages around it) resident, some 3 MB.
// FreeType copies the tables it keeps and reads each glyph's outline as it loads it.
struct FileStream {
  FT_StreamRec rec{};
  int fd = -1;
};

unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                           unsigned long count) {
  if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: non-zero is an error
  auto* f = static_cast<FileStream*>(stream->descriptor.pointer);
  // pread takes the offset with each call, so the descriptor's own file position plays no part.
  const ssize_t n = pread(f->fd, buffer, count, static_cast<off_t>(offset));
  return n > 0 ? static_cast<unsigned long>(n) : 0;
}

void CloseFontFile(FT_Stream stream) {
  auto* f = static_cast<FileStream*>(stream->descriptor.pointer);
  close(f->fd);
  delete f;
}

// FreeType closes the stream when the face is done, or when opening it fails.
FT_Error OpenFontFile(FT_Library ft, const std::string& path, long index, FT_Face* face) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FT_Err_Cannot_Open_Resource;
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size <= 0) {
    close(fd);
    return FT_Err_Cannot_Open_Resource;
  }
  // On the heap because FreeType keeps the pointer to rec for as long as the face is open. Once
  // FT_Open_Face has it, CloseFontFile releases both this object and the descriptor.
  auto* f = new FileStream;
  f->fd = fd;
  f->rec.size = static_cast<unsigned long>(st.st_size);
  f->rec.descriptor.pointer = f;
  f->rec.read = ReadFontFile;
  f->rec.close = CloseFontFile;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &f->rec;
  return FT_Open_Face(ft, &args, index, face);
}

// Face in the top 8 bits, size in bits 32 to 47, glyph index in the low 32: face 1, size 16, glyph
// 5 gives 0x0100001000000005.
uint64_t GlyphKey(int face, uint32_t glyph, int size) {
  return (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(size & 0xffff) << 32) | glyph;
}
}  // namespace

FontLibrary::FontLibrary() = default;

FontLibrary::~FontLibrary() {
  // FT_Done_FreeType destroys faces that are still open, so they have to be released before it.
  for (Face& f : faces_) FT_Done_Face(f.face);
  if (ft_) FT_Done_FreeType(ft_);
}

// Returns an index into faces_, or -1 when no suitable face opens. Indices stay valid because
// faces_ only grows.
int FontLibrary::OpenFace(const std::string& pattern, const char* familyMustContain) {
  FontFile file;
  if (!FindFontFile(pattern, file)) return -1;
  // fontconfig always answers with something; a stand-in family is no use as a fallback.
  if (familyMustContain && file.family.find(familyMustContain) == std::string::npos) return -1;
  for (size_t i = 0; i < faces_.size(); ++i)
    if (faces_[i].path == file.path) return static_cast<int>(i);
  FT_Face face = nullptr;
  if (OpenFontFile(ft_, file.path, file.index, &face) != 0) return -1;
  // Glyph asks for arbitrary pixel sizes and the metrics divide by units per em, so a face with
  // bitmaps alone is turned away.
  if (!(face->face_flags & FT_FACE_FLAG_SCALABLE)) {
    FT_Done_Face(face);
    return -1;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  faces_.push_back({face, file.path, static_cast<float>(face->units_per_EM > 0 ? face->units_per_EM : 2048)});
  return static_cast<int>(faces_.size() - 1);
}

bool FontLibrary::Init(std::string* error) {
  if (ready()) return true;
  if (FT_Init_FreeType(&ft_) != 0) {
    ft_ = nullptr;
    if (error) *error = "FreeType did not start";
    return false;
  }
  if (!StartFontFiles(error)) return false;
  const char* styles[4] = {"DejaVu Sans:style=Book", "DejaVu Sans:style=Bold", "DejaVu Sans:style=Oblique",
                           "DejaVu Sans:style=Bold Oblique"};
  for (int i = 0; i < 4; ++i) styled_[i] = OpenFace(styles[i], "dejavu");
  cjk_ = OpenFace("WenQuanYi Micro Hei", "wenquanyi");
  // Any family will do here, hence no filter. This runs before the loop below, which copies slot 0
  // into the missing styles.
  if (styled_[0] < 0) styled_[0] = OpenFace("sans-serif", nullptr);
  for (int i = 1; i < 4; ++i)
    if (styled_[i] < 0) styled_[i] = styled_[0];
  if (styled_[0] < 0) styled_[0] = cjk_;
  if (styled_[0] < 0) {
    if (error) *error = "no font found (install fonts-dejavu-core)";
    return false;
  }
  if (cjk_ < 0)
    Log::Warning("fonts: no CJK face found (install fonts-wqy-microhei); Chinese text will be blank");
  ResetAtlas();
  return true;
}

std::vector<std::string> FontLibrary::facePaths() const {
  std::vector<std::string> out;
  for (const Face& f : faces_) out.push_back(f.path);
  return out;
}

// Entries may repeat or be -1. Bold with the font "SimHei" gives cjk_, styled_[1], styled_[0];
// with no font name the first two swap.
void FontLibrary::Chain(GlyphStyle style, const std::string& font, int out[3]) const {
  int s = styled_[static_cast<int>(style) & 3];
  if (!font.empty() && WantsCjk(font) && cjk_ >= 0) {
    out[0] = cjk_;
    out[1] = s;
  } else {
    out[0] = s;
    out[1] = cjk_;
  }
  out[2] = styled_[0];
}

int FontLibrary::FaceFor(uint32_t cp, GlyphStyle style, const std::string& font, uint32_t& glyphIndex) const {
  int chain[3];
  Chain(style, font, chain);
  for (int f : chain) {
    if (f < 0) continue;
    FT_UInt gi = FT_Get_Char_Index(faces_[f].face, cp);
    // Index 0 is FreeType's missing glyph, so the search moves on to the next face.
    if (gi) {
      glyphIndex = gi;
      return f;
    }
  }
  // With no face found, Advance still reserves the width of the first face's missing glyph, while
  // Glyph returns blank_.
  glyphIndex = 0;
  return chain[0];
}

float FontLibrary::Advance(uint32_t cp, float size, GlyphStyle style, const std::string& font) const {
  if (!ready() || cp < 0x20 || cp == 0x7F || (cp >= 0x200B && cp <= 0x200F) || cp == 0xFEFF) return 0;
  uint32_t gi = 0;
  int f = FaceFor(cp, style, font, gi);
  if (f < 0) return 0;
  // Size 0, as the cached advance is in font units and one entry serves every size.
  uint64_t key = GlyphKey(f, gi, 0);
  auto it = advances_.find(key);
  float units;
  if (it != advances_.end()) {
    units = it->second;
  } else {
    FT_Fixed adv = 0;
    FT_Get_Advance(faces_[f].face, gi, FT_LOAD_NO_SCALE, &adv);
    units = static_cast<float>(adv);
    advances_[key] = units;
  }
  // An advance of 1024 in a face of 2048 units per em, at size 20, gives 10 pixels.
  return units / faces_[f].unitsPerEm * size;
}

float FontLibrary::LineHeight(float size, const std::string& font) const {
  if (!ready()) return size * 1.15f;
  int chain[3];
  Chain(GlyphStyle::Normal, font, chain);
  // The chain's first face alone sets the height, whatever faces the line's glyphs come from.
  const Face& f = faces_[chain[0]];
  return static_cast<float>(f.face->height) / f.unitsPerEm * size;
}

float FontLibrary::Ascender(float size, const std::string& font) const {
  if (!ready()) return size * 0.9f;
  int chain[3];
  Chain(GlyphStyle::Normal, font, chain);
  const Face& f = faces_[chain[0]];
  return static_cast<float>(f.face->ascender) / f.unitsPerEm * size;
}

void FontLibrary::ResetAtlas() {
  // Cached glyphs hold page numbers and uvs, so they must go with the pages; advances_ does not
  // depend on the atlas and stays.
  glyphs_.clear();
  pages_.clear();
  overflowed_ = false;
  shelfX_ = shelfY_ = shelfH_ = 0;
}

const Texture* FontLibrary::whitePage() {
  if (pages_.empty()) {
    int page = 0, x = 0, y = 0;
    // An empty placement is enough, since every new page is created with its white block.
    Place(0, 0, page, x, y);
  }
  return pages_.empty() ? nullptr : pages_[0].get();
}

void FontLibrary::Trim() {
  // Place only raises the flag: resetting there would invalidate glyphs already returned for the
  // frame being built.
  if (overflowed_) ResetAtlas();
}

// Fills shelves from left to right, each as high as its tallest item, with a texel of padding
// around every bitmap. On a fresh page a 10 x 12 glyph lands at x = 7, y = 1, leaving shelfX_ at
// 18 and shelfH_ at 14.
bool FontLibrary::Place(int w, int h, int& page, int& x, int& y) {
  constexpr int kPad = 1;
  if (w + 2 * kPad > kPageWidth || h + 2 * kPad > kPageHeight) return false;
  auto newPage = [this] {
    auto t = std::make_shared<GlyphPage>();
    t->atlas = &pages_;
    t->layer = static_cast<int>(pages_.size());
    t->name = "GlyphAtlas" + std::to_string(pages_.size());
    t->width = kPageWidth;
    t->height = kPageHeight;
    // Coverage only: drawn white with that alpha, so bilinear filtering at a glyph's edge never
    // pulls in a dark colour.
    t->channels = 1;
    t->pixels.assign(static_cast<size_t>(kPageWidth) * kPageHeight, 0);
    // Texels 1 to 4 on both axes are white, so filtering at whiteUv, the corner between texels 2
    // and 3, reads full coverage.
    for (int y = 1; y < 5; ++y)
      for (int x = 1; x < 5; ++x) t->pixels[static_cast<size_t>(y) * kPageWidth + x] = 255;
    pages_.push_back(t);
    // The white block takes the first 6 x 6 texels of every page.
    shelfX_ = 6;
    shelfY_ = 0;
    shelfH_ = 6;
    // The limit is soft: a ninth page sets the flag but is still used until Trim runs.
    if (pages_.size() > static_cast<size_t>(kMaxPages)) overflowed_ = true;
  };
  if (pages_.empty()) newPage();
  if (shelfX_ + w + 2 * kPad > kPageWidth) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  // newPage restarts the shelf as well; earlier pages receive nothing more.
  if (shelfY_ + h + 2 * kPad > kPageHeight) newPage();
  page = static_cast<int>(pages_.size() - 1);
  x = shelfX_ + kPad;
  y = shelfY_ + kPad;
  shelfX_ += w + 2 * kPad;
  shelfH_ = std::max(shelfH_, h + 2 * kPad);
  return true;
}

// The reference holds until the atlas is reset, because unordered_map does not move its elements
// when it grows.
const GlyphInfo& FontLibrary::Glyph(uint32_t cp, int pixelSize, GlyphStyle style, const std::string& font) {
  if (!ready() || pixelSize <= 0) return blank_;
  // Clamped before the key is made, so a request for 600 shares the entry, and the quad size, of
  // 512.
  pixelSize = std::min(pixelSize, 512);
  uint32_t gi = 0;
  int f = FaceFor(cp, style, font, gi);
  if (f < 0 || gi == 0) return blank_;
  uint64_t key = GlyphKey(f, gi, pixelSize);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  GlyphInfo info;
  FT_Face face = faces_[f].face;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0 &&
      FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
    const FT_Bitmap& bm = face->glyph->bitmap;
    int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    int page = 0, x = 0, y = 0;
    if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY && Place(w, h, page, x, y)) {
      Texture& t = *pages_[page];
      // FreeType rows run top to bottom, texture rows bottom to top.
      for (int r = 0; r < h; ++r) {
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        // With y = 1 and h = 12, source row 0 goes to texture row 12 and row 11 to row 1.
        std::copy(src, src + w, &t.pixels[static_cast<size_t>(y + h - 1 - r) * kPageWidth + x]);
      }
      t.MarkRowsChanged(y - 1, y + h + 1);  // with the padding rows
      info.visible = true;
      info.page = page;
      info.x0 = static_cast<float>(face->glyph->bitmap_left);
      info.x1 = info.x0 + w;
      info.y1 = static_cast<float>(face->glyph->bitmap_top);
      // A bitmap_top of 9 with 12 rows gives y1 = 9 and y0 = -3, three pixels below the baseline.
      info.y0 = info.y1 - h;
      const float u = 1.0f / kPageWidth, v = 1.0f / kPageHeight;
      // Origin and size, not two corners.
      info.uv = {x * u, y * v, w * u, h * v};
    }
  }
  // Empty bitmaps and failed loads are stored too, as not visible, so they are not tried again on
  // each call.
  return glyphs_[key] = info;
}

}  // namespace morvane
