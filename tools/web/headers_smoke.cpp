// Smoke check for the header-only libraries of the web cache: nlohmann/json parses without
// exceptions (as the engine does) and stb writes and reads back a PNG, under emscripten's libc++.
// Exits 1 when a result is wrong.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

int failures = 0;

void Expect(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++failures;
}

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

}  // namespace

int main() {
  nlohmann::json good = nlohmann::json::parse(R"({"name": "游戏", "coins": [1, 2, 3]})", nullptr, false);
  Expect(!good.is_discarded() && good["coins"].size() == 3 && good["name"] == "游戏", "json parses");
  nlohmann::json bad = nlohmann::json::parse(R"({"coins": [1, 2)", nullptr, false);
  Expect(bad.is_discarded(), "json refuses a cut document without throwing");

  unsigned char pixels[4 * 4 * 4];
  for (int i = 0; i < 64; ++i) pixels[i] = static_cast<unsigned char>(i * 4);
  std::vector<unsigned char> png;
  Expect(stbi_write_png_to_func(Append, &png, 4, 4, 4, pixels, 16) != 0 && !png.empty(), "stb writes a PNG");
  int w = 0, h = 0, channels = 0;
  unsigned char* back = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4);
  bool same = back && w == 4 && h == 4;
  for (int i = 0; same && i < 64; ++i) same = back[i] == pixels[i];
  Expect(same, "stb reads the PNG back");
  stbi_image_free(back);
  std::printf("headers smoke: %s\n", failures == 0 ? "ok" : "FAILED");
  return failures == 0 ? 0 : 1;
}
