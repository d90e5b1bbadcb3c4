// The scene and template loader on JSON files of any bytes, with every component type the game
// registers. The input holds up to eight files, split at lines of "---"; a file holding "nodes" is
// read as a scene, any other as a template file. Each template defined is then copied once, as
// spawning does.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/Scene.h"
#include "engine/host/NullHost.h"
#include "engine/io/JsonParse.h"
#include "engine/io/PrefsStore.h"
#include "engine/scene_data/SceneLoader.h"

using namespace morvane;

namespace {

// The names the loader will give the file's templates (a root's "name", else its "template").
std::vector<std::string> TemplateNames(const std::string& text) {
  std::vector<std::string> names;
  nlohmann::json doc = ParseJson(text, nullptr, 4 * kMaxJsonDepth);
  if (!doc.is_object()) return names;
  const nlohmann::json* list = &doc;
  nlohmann::json single = nlohmann::json::array({doc});
  if (auto it = doc.find("templates"); it != doc.end()) {
    if (!it->is_array()) return names;
    list = &*it;
  } else {
    list = &single;
  }
  for (const auto& t : *list) {
    if (!t.is_object()) continue;
    for (const char* key : {"name", "template"})
      if (auto n = t.find(key); n != t.end() && n->is_string()) {
        names.push_back(n->get<std::string>());
        break;
      }
  }
  return names;
}

// The input's files: split at lines of "---", so that copies may cross files.
std::vector<std::string> Files(const std::string& text) {
  std::vector<std::string> files;
  size_t start = 0;
  for (;;) {
    size_t cut = text.find("\n---\n", start);
    files.push_back(text.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos || files.size() == 8) break;
    start = cut + 5;
  }
  return files;
}

bool IsScene(const std::string& file) {
  return file.find("\"nodes\"") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::vector<std::string> files = Files(std::string(reinterpret_cast<const char*>(data), size));

  PrefsStore prefs;
  prefs.Open();
  NullHost host;
  Scene scene;
  scene.SetPrefs(&prefs);
  scene.SetHost(&host);
  {
    SceneLoader loader(scene);
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string source = "fuzz" + std::to_string(i) + ".json";
      if (IsScene(files[i]))
        loader.AddSceneJson(files[i], source);
      else
        loader.AddTemplateJson(files[i], source);
    }
    loader.Finish();
  }
  for (const std::string& file : files)
    if (!IsScene(file))
      for (const std::string& name : TemplateNames(file))
        if (const Node* t = scene.FindTemplate(name)) scene.Instantiate(t);
  scene.FlushDestroyed();
  return 0;
}
