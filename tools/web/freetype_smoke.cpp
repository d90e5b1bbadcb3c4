// Smoke check for the browser build's FreeType: opens a font file the way the game's font library
// does (a face of a file, its Unicode charmap) and renders each given character with the game's load
// flags. Prints each glyph's metrics and a hash of its pixels, so that a native build of the same file
// can be compared with the wasm one; exits 1 when a face does not open or a glyph is missing or blank.
//
//   node freetype_smoke.js FONT[:FACE] TEXT [FONT[:FACE] TEXT ...] [--show] [--skip-missing]
//   --show draws the first glyph of each text in characters; --skip-missing lists the characters a
//   face lacks instead of counting them as faults.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> DecodeUtf8(const char* s) {
  std::vector<uint32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    uint32_t cp = *p;
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
    ++p;
    for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) cp = (cp << 6) | (*p & 0x3F);
    out.push_back(cp);
  }
  return out;
}

void Show(const FT_Bitmap& bm) {
  for (unsigned y = 0; y < bm.rows; ++y) {
    std::string line;
    for (unsigned x = 0; x < bm.width; ++x) line += " .:-=+*#%@"[bm.buffer[y * bm.pitch + x] * 9 / 255];
    std::printf("  |%s|\n", line.c_str());
  }
}

// Returns the number of faults found in one font.
int CheckFont(FT_Library ft, const std::string& fontArg, const char* text, bool show, bool skipMissing) {
  std::string path = fontArg;
  long faceIndex = 0;
  size_t colon = fontArg.rfind(':');
  if (colon != std::string::npos && colon + 1 < fontArg.size() &&
      fontArg.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    path = fontArg.substr(0, colon);
    faceIndex = std::atol(fontArg.c_str() + colon + 1);
  }
  FT_Face face = nullptr;
  if (FT_New_Face(ft, path.c_str(), faceIndex, &face) != 0) {
    std::printf("FAIL %s: does not open\n", fontArg.c_str());
    return 1;
  }
  int faults = 0;
  if (!(face->face_flags & FT_FACE_FLAG_SCALABLE) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    std::printf("FAIL %s: not a scalable face with a Unicode charmap\n", fontArg.c_str());
    FT_Done_Face(face);
    return 1;
  }
  std::printf("face %s: %s %s, %ld glyphs, %d units per em\n", fontArg.c_str(), face->family_name,
              face->style_name, face->num_glyphs, face->units_per_EM);
  bool shown = false;
  // The UI's small and large text sizes.
  for (int pixels : {16, 32}) {
    for (uint32_t cp : DecodeUtf8(text)) {
      FT_UInt gi = FT_Get_Char_Index(face, cp);
      if (gi == 0 && skipMissing) {
        if (pixels == 32) std::printf("skip U+%04X\n", cp);
        continue;
      }
      FT_Fixed advance = 0;
      FT_Get_Advance(face, gi, FT_LOAD_NO_SCALE, &advance);
      if (gi == 0 || FT_Set_Pixel_Sizes(face, 0, pixels) != 0 ||
          FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
        std::printf("FAIL U+%04X: no glyph\n", cp);
        ++faults;
        continue;
      }
      const FT_Bitmap& bm = face->glyph->bitmap;
      uint32_t hash = 2166136261u, ink = 0;
      for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x) {
          unsigned char v = bm.buffer[y * bm.pitch + x];
          ink += v;
          hash = (hash ^ v) * 16777619u;
        }
      bool blank = cp == 0x20 || cp == 0xA0 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x3000;
      bool ok = advance > 0 &&
                (blank || (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.width > 0 && bm.rows > 0 && ink > 0));
      std::printf("%s U+%04X glyph %u advance %ld %dpx size %ux%u at %d,%d ink %u hash %08x\n",
                  ok ? "ok  " : "FAIL", cp, gi, static_cast<long>(advance), pixels, bm.width, bm.rows,
                  face->glyph->bitmap_left, face->glyph->bitmap_top, ink, hash);
      if (!ok) ++faults;
      if (ok && show && !shown && pixels == 32) {
        Show(bm);
        shown = true;
      }
    }
  }
  FT_Done_Face(face);
  return faults;
}

}  // namespace

int main(int argc, char** argv) {
  bool show = false, skipMissing = false;
  std::vector<const char*> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--show") == 0)
      show = true;
    else if (std::strcmp(argv[i], "--skip-missing") == 0)
      skipMissing = true;
    else
      args.push_back(argv[i]);
  }
  if (args.empty() || args.size() % 2 != 0) {
    std::fprintf(stderr,
                 "usage: freetype_smoke FONT[:FACE] TEXT [FONT[:FACE] TEXT ...] [--show] [--skip-missing]\n");
    return 2;
  }
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) {
    std::printf("FAIL FreeType does not start\n");
    return 1;
  }
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(ft, &major, &minor, &patch);
  std::printf("FreeType %d.%d.%d\n", major, minor, patch);
  int faults = 0;
  for (size_t i = 0; i < args.size(); i += 2)
    faults += CheckFont(ft, args[i], args[i + 1], show, skipMissing);
  FT_Done_FreeType(ft);
  std::printf("freetype smoke: %s\n", faults == 0 ? "ok" : "FAILED");
  return faults == 0 ? 0 : 1;
}
