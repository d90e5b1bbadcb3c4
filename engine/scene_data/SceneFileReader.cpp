/*
 * Turns the text of a scene or template file into detached node trees held by the load state.
 * AddFile parses the document and builds one tree per entry, with BuildNode and AddChildren
 * calling each other down the levels. Node properties are set at once, while component fields and
 * copies of templates are queued with pointers into the parsed document, to be filled in once the
 * other files are read. A wrong value goes to the state's error list and reading carries on with
 * what follows.
 */
#include "engine/scene_data/SceneFileReader.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/io/JsonParse.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/scene_data/FieldReader.h"

namespace morvane::scene_data {

namespace {

// A layer key of a scene's "layers" table: decimal digits, optionally signed.
bool ParseLayerKey(const std::string& k, long long& out) {
  size_t i = (!k.empty() && k[0] == '-') ? 1 : 0;
  // Rejects empty text and a lone "-". The digit check below also refuses "+3" and " 3", which
  // strtoll would take.
  if (i == k.size()) return false;
  for (size_t j = i; j < k.size(); ++j)
    if (k[j] < '0' || k[j] > '9') return false;
  // strtoll sets errno on overflow but never clears it, so an old ERANGE has to go first. A huge
  // key becomes a limit of long long and then fails the range test in ReadLayerNames.
  errno = 0;
  out = std::strtoll(k.c_str(), nullptr, 10);
  if (errno == ERANGE)
    out = i ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  return true;
}

std::string LayerRange() {
  return "from 0 to " + std::to_string(Layers::kCount - 1);
}

void ReadLayerNames(LoadState& st, const json& doc, const std::string& source) {
  if (!doc.is_object()) return;  // reported as a file without nodes
  auto l = doc.find("layers");
  if (l == doc.end()) return;
  if (!l->is_object()) return st.Error(source + ": \"layers\" is not an object");
  for (auto& [k, v] : l->items()) {
    long long layer = 0;
    if (!ParseLayerKey(k, layer)) {
      st.Error(source + ": layer \"" + k + "\" is not a layer number");
    } else if (layer < 0 || layer >= Layers::kCount) {
      st.Error(source + ": layer " + k + " is not " + LayerRange());
    } else if (!v.is_string()) {
      st.Error(source + ": the name of layer " + k + " is not a string");
    } else {
      Layers::SetName(static_cast<int>(layer), v.get<std::string>());
    }
  }
}

}  // namespace

bool ReadTextFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

void BadProp(LoadState& st, const Node* n, LoadFile& f, const char* key, const char* what) {
  st.Error(f.source + ": " + n->name() + ": \"" + key + "\" is not " + what);
}

void ApplyNodeProps(LoadState& st, Node* n, const json& j, LoadFile& f) {
  // The name comes first so that errors about the later properties carry it. Keys that are absent
  // leave the node's value alone.
  if (auto it = j.find("name"); it != j.end()) {
    if (it->is_string())
      n->SetName(it->get<std::string>());
    else
      BadProp(st, n, f, "name", "a string");
  }
  if (auto it = j.find("tag"); it != j.end()) {
    if (it->is_string())
      n->SetTag(it->get<std::string>());
    else
      BadProp(st, n, f, "tag", "a string");
  }
  if (auto it = j.find("layer"); it != j.end()) {
    int32_t l = 0;
    if (it->is_string()) {
      l = Layers::NameToLayer(it->get<std::string>());
      if (l < 0)
        st.Error(f.source + ": unknown layer " + it->get<std::string>());
      else
        n->SetLayer(l);
    } else if (AsWhole(*it, l)) {
      // Layers index 32-bit masks: anything else would shift past them.
      if (l < 0 || l >= Layers::kCount)
        st.Error(f.source + ": " + n->name() + ": layer " + std::to_string(l) + " is not " + LayerRange());
      else
        n->SetLayer(l);
    } else {
      BadProp(st, n, f, "layer", "a layer number or name");
    }
  }
  float v[3];
  if (auto it = j.find("position"); it != j.end()) {
    if (ReadVec(*it, v, 3))
      n->SetLocalPosition({v[0], v[1], v[2]});
    else
      BadProp(st, n, f, "position", "[x, y, z]");
  }
  if (auto it = j.find("rotation"); it != j.end()) {
    if (ReadVec(*it, v, 3))
      n->SetLocalRotation(Quat::Euler(v[0], v[1], v[2]));
    else
      BadProp(st, n, f, "rotation", "Euler angles [x, y, z]");
  }
  if (auto it = j.find("scale"); it != j.end()) {
    // One number scales all axes alike: 2 means [2, 2, 2].
    if (AsFloat(*it, v[0]))
      n->SetLocalScale(Vec3::One() * v[0]);
    else if (ReadVec(*it, v, 3))
      n->SetLocalScale({v[0], v[1], v[2]});
    else
      BadProp(st, n, f, "scale", "a number or [x, y, z]");
  }
  if (auto it = j.find("active"); it != j.end()) {
    if (it->is_boolean())
      n->SetActive(it->get<bool>());
    else
      BadProp(st, n, f, "active", "a bool");
  }
}

void AddChildren(LoadState& st, Node* n, const json& j, LoadFile& f) {
  auto ch = j.find("children");
  if (ch == j.end()) return;
  if (!ch->is_array()) return BadProp(st, n, f, "children", "an array");
  // BuildNode gives back a node even for a bad entry, so there is a child to add for each one.
  for (const json& cj : *ch) n->AddChild(BuildNode(st, cj, f));
}

void AddComponents(LoadState& st, Node* n, const json& j, LoadFile& f) {
  auto comps = j.find("components");
  if (comps == j.end()) return;
  if (!comps->is_array()) {
    st.Error(f.source + ": \"components\" of " + n->name() + " is not an array");
    return;
  }
  for (const json& cj : *comps) {
    // find on a value that is not an object gives end(), so such an entry is reported as having no
    // type.
    auto t = cj.find("type");
    if (t == cj.end() || !t->is_string()) {
      st.Error(f.source + ": a component of " + n->name() + " has no type");
      continue;
    }
    std::unique_ptr<Component> c = ComponentRegistry::Get().Create(t->get<std::string>());
    if (!c) {
      st.Error(f.source + ": unknown component type " + t->get<std::string>() + " on " + n->name());
      continue;
    }
    if (auto e = cj.find("enabled"); e != cj.end() && e->is_boolean()) c->SetEnabled(e->get<bool>());
    Component* raw = n->AttachComponent(std::move(c));
    // Fields wait, since a reference may lead to a node not built yet. The pointer aims into
    // f.doc, so that document must not change until they are read.
    f.components.push_back({raw, &cj, false});
  }
}

std::unique_ptr<Node> BuildNode(LoadState& st, const json& j, LoadFile& f) {
  auto n = std::make_unique<Node>("Node");
  if (!j.is_object()) {
    st.Error(f.source + ": a node is not an object");
    return n;
  }
  if (auto t = j.find("template"); t != j.end()) {
    if (!t->is_string()) {
      st.Error(f.source + ": a copy's \"template\" is not a string");
      return n;
    }
    // The node is a placeholder, named after the template unless the copy has its own name. The
    // copy's other keys stay in the JSON that the queued instance points to.
    n->SetName(t->get<std::string>());
    if (auto nm = j.find("name"); nm != j.end() && nm->is_string()) n->SetName(nm->get<std::string>());
    f.instances.push_back({n.get(), &j});
    return n;  // filled in when the template is ready
  }
  ApplyNodeProps(st, n.get(), j, f);
  AddComponents(st, n.get(), j, f);
  AddChildren(st, n.get(), j, f);
  return n;
}

void AddFile(LoadState& st, const std::string& text, const std::string& source, bool isTemplate) {
  auto f = std::make_unique<LoadFile>();
  f->source = source;
  f->isTemplate = isTemplate;
  std::string why;
  // Node trees nest deeper than records do.
  f->doc = ParseJson(text, &why, 4 * kMaxJsonDepth);
  if (f->doc.is_discarded()) {
    st.Error(source + ": " + why);
    return;
  }
  // Goes before the nodes, whose "layer" may use a name from this table.
  if (!isTemplate) ReadLayerNames(st, f->doc, source);
  const json* list = nullptr;
  json single = json::array();
  if (isTemplate && !f->doc.contains("templates")) {
    single.push_back(f->doc);
    list = &single;
    // A template file without "templates" is itself one template, so it is wrapped in an array.
    // list has to point into f->doc rather than at single, because queued components and instances
    // keep pointers to their JSON and single is gone when AddFile returns.
    f->doc = json::object({{"templates", single}});
    list = &f->doc["templates"];
  } else {
    auto it = f->doc.find(isTemplate ? "templates" : "nodes");
    if (it == f->doc.end() || !it->is_array()) {
      st.Error(source + (isTemplate ? ": no \"templates\" array" : ": no \"nodes\" array"));
      return;
    }
    list = &*it;
  }
  for (const json& nj : *list) {
    std::unique_ptr<Node> root = BuildNode(st, nj, *f);
    if (isTemplate) {
      std::string name = root->name();
      if (st.templates.count(name) || st.scene.FindTemplate(name))
        st.Error(source + ": template " + name + " defined twice");
      // On a repeated name the later definition takes the entry.
      st.templates[name] = {f.get(), root.get()};
    }
    f->rootPtrs.push_back(root.get());
    f->roots.push_back(std::move(root));
  }
  // Moving the pointer leaves the LoadFile where it is, so the addresses kept in templates stay
  // valid.
  st.files.push_back(std::move(f));
}

}  // namespace morvane::scene_data
