/*
 * Turns a texture's pixels into PNG or JPEG bytes and writes them to disk. Each entry point checks
 * Readable, reorders the rows with TopDown and lets stb_image_write build the image in memory
 * through Append. The file is opened only after encoding has succeeded, so a failed encode leaves
 * an existing file untouched.
 */
#include "engine/render/ImageEncode.h"

#include <cstdio>

#include "engine/core/Log.h"

// The one definition of the writer in the program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace morvane {

namespace {

bool Readable(const Texture& t) {
  // Exactly four bytes per pixel are required, since TopDown indexes on that basis. Widening to
  // size_t first keeps the product from overflowing int.
  return t.width > 0 && t.height > 0 && t.pixels.size() == static_cast<size_t>(t.width) * t.height * 4;
}

// Rows top to bottom, with the given channel count (4, or 3 dropping alpha).
std::vector<uint8_t> TopDown(const Texture& t, int channels) {
  std::vector<uint8_t> out(static_cast<size_t>(t.width) * t.height * channels);
  for (int y = 0; y < t.height; ++y) {
    // Source rows are taken from the end: with height 4, output row 0 reads row 3.
    const uint8_t* src = &t.pixels[static_cast<size_t>(t.height - 1 - y) * t.width * 4];
    uint8_t* dst = &out[static_cast<size_t>(y) * t.width * channels];
    for (int x = 0; x < t.width; ++x)
      for (int c = 0; c < channels; ++c) dst[x * channels + c] = src[x * 4 + c];
  }
  return out;
}

// The writer may deliver its output in several pieces, so each one is added at the end of the
// vector passed as context.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  auto* p = static_cast<uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so the file is closed even after a short write. Buffered
  // data may only reach the disk here, so a failed close counts as a failed write.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace

std::vector<uint8_t> EncodeTexturePNG(const Texture& tex) {
  std::vector<uint8_t> out;
  if (!Readable(tex)) return out;
  std::vector<uint8_t> rows = TopDown(tex, 4);
  if (!stbi_write_png_to_func(Append, &out, tex.width, tex.height, 4, rows.data(), tex.width * 4))
    out.clear();
  return out;
}

bool SaveTexturePNG(const std::string& path, const Texture& tex) {
  if (!Readable(tex)) {
    Log::Warning("SaveTexturePNG: texture \"" + tex.name + "\" has no readable pixels");
    return false;
  }
  std::vector<uint8_t> bytes = EncodeTexturePNG(tex);
  if (bytes.empty() || !WriteFile(path, bytes)) {
    Log::Warning("SaveTexturePNG: cannot write " + path);
    return false;
  }
  return true;
}

bool SaveTextureJPEG(const std::string& path, const Texture& tex, int quality) {
  if (!Readable(tex)) {
    Log::Warning("SaveTextureJPEG: texture \"" + tex.name + "\" has no readable pixels");
    return false;
  }
  std::vector<uint8_t> rows = TopDown(tex, 3), bytes;
  // Out-of-range quality is clamped, not rejected: 0 becomes 1 and 150 becomes 100.
  int q = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
  if (!stbi_write_jpg_to_func(Append, &bytes, tex.width, tex.height, 3, rows.data(), q) || bytes.empty() ||
      !WriteFile(path, bytes)) {
    Log::Warning("SaveTextureJPEG: cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace morvane
