#include "engine/web/browser/BrowserServices.h"

#include <emscripten.h>

#include <cstdlib>

namespace morvane {

namespace {

// The JavaScript of the EM_JS blocks is not C++: clang-format would split its operators.
// clang-format off
EM_JS(char*, mv_language, (), {
  var s = String((navigator.languages && navigator.languages[0]) || navigator.language || "");
  var n = lengthBytesUTF8(s) + 1;
  var p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});

EM_JS(int, mv_vibrate, (int ms), {
  if (!navigator.vibrate) return 0;
  try {
    return navigator.vibrate(ms) ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

// The share sheet wants a user's gesture; the tap that asked for the share was one moments ago.
// A picture goes along where the browser can share files.
EM_JS(int, mv_share, (const char* text, const char* picture), {
  if (!navigator.share) return 0;
  var data = {text : UTF8ToString(text)};
  var path = UTF8ToString(picture);
  try {
    if (path && navigator.canShare) {
      var bytes = FS.readFile(path);
      var file = new File([bytes], 'morvane.png', {type : 'image/png'});
      if (navigator.canShare({files : [file]})) data.files = [file];
    }
  } catch (e) {
  }
  navigator.share(data).catch(function(e) { console.log('share: ' + ((e && e.name) || e)); });
  return 1;
});
// clang-format on

}  // namespace

std::string PageServices::Language() {
  char* p = mv_language();
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

bool PageServices::Vibrate(int ms) {
  return mv_vibrate(ms) != 0;
}

bool PageServices::Share(const std::string& text, const std::string& picturePath) {
  return mv_share(text.c_str(), picturePath.c_str()) != 0;
}

}  // namespace morvane
