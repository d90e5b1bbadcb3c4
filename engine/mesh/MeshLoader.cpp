/*
 * Turns a mesh name or JSON text into one mesh. A name is tried as a primitive first, then as a
 * file below the assets root. The file's parts are built one by one and combined, and a part may
 * name another mesh, which leads back into the name lookup one level deeper. Problems are gathered
 * in one error list handed down through the calls, and Load logs it at the end. The root folder is
 * the only state shared between calls, and the loader registers itself during static
 * initialisation.
 */
#include "engine/mesh/MeshLoader.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/io/JsonParse.h"
#include "engine/io/Resources.h"
#include "engine/mesh/JsonRead.h"
#include "engine/mesh/Primitives.h"

namespace morvane {

namespace {

using nlohmann::json;

// The string is set up on the first call, so it is ready even for a caller running during static
// initialisation. The reference lets SetAssetsRoot assign to it.
std::string& Root() {
  static std::string root = Resources::BuiltInRoot();
  return root;
}

// Nested mesh references deeper than this are taken for a cycle.
constexpr int kMaxDepth = 8;

MeshRef LoadDepth(const std::string& name, int depth, std::vector<std::string>& errors);

// A string "primitive" wins over "mesh" when a part has both.
MeshRef PartMesh(const json& part, const std::string& where, int depth, std::vector<std::string>& errors) {
  auto prim = part.find("primitive");
  auto mesh = part.find("mesh");
  if (prim != part.end() && prim->is_string()) {
    std::string text = prim->get<std::string>();
    // Text with a parenthesis carries its own positional values, so named parameters beside it are
    // not read.
    if (text.find('(') != std::string::npos) {
      MeshRef m = MeshLoader::FromPrimitiveText(text);
      if (!m) errors.push_back(where + ": bad primitive \"" + text + "\"");
      return m;
    }
    const auto& names = Primitives::ParamNames(text);
    if (names.empty()) {
      errors.push_back(where + ": unknown primitive \"" + text + "\"");
      return nullptr;
    }
    std::vector<float> params = Primitives::ParamDefaults(text);
    for (size_t i = 0; i < names.size(); ++i) {
      auto it = part.find(names[i]);
      if (it == part.end()) continue;
      // The default stays in place and the loop goes on, so further bad parameters are reported
      // too. The added error makes FromJsonDepth reject the file.
      if (!it->is_number()) {
        errors.push_back(where + "." + names[i] + ": a number is expected");
        continue;
      }
      params[i] = it->get<float>();
    }
    return Primitives::Build(text, params);
  }
  if (mesh != part.end() && mesh->is_string()) return LoadDepth(mesh->get<std::string>(), depth + 1, errors);
  errors.push_back(where + ": a part needs \"primitive\" or \"mesh\"");
  return nullptr;
}

MeshRef FromJsonDepth(const std::string& text, const std::string& source, int depth,
                      std::vector<std::string>& errors) {
  std::string why;
  json doc = ParseJson(text, &why);
  if (doc.is_discarded() || !doc.is_object()) {
    errors.push_back(source + ": not a JSON object" + (why.empty() ? "" : " (" + why + ")"));
    return nullptr;
  }
  std::vector<json> partsJson;
  if (auto it = doc.find("parts"); it != doc.end()) {
    if (!it->is_array()) {
      errors.push_back(source + ".parts: a list is expected");
      return nullptr;
    }
    for (auto& p : *it) partsJson.push_back(p);
  } else {
    // Without "parts" the document itself is the single part, and its errors still read
    // ".parts[0]".
    partsJson.push_back(doc);
  }
  // The list may already hold errors from the caller, so only growth past this count speaks
  // against this document.
  const size_t errorsBefore = errors.size();
  std::vector<CombinePart> parts;
  for (size_t i = 0; i < partsJson.size(); ++i) {
    const json& pj = partsJson[i];
    std::string where = source + ".parts[" + std::to_string(i) + "]";
    if (!pj.is_object()) {
      errors.push_back(where + ": an object is expected");
      continue;
    }
    CombinePart part;
    part.mesh = PartMesh(pj, where, depth, errors);
    if (!part.mesh) continue;
    // Scale starts at one because a missing key leaves it untouched, and zero would flatten the
    // part.
    Vec3 pos, rot, scale{1, 1, 1};
    if (auto it = pj.find("position"); it != pj.end() && !ReadJsonVec3(*it, pos))
      errors.push_back(where + ".position: [x,y,z]");
    if (auto it = pj.find("rotation"); it != pj.end() && !ReadJsonVec3(*it, rot))
      errors.push_back(where + ".rotation: [x,y,z]");
    if (auto it = pj.find("scale"); it != pj.end() && !ReadJsonVec3(*it, scale))
      errors.push_back(where + ".scale: [x,y,z]");
    part.transform = Mat4::TRS(pos, Quat::Euler(rot), scale);
    if (auto it = pj.find("color"); it != pj.end()) {
      Rgba c;
      if (ReadJsonColor(*it, c))
        part.color = c;
      else
        errors.push_back(where + ".color: [r,g,b(,a)] or \"#rrggbb\"");
    }
    if (auto it = pj.find("submesh"); it != pj.end()) {
      // The type test comes first, as get<int> throws on a value that is not a number. A value
      // written 2.0 is a float to the JSON library and is refused.
      if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < 64)
        part.submesh = it->get<int>();
      else
        errors.push_back(where + ".submesh: an index from 0 to 63");
    }
    if (auto it = pj.find("bone"); it != pj.end()) {
      if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < 65536)
        part.bone = it->get<int>();
      else
        errors.push_back(where + ".bone: a bone index");
    }
    parts.push_back(std::move(part));
  }
  // One bad part rejects the whole mesh rather than giving it with a piece left out.
  if (errors.size() != errorsBefore || parts.empty()) {
    if (parts.empty() && errors.size() == errorsBefore) errors.push_back(source + ": no parts");
    return nullptr;
  }
  return Primitives::Combine(parts);
}

MeshRef LoadDepth(const std::string& name, int depth, std::vector<std::string>& errors) {
  // The named mesh starts at depth 0 and each "mesh" reference adds one, so depth 8 still loads
  // and 9 is refused. This ends a file that refers to itself.
  if (depth > kMaxDepth) {
    errors.push_back("mesh \"" + name + "\": nested too deep (a cycle?)");
    return nullptr;
  }
  // A primitive hides a mesh file of the same name.
  if (MeshRef m = MeshLoader::FromPrimitiveText(name)) return m;
  std::string path = Root() + "/meshes/" + name + ".json";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back("no mesh \"" + name + "\" (neither a primitive nor " + path + ")");
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return FromJsonDepth(ss.str(), path, depth, errors);
}

}  // namespace

void MeshLoader::SetAssetsRoot(const std::string& dir) {
  Root() = dir;
}
const std::string& MeshLoader::AssetsRoot() {
  return Root();
}

MeshRef MeshLoader::FromPrimitiveText(const std::string& text) {
  size_t open = text.find('(');
  std::string name = text.substr(0, open);
  if (Primitives::ParamNames(name).empty()) return nullptr;
  std::vector<float> params;
  if (open != std::string::npos) {
    if (text.back() != ')') return nullptr;
    // For "Box(2,1,1)" open is 3 and the size 10, so inner is the 5 characters "2,1,1" and items
    // start at 0, 2 and 4. "Box()" leaves inner empty and skips the loop.
    std::string inner = text.substr(open + 1, text.size() - open - 2);
    size_t start = 0;
    while (start <= inner.size() && !inner.empty()) {
      size_t comma = inner.find(',', start);
      std::string item = inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      char* end = nullptr;
      float v = std::strtof(item.c_str(), &end);
      while (end && *end == ' ') ++end;
      // An empty item, as after the last comma in "2,1,", leaves end at its start. In "1x" end
      // stops at the x. Both refuse the text.
      if (end == item.c_str() || (end && *end != '\0')) return nullptr;
      params.push_back(v);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (params.size() > Primitives::ParamNames(name).size()) return nullptr;
  }
  return Primitives::Build(name, params);
}

MeshRef MeshLoader::FromJson(const std::string& text, const std::string& source,
                             std::vector<std::string>& errors) {
  return FromJsonDepth(text, source, 0, errors);
}

MeshRef MeshLoader::Load(const std::string& name) {
  std::vector<std::string> errors;
  MeshRef m = LoadDepth(name, 0, errors);
  for (auto& e : errors) Log::Error(e);
  return m;
}

void MeshLoader::Install() {
  // The root is read when a mesh is loaded, not here, so SetAssetsRoot may come after
  // registration.
  AssetLibrary::Get().SetLoader(
      Mesh::kKind, [](const std::string& name) -> std::shared_ptr<Asset> { return MeshLoader::Load(name); });
}

namespace {
const bool kInstalled = [] {
  MeshLoader::Install();
  return true;
}();
}  // namespace

}  // namespace morvane
