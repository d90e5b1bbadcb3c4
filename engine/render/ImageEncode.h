// Writing textures as image files (stb_image_write). Texture rows run bottom to top; files top to bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace morvane {

/// Writes a readable texture as PNG (RGBA); false when it has no pixels or the file cannot be written.
bool SaveTexturePNG(const std::string& path, const Texture& tex);
/// Writes a readable texture as JPEG (RGB; quality 1..100); false on failure.
bool SaveTextureJPEG(const std::string& path, const Texture& tex, int quality = 90);
/// The PNG file bytes of a readable texture; empty on failure.
std::vector<uint8_t> EncodeTexturePNG(const Texture& tex);

}  // namespace morvane
