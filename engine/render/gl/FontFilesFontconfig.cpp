/*
 * Answers font patterns through fontconfig's current configuration: one call starts the library,
 * the other turns a pattern into a file path, face index and lower-case family name.
 */
#include <fontconfig/fontconfig.h>

#include <cctype>

#include "engine/render/gl/FontFiles.h"

namespace morvane {

bool StartFontFiles(std::string* error) {
  if (FcInit()) return true;
  if (error) *error = "fontconfig did not start";
  return false;
}

bool FindFontFile(const std::string& pattern, FontFile& out) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (!pat) return false;
  // Both substitutions have to run before FcFontMatch, which expects a pattern with its aliases
  // and defaults filled in.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  int index = 0;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (found) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetString(match, FC_FAMILY, 0, &family);
    out.path = reinterpret_cast<const char*>(file);
    out.index = index;
    out.family = family ? reinterpret_cast<const char*>(family) : "";
    for (char& c : out.family) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // file and family point into match, so out takes its copies before this frees them.
  FcPatternDestroy(match);
  return found;
}

}  // namespace morvane
