/*
 * Builds materials from JSON files and hooks that into the asset library. Load reads the file and
 * hands its text to FromJson, which applies each key to a fresh Standard material and collects
 * problems in two lists that Load then logs. Errors discard the material, while warnings let it
 * through. Install registers Load, and a constant at the end runs it during static initialisation.
 */
#include "engine/render/MaterialLoader.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/mesh/JsonRead.h"
#include "engine/mesh/MeshLoader.h"
#include "engine/io/JsonParse.h"

namespace morvane {

namespace {

using nlohmann::json;

// The position in the name list is used as the enum's value, so names must follow the enumerators'
// order, starting at 0 without gaps: "Additive" at index 2 gives BlendMode::Additive. On failure
// out is left unassigned.
template <class E>
bool ReadEnum(const json& j, E& out) {
  if (!j.is_string()) return false;
  auto names = EnumNames(E{});
  for (size_t i = 0; i < names.size(); ++i)
    if (j.get<std::string>() == names[i]) {
      out = static_cast<E>(i);
      return true;
    }
  return false;
}

}  // namespace

MaterialRef MaterialLoader::FromJson(const std::string& text, const std::string& source,
                                     std::vector<std::string>& errors, std::vector<std::string>& warnings) {
  std::string why;
  json doc = ParseJson(text, &why);
  if (doc.is_discarded() || !doc.is_object()) {
    errors.push_back(source + ": not a JSON object" + (why.empty() ? "" : " (" + why + ")"));
    return nullptr;
  }
  // The caller's list may already hold errors, so only growth from this point counts as a failure.
  const size_t before = errors.size();
  auto m = std::make_shared<Material>("Standard");
  auto Bad = [&](const std::string& key, const char* what) {
    errors.push_back(source + "." + key + ": " + what);
  };
  // nlohmann's json visits keys in sorted order, so "blend" and "cull" come before "shader". They
  // still hold, because SetShader leaves explicitly set values alone. Likewise "colors" comes
  // after "color", so a "_Color" entry there wins.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const json& v = it.value();
    if (key == "shader") {
      if (v.is_string())
        m->SetShader(v.get<std::string>());
      else
        Bad(key, "a shader name");
    } else if (key == "color") {
      Rgba c;
      if (ReadJsonColor(v, c))
        m->SetColor(c);
      else
        Bad(key, "[r,g,b(,a)] or \"#rrggbb\"");
    } else if (key == "colors" || key == "floats" || key == "textures") {
      if (!v.is_object()) {
        Bad(key, "an object of properties");
        // Carries on with the next key, so one pass reports the problems of the whole document.
        continue;
      }
      for (auto p = v.begin(); p != v.end(); ++p) {
        const std::string where = key + "." + p.key();
        const json& pv = p.value();
        if (key == "colors") {
          Rgba c;
          if (ReadJsonColor(pv, c))
            m->SetColor(p.key(), c);
          else
            Bad(where, "[r,g,b(,a)] or \"#rrggbb\"");
        } else if (key == "floats") {
          if (pv.is_number())
            m->SetFloat(p.key(), pv.get<float>());
          else
            Bad(where, "a number");
        } else {
          // A plain string is short for an object with only "texture". A null value passes without
          // an error and yields an entry with no texture and default tiling.
          std::string texName;
          Vec2 scale{1, 1}, offset;
          if (pv.is_string()) {
            texName = pv.get<std::string>();
          } else if (pv.is_object()) {
            if (auto t = pv.find("texture"); t != pv.end()) {
              if (t->is_string())
                texName = t->get<std::string>();
              else if (!t->is_null())
                Bad(where + ".texture", "a texture name");
            }
            if (auto s = pv.find("scale"); s != pv.end() && !ReadJsonVec2(*s, scale))
              Bad(where + ".scale", "[x,y]");
            if (auto o = pv.find("offset"); o != pv.end() && !ReadJsonVec2(*o, offset))
              Bad(where + ".offset", "[x,y]");
          } else if (!pv.is_null()) {
            Bad(where, "a texture name or {\"texture\", \"scale\", \"offset\"}");
            continue;
          }
          TextureRef tex;
          if (!texName.empty()) {
            tex = AssetLibrary::Get().Find<Texture>(texName);
            // A missing texture is only a warning, so the material still loads with an empty slot.
            if (!tex) warnings.push_back(source + "." + where + ": no texture \"" + texName + "\"");
          }
          // All three are set even when tex is null, so the slot exists and keeps its tiling and
          // offset.
          m->SetTexture(p.key(), tex);
          m->SetTextureScale(p.key(), scale);
          m->SetTextureOffset(p.key(), offset);
        }
      }
    } else if (key == "renderQueue") {
      // Only numbers written as integers pass; 2000.0 is parsed as a float and rejected.
      if (v.is_number_integer())
        m->SetRenderQueue(v.get<int>());
      else
        Bad(key, "an integer");
    } else if (key == "blend") {
      BlendMode b;
      if (ReadEnum(v, b))
        m->SetBlend(b);
      else
        Bad(key, "Opaque, Alpha or Additive");
    } else if (key == "cull") {
      CullMode c;
      if (ReadEnum(v, c))
        m->SetCull(c);
      else
        Bad(key, "Back, Front or Off");
    } else if (key == "zWrite") {
      if (v.is_boolean())
        m->SetZWrite(v.get<bool>());
      else
        Bad(key, "true or false");
    } else {
      warnings.push_back(source + ": unknown key \"" + key + "\"");
    }
  }
  // Decided only at the end, so a partly filled material never reaches the caller.
  if (errors.size() != before) return nullptr;
  return m;
}

MaterialRef MaterialLoader::Load(const std::string& name) {
  std::string path = MeshLoader::AssetsRoot() + "/materials/" + name + ".json";
  // Binary mode hands the parser the file's bytes without newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("no material \"" + name + "\" (" + path + ")");
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::vector<std::string> errors, warnings;
  MaterialRef m = FromJson(ss.str(), path, errors, warnings);
  // Warnings are logged even when errors have made the result null.
  for (auto& w : warnings) Log::Warning(w);
  for (auto& e : errors) Log::Error(e);
  return m;
}

void MaterialLoader::Install() {
  AssetLibrary::Get().SetLoader(Material::kKind, [](const std::string& name) -> std::shared_ptr<Asset> {
    return MaterialLoader::Load(name);
  });
}

namespace {
// Initialising this constant runs Install, so AssetLibrary::Get() has to work during static
// initialisation.
const bool kInstalled = [] {
  MaterialLoader::Install();
  return true;
}();
}  // namespace

}  // namespace morvane
