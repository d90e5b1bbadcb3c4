// Where the interface's faces are found: through fontconfig on the desktop, among the page's own
// font files in the browser (FontFilesFontconfig.cpp, engine/web/browser/WebFontFiles.cpp).
#pragma once

#include <string>

namespace morvane {

/// A face file and the face's index in it.
struct FontFile {
  std::string path;
  int index = 0;
  std::string family;  ///< lower case
};

/// Starts the lookup; false with the reason when there is none.
bool StartFontFiles(std::string* error);
/// The face that best answers a fontconfig pattern ("DejaVu Sans:style=Bold"); false when none.
bool FindFontFile(const std::string& pattern, FontFile& out);

}  // namespace morvane
