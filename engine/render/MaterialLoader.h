// The "Material" asset loader: <assets>/materials/<name>.json (the folder of MeshLoader::AssetsRoot).
//
//   {"shader": "Standard", "color": [1, 1, 1, 1] or "#rrggbb",
//    "textures": {"_MainTex": "Grass" or {"texture": "Grass", "scale": [10, 20], "offset": [0, 0]}},
//    "floats": {"_Blend": 0}, "colors": {"_SpaceColor": [0, 0, 0.1]},
//    "renderQueue": 2000, "blend": "Opaque" | "Alpha" | "Additive", "cull": "Back" | "Front" | "Off",
//    "zWrite": true}
// Textures are looked up by name in the asset library; a missing one leaves the slot empty with a warning.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Material.h"

namespace morvane {

class MaterialLoader {
 public:
  /// The material file of that name; null (and an error logged) when missing or malformed.
  static MaterialRef Load(const std::string& name);
  /// A material from JSON text; null on errors. Missing textures are warnings.
  static MaterialRef FromJson(const std::string& text, const std::string& source,
                              std::vector<std::string>& errors, std::vector<std::string>& warnings);
  /// Registers Load as the asset library's "Material" loader.
  static void Install();
};

}  // namespace morvane
