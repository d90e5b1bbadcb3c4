// The browser has no system fonts: the page carries its own, cut by tools/web-fonts.sh to what the
// game's texts need, under MORVANE_WEB_FONTS. The styles map to the files fontconfig picks on
// the desktop; the game draws no oblique text, so the page ships no oblique faces.
#include <cstring>

#include "engine/render/gl/FontFiles.h"

#ifndef MORVANE_WEB_FONTS
#define MORVANE_WEB_FONTS "/fonts"
#endif

namespace morvane {

bool StartFontFiles(std::string*) {
  return true;
}

bool FindFontFile(const std::string& pattern, FontFile& out) {
  struct Entry {
    const char* pattern;
    const char* file;
    const char* family;
  };
  static const Entry kFaces[] = {
      {"DejaVu Sans:style=Book", "DejaVuSans.ttf", "dejavu sans"},
      {"DejaVu Sans:style=Bold", "DejaVuSans-Bold.ttf", "dejavu sans"},
      {"DejaVu Sans:style=Oblique", "DejaVuSans.ttf", "dejavu sans"},
      {"DejaVu Sans:style=Bold Oblique", "DejaVuSans-Bold.ttf", "dejavu sans"},
      {"WenQuanYi Micro Hei", "wqy-microhei.ttf", "wenquanyi micro hei"},
      {"sans-serif", "DejaVuSans.ttf", "dejavu sans"},
  };
  for (const Entry& e : kFaces)
    if (pattern == e.pattern) {
      out.path = std::string(MORVANE_WEB_FONTS) + "/" + e.file;
      out.index = 0;
      out.family = e.family;
      return true;
    }
  return false;
}

}  // namespace morvane
