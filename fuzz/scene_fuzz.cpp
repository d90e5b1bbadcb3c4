// The scene and template loader on a JSON file of any bytes, with every component type the game
// registers. A file holding "nodes" is read as a scene, anything else as a template file; each
// template it defines is then copied once, as spawning does.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool isScene = text.find("\"nodes\"") != std::string::npos;

  PrefsStore prefs;
  prefs.Open();
  NullHost host;
  Scene scene;
  scene.SetPrefs(&prefs);
  scene.SetHost(&host);
  {
    SceneLoader loader(scene);
    if (isScene)
      loader.AddSceneJson(text, "fuzz.json");
    else
      loader.AddTemplateJson(text, "fuzz.json");
    loader.Finish();
  }
  if (!isScene)
    for (const std::string& name : TemplateNames(text))
      if (const Node* t = scene.FindTemplate(name)) scene.Instantiate(t);
  scene.FlushDestroyed();
  return 0;
}
