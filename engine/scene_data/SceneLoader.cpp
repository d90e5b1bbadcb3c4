#include "engine/scene_data/SceneLoader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/io/JsonParse.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

using json = nlohmann::ordered_json;

namespace {

// A number that fits a float (a larger one would be undefined to convert).
bool AsFloat(const json& j, float& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
  out = static_cast<float>(d);
  return true;
}

// A whole number that fits I; 2.0 counts, 2.5 and 1e300 do not.
template <class I>
bool AsWhole(const json& j, I& out) {
  constexpr I lo = std::numeric_limits<I>::min(), hi = std::numeric_limits<I>::max();
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) return false;
    out = static_cast<I>(u);
    return true;
  }
  if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    if (v < static_cast<int64_t>(lo) || v > static_cast<int64_t>(hi)) return false;
    out = static_cast<I>(v);
    return true;
  }
  if (!j.is_number_float()) return false;
  const double d = j.get<double>();
  // -lo is a power of two, exact as a double, and one past hi.
  if (!(d >= static_cast<double>(lo) && d < -static_cast<double>(lo)) || std::trunc(d) != d) return false;
  out = static_cast<I>(d);
  return true;
}

template <class I>
std::string WholeRange() {
  return "a whole number from " + std::to_string(std::numeric_limits<I>::min()) + " to " +
         std::to_string(std::numeric_limits<I>::max());
}

bool ReadVec(const json& j, float* out, int n) {
  if (!j.is_array() || static_cast<int>(j.size()) < n) return false;
  float v[4];
  for (int i = 0; i < n; ++i)
    if (!AsFloat(j[i], v[i])) return false;
  for (int i = 0; i < n; ++i) out[i] = v[i];
  return true;
}

// A layer key of a scene's "layers" table: decimal digits, optionally signed.
bool ParseLayerKey(const std::string& k, long long& out) {
  size_t i = (!k.empty() && k[0] == '-') ? 1 : 0;
  if (i == k.size()) return false;
  for (size_t j = i; j < k.size(); ++j)
    if (k[j] < '0' || k[j] > '9') return false;
  errno = 0;
  out = std::strtoll(k.c_str(), nullptr, 10);
  if (errno == ERANGE)
    out = i ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  return true;
}

std::string LayerRange() {
  return "from 0 to " + std::to_string(Layers::kCount - 1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadColor(const json& j, Rgba& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#') s = s.substr(1);
    if (s.size() != 6 && s.size() != 8) return false;
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
      int hi = HexDigit(s[i * 2]), lo = HexDigit(s[i * 2 + 1]);
      if (hi < 0 || lo < 0) return false;
      ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    c = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  float v[4] = {0, 0, 0, 1};
  if (j.is_array() && j.size() == 3 && ReadVec(j, v, 3)) {
    c = {v[0], v[1], v[2], 1};
    return true;
  }
  if (!ReadVec(j, v, 4)) return false;
  c = {v[0], v[1], v[2], v[3]};
  return true;
}

}  // namespace

struct SceneLoader::Impl {
  struct File;
  struct PendingComponent {
    Component* component;
    const json* data;
    bool resolved = false;
  };
  struct PendingInstance {
    Node* placeholder;
    const json* data;
    bool expanded = false;
  };
  struct File {
    std::string source;
    bool isTemplate = false;
    json doc;
    std::vector<std::unique_ptr<Node>> roots;  // detached until Finish
    std::vector<Node*> rootPtrs;
    std::vector<PendingComponent> components;
    std::vector<PendingInstance> instances;
    int state = 0;  // 0 built, 1 resolving, 2 done
  };

  Scene& scene;
  SceneLoader& owner;
  std::vector<std::unique_ptr<File>> files;
  std::map<std::string, std::pair<File*, Node*>> templates;  // by name
  std::vector<const Node*> expanding;  // roots whose copies are being expanded, innermost last
  std::set<const Node*> doneRoots;     // template roots resolved ahead of the rest of their file

  Impl(Scene& s, SceneLoader& o) : scene(s), owner(o) {}

  void Error(const std::string& e) { owner.errors_.push_back(e); }
  void Warn(const std::string& w) { owner.warnings_.push_back(w); }

  // ---------------------------------------------------------------- pass 1: skeletons

  // A node property the file sets to something it cannot be.
  void BadProp(const Node* n, File& f, const char* key, const char* what) {
    Error(f.source + ": " + n->name() + ": \"" + key + "\" is not " + what);
  }

  void ApplyNodeProps(Node* n, const json& j, File& f) {
    if (auto it = j.find("name"); it != j.end()) {
      if (it->is_string())
        n->SetName(it->get<std::string>());
      else
        BadProp(n, f, "name", "a string");
    }
    if (auto it = j.find("tag"); it != j.end()) {
      if (it->is_string())
        n->SetTag(it->get<std::string>());
      else
        BadProp(n, f, "tag", "a string");
    }
    if (auto it = j.find("layer"); it != j.end()) {
      int32_t l = 0;
      if (it->is_string()) {
        l = Layers::NameToLayer(it->get<std::string>());
        if (l < 0)
          Error(f.source + ": unknown layer " + it->get<std::string>());
        else
          n->SetLayer(l);
      } else if (AsWhole(*it, l)) {
        // Layers index 32-bit masks: anything else would shift past them.
        if (l < 0 || l >= Layers::kCount)
          Error(f.source + ": " + n->name() + ": layer " + std::to_string(l) + " is not " + LayerRange());
        else
          n->SetLayer(l);
      } else {
        BadProp(n, f, "layer", "a layer number or name");
      }
    }
    float v[3];
    if (auto it = j.find("position"); it != j.end()) {
      if (ReadVec(*it, v, 3))
        n->SetLocalPosition({v[0], v[1], v[2]});
      else
        BadProp(n, f, "position", "[x, y, z]");
    }
    if (auto it = j.find("rotation"); it != j.end()) {
      if (ReadVec(*it, v, 3))
        n->SetLocalRotation(Quat::Euler(v[0], v[1], v[2]));
      else
        BadProp(n, f, "rotation", "Euler angles [x, y, z]");
    }
    if (auto it = j.find("scale"); it != j.end()) {
      if (AsFloat(*it, v[0]))
        n->SetLocalScale(Vec3::One() * v[0]);
      else if (ReadVec(*it, v, 3))
        n->SetLocalScale({v[0], v[1], v[2]});
      else
        BadProp(n, f, "scale", "a number or [x, y, z]");
    }
    if (auto it = j.find("active"); it != j.end()) {
      if (it->is_boolean())
        n->SetActive(it->get<bool>());
      else
        BadProp(n, f, "active", "a bool");
    }
  }

  void AddChildren(Node* n, const json& j, File& f) {
    auto ch = j.find("children");
    if (ch == j.end()) return;
    if (!ch->is_array()) return BadProp(n, f, "children", "an array");
    for (const json& cj : *ch) n->AddChild(BuildNode(cj, f));
  }

  void AddComponents(Node* n, const json& j, File& f) {
    auto comps = j.find("components");
    if (comps == j.end()) return;
    if (!comps->is_array()) {
      Error(f.source + ": \"components\" of " + n->name() + " is not an array");
      return;
    }
    for (const json& cj : *comps) {
      auto t = cj.find("type");
      if (t == cj.end() || !t->is_string()) {
        Error(f.source + ": a component of " + n->name() + " has no type");
        continue;
      }
      std::unique_ptr<Component> c = ComponentRegistry::Get().Create(t->get<std::string>());
      if (!c) {
        Error(f.source + ": unknown component type " + t->get<std::string>() + " on " + n->name());
        continue;
      }
      if (auto e = cj.find("enabled"); e != cj.end() && e->is_boolean()) c->SetEnabled(e->get<bool>());
      Component* raw = n->AttachComponent(std::move(c));
      f.components.push_back({raw, &cj, false});
    }
  }

  std::unique_ptr<Node> BuildNode(const json& j, File& f) {
    auto n = std::make_unique<Node>("Node");
    if (!j.is_object()) {
      Error(f.source + ": a node is not an object");
      return n;
    }
    if (auto t = j.find("template"); t != j.end()) {
      if (!t->is_string()) {
        Error(f.source + ": a copy's \"template\" is not a string");
        return n;
      }
      n->SetName(t->get<std::string>());
      if (auto nm = j.find("name"); nm != j.end() && nm->is_string()) n->SetName(nm->get<std::string>());
      f.instances.push_back({n.get(), &j});
      return n;  // filled in when the template is ready
    }
    ApplyNodeProps(n.get(), j, f);
    AddComponents(n.get(), j, f);
    AddChildren(n.get(), j, f);
    return n;
  }

  void ReadLayerNames(const json& doc, const std::string& source) {
    if (!doc.is_object()) return;  // reported as a file without nodes
    auto l = doc.find("layers");
    if (l == doc.end()) return;
    if (!l->is_object()) return Error(source + ": \"layers\" is not an object");
    for (auto& [k, v] : l->items()) {
      long long layer = 0;
      if (!ParseLayerKey(k, layer)) {
        Error(source + ": layer \"" + k + "\" is not a layer number");
      } else if (layer < 0 || layer >= Layers::kCount) {
        Error(source + ": layer " + k + " is not " + LayerRange());
      } else if (!v.is_string()) {
        Error(source + ": the name of layer " + k + " is not a string");
      } else {
        Layers::SetName(static_cast<int>(layer), v.get<std::string>());
      }
    }
  }

  void AddFile(const std::string& text, const std::string& source, bool isTemplate) {
    auto f = std::make_unique<File>();
    f->source = source;
    f->isTemplate = isTemplate;
    std::string why;
    // Node trees nest deeper than records do.
    f->doc = ParseJson(text, &why, 4 * kMaxJsonDepth);
    if (f->doc.is_discarded()) {
      Error(source + ": " + why);
      return;
    }
    if (!isTemplate) ReadLayerNames(f->doc, source);
    const json* list = nullptr;
    json single = json::array();
    if (isTemplate && !f->doc.contains("templates")) {
      single.push_back(f->doc);
      list = &single;
      f->doc = json::object({{"templates", single}});
      list = &f->doc["templates"];
    } else {
      auto it = f->doc.find(isTemplate ? "templates" : "nodes");
      if (it == f->doc.end() || !it->is_array()) {
        Error(source + (isTemplate ? ": no \"templates\" array" : ": no \"nodes\" array"));
        return;
      }
      list = &*it;
    }
    for (const json& nj : *list) {
      std::unique_ptr<Node> root = BuildNode(nj, *f);
      if (isTemplate) {
        std::string name = root->name();
        if (templates.count(name) || scene.FindTemplate(name))
          Error(source + ": template " + name + " defined twice");
        templates[name] = {f.get(), root.get()};
      }
      f->rootPtrs.push_back(root.get());
      f->roots.push_back(std::move(root));
    }
    files.push_back(std::move(f));
  }

  // ---------------------------------------------------------------- paths

  Node* FindByName(Node* root, const std::string& name) {
    Node* found = nullptr;
    root->VisitPreOrder([&](Node* n) {
      if (!found && n->name() == name) found = n;
    });
    return found;
  }

  Node* ResolvePath(const std::string& path, File& f, Node* contextRoot, std::string& err) {
    if (path.empty()) return nullptr;
    if (path[0] == '@') {
      size_t slash = path.find('/');
      std::string name = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
      Node* t = nullptr;
      if (auto it = templates.find(name); it != templates.end()) t = it->second.second;
      if (!t) t = scene.FindTemplate(name);
      if (!t) {
        err = "unknown template " + name;
        return nullptr;
      }
      if (slash == std::string::npos) return t;
      Node* n = t->FindPath(path.substr(slash + 1));
      if (!n) err = "no node " + path;
      return n;
    }
    if (path[0] == '#') {
      std::string name = path.substr(1);
      if (contextRoot)
        if (Node* n = FindByName(contextRoot, name)) return n;
      for (Node* r : f.rootPtrs)
        if (Node* n = FindByName(r, name)) return n;
      err = "no node named " + name;
      return nullptr;
    }
    if (f.isTemplate) {
      Node* root = contextRoot;
      if (path == ".") return root;
      Node* n = root ? root->FindPath(path) : nullptr;
      if (!n) err = "no node " + path + " in template " + (root ? root->name() : "?");
      return n;
    }
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (Node* r : f.rootPtrs)
      if (r->name() == first) {
        Node* n = slash == std::string::npos ? r : r->FindPath(path.substr(slash + 1));
        if (n) return n;
      }
    // Fall back to nodes already in the scene.
    if (Node* n = scene.FindPath(path)) return n;
    err = "no node " + path;
    return nullptr;
  }

  // ---------------------------------------------------------------- pass 2: fields

  class Reader : public Reflector {
   public:
    Reader(Impl& impl, File& f, Node* root, const json* cur, std::string where)
        : impl_(impl), f_(f), root_(root), cur_(cur), where_(std::move(where)) {}

    std::set<std::string> visited;

    const json* Sub(const char* name) {
      if (!*name) return cur_;
      if (!cur_ || !cur_->is_object()) return nullptr;
      auto it = cur_->find(name);
      if (it == cur_->end()) return nullptr;
      visited.insert(name);
      return &*it;
    }
    void Bad(const char* name, const std::string& what) {
      impl_.Error(f_.source + ": " + where_ + "." + name + ": expected " + what);
    }

    void Prim(const char* name, bool& v) override {
      if (const json* j = Sub(name)) {
        if (j->is_boolean())
          v = j->get<bool>();
        else if (j->is_number())
          v = j->get<double>() != 0;
        else
          Bad(name, "a bool");
      }
    }
    void Prim(const char* name, int32_t& v) override {
      if (const json* j = Sub(name))
        if (!AsWhole(*j, v)) Bad(name, WholeRange<int32_t>());
    }
    void Prim(const char* name, int64_t& v) override {
      if (const json* j = Sub(name))
        if (!AsWhole(*j, v)) Bad(name, WholeRange<int64_t>());
    }
    void Prim(const char* name, float& v) override {
      if (const json* j = Sub(name))
        if (!AsFloat(*j, v)) Bad(name, "a number");
    }
    void Prim(const char* name, std::string& v) override {
      if (const json* j = Sub(name)) {
        if (j->is_string())
          v = j->get<std::string>();
        else if (j->is_null())
          v.clear();
        else
          Bad(name, "a string");
      }
    }
    void Prim(const char* name, Vec2& v) override {
      if (const json* j = Sub(name)) {
        float a[2];
        if (ReadVec(*j, a, 2))
          v = {a[0], a[1]};
        else
          Bad(name, "[x, y]");
      }
    }
    void Prim(const char* name, Vec3& v) override {
      if (const json* j = Sub(name)) {
        float a[3];
        if (ReadVec(*j, a, 3))
          v = {a[0], a[1], a[2]};
        else
          Bad(name, "[x, y, z]");
      }
    }
    void Prim(const char* name, Quat& v) override {
      if (const json* j = Sub(name)) {
        float a[3];
        if (ReadVec(*j, a, 3))
          v = Quat::Euler(a[0], a[1], a[2]);
        else
          Bad(name, "Euler angles [x, y, z]");
      }
    }
    void Prim(const char* name, Rgba& v) override {
      if (const json* j = Sub(name))
        if (!ReadColor(*j, v)) Bad(name, "a colour");
    }
    void Prim(const char* name, RectF& v) override {
      if (const json* j = Sub(name)) {
        float a[4];
        if (ReadVec(*j, a, 4))
          v = {a[0], a[1], a[2], a[3]};
        else
          Bad(name, "[x, y, width, height]");
      }
    }
    void EnumField(const char* name, int64_t& v, std::span<const char* const> names) override {
      const json* j = Sub(name);
      if (!j) return;
      // Named values are numbered from 0; an enum without names takes any 32-bit number.
      int32_t x = 0;
      if (AsWhole(*j, x) && (names.empty() || (x >= 0 && static_cast<size_t>(x) < names.size()))) {
        v = x;
        return;
      }
      if (j->is_string()) {
        std::string s = j->get<std::string>();
        for (size_t i = 0; i < names.size(); ++i)
          if (s == names[i]) {
            v = static_cast<int64_t>(i);
            return;
          }
      }
      if (names.empty()) return Bad(name, "an enum value");
      std::string all;
      for (const char* n : names) all += (all.empty() ? "" : ", ") + std::string(n);
      Bad(name, "one of " + all);
    }
    void ObjectRef(const char* name, Handle& h, const RefInfo& info) override {
      const json* j = Sub(name);
      if (!j) return;
      if (j->is_null()) {
        h = Handle{};
        return;
      }
      if (!j->is_string()) return Bad(name, "a node path");
      std::string err;
      Node* n = impl_.ResolvePath(j->get<std::string>(), f_, root_, err);
      if (!n) {
        if (!j->get<std::string>().empty()) impl_.Error(f_.source + ": " + where_ + "." + name + ": " + err);
        h = Handle{};
        return;
      }
      Object* o = info.pick(n);
      if (!o) {
        impl_.Error(f_.source + ": " + where_ + "." + name + ": node " + n->name() + " has no " +
                    info.typeName);
        return;
      }
      h = o->handle();
    }
    void AssetRef(const char* name, const AssetAdapter& a) override {
      const json* j = Sub(name);
      if (!j) return;
      if (j->is_null() || (j->is_string() && j->get<std::string>().empty())) {
        a.set(nullptr);
        return;
      }
      if (!j->is_string()) return Bad(name, "an asset name");
      auto asset = AssetLibrary::Get().Find(a.kind, j->get<std::string>());
      if (!asset) {
        impl_.Error(f_.source + ": " + where_ + "." + name + ": no " + a.kind + " asset \"" +
                    j->get<std::string>() + "\"");
        return;
      }
      if (!a.set(asset)) impl_.Error(f_.source + ": " + where_ + "." + name + ": asset of the wrong kind");
    }
    void List(const char* name, const ListAdapter& a) override {
      const json* j = Sub(name);
      if (!j) return;
      if (!j->is_array()) return Bad(name, "an array");
      a.resize(j->size());
      for (size_t i = 0; i < j->size(); ++i) {
        Reader sub(impl_, f_, root_, &(*j)[i], where_ + "." + name + "[" + std::to_string(i) + "]");
        a.element(i, sub);
      }
    }
    void Record(const char* name, const std::function<void(Reflector&)>& reflect) override {
      const json* j = Sub(name);
      if (!j) return;
      if (!j->is_object()) return Bad(name, "an object");
      Reader sub(impl_, f_, root_, j, where_ + (*name ? std::string(".") + name : std::string()));
      reflect(sub);
      sub.WarnUnknown({});
    }
    void Map(const char* name, std::vector<std::string>& keys,
             const std::function<void(size_t, Reflector&)>& value,
             const std::function<void(size_t)>& resize) override {
      const json* j = Sub(name);
      if (!j) return;
      if (!j->is_object()) return Bad(name, "an object");
      resize(j->size());
      size_t i = 0;
      for (auto& [k, v] : j->items()) {
        keys[i] = k;
        Reader sub(impl_, f_, root_, &v, where_ + "." + name + "." + k);
        value(i, sub);
        ++i;
      }
    }

    void WarnUnknown(std::initializer_list<const char*> ignore) {
      if (!cur_ || !cur_->is_object()) return;
      for (auto& [k, v] : cur_->items()) {
        bool skip = visited.count(k) > 0;
        for (const char* i : ignore)
          if (k == i) skip = true;
        if (!skip) impl_.Error(f_.source + ": " + where_ + ": unknown field \"" + k + "\"");
      }
    }

   private:
    Impl& impl_;
    File& f_;
    Node* root_;
    const json* cur_;
    std::string where_;
  };

  Node* RootOf(Node* n) {
    while (n->parent()) n = n->parent();
    return n;
  }

  void ResolveComponent(File& f, Component* c, const json& data) {
    Node* root = RootOf(c->node());
    const std::string where = c->node()->Path() + "<" + c->TypeName() + ">";
    if (!data.is_object()) return Error(f.source + ": " + where + ": the fields are not an object");
    Reader r(*this, f, root, &data, where);
    c->Reflect(r);
    r.WarnUnknown({"type", "enabled"});
  }

  // ---------------------------------------------------------------- pass 3: template copies

  enum class Ready { Yes, Unknown, Cycle };

  // Makes a template ready to be copied: its own copies expanded and its fields resolved.
  // src is the template to copy: one of the files' or one loaded before.
  Ready EnsureTemplateDone(const std::string& name, const std::string& from, const Node* copy, Node*& src) {
    auto it = templates.find(name);
    // A root that copies a template under that template's own name does not define it.
    if (it == templates.end() || it->second.second == copy) {
      src = scene.FindTemplate(name);
      return src ? Ready::Yes : Ready::Unknown;
    }
    auto [file, root] = it->second;
    src = root;
    if (std::find(expanding.begin(), expanding.end(), root) != expanding.end()) {
      Error(from + ": template " + name + " contains a copy of itself");
      return Ready::Cycle;
    }
    if (file->state == 2 || doneRoots.count(root)) return Ready::Yes;
    if (file->state == 0)
      ResolveFile(*file);
    else
      ResolveRoot(*file, root);  // a copy of a template of the same file
    return Ready::Yes;
  }

  // One template of a file that is being resolved, ahead of the file's other roots.
  void ResolveRoot(File& f, Node* root) {
    for (size_t i = 0; i < f.instances.size(); ++i)
      if (!f.instances[i].expanded && RootOf(f.instances[i].placeholder) == root) Expand(f, i);
    for (size_t i = 0; i < f.components.size(); ++i)
      if (!f.components[i].resolved && RootOf(f.components[i].component->node()) == root) Resolve(f, i);
    doneRoots.insert(root);
  }

  void Expand(File& f, size_t i) {
    f.instances[i].expanded = true;
    PendingInstance pi = f.instances[i];  // a copy: expanding may add instances
    expanding.push_back(RootOf(pi.placeholder));
    ExpandInstance(f, pi);
    expanding.pop_back();
  }

  void Resolve(File& f, size_t i) {
    f.components[i].resolved = true;
    ResolveComponent(f, f.components[i].component, *f.components[i].data);
  }

  void ExpandInstance(File& f, const PendingInstance& pi) {
    const json& j = *pi.data;
    std::string name = j["template"].is_string() ? j["template"].get<std::string>() : std::string();
    Node* src = nullptr;
    if (Ready r = EnsureTemplateDone(name, f.source, pi.placeholder, src); r != Ready::Yes) {
      if (r == Ready::Unknown) Error(f.source + ": unknown template " + name);
      return;
    }
    std::unique_ptr<Node> copy = scene.CloneDetached(src);
    Node* n = pi.placeholder;
    n->SetName(copy->name());
    n->SetTag(copy->tag());
    n->SetLayer(copy->layer());
    n->SetLocalPosition(copy->localPosition());
    n->SetLocalRotation(copy->localRotation());
    n->SetLocalScale(copy->localScale());
    n->SetActive(copy->activeSelf());
    n->TakeContentsOf(std::move(copy));
    ApplyNodeProps(n, j, f);
    AddComponents(n, j, f);
    AddChildren(n, j, f);
    auto set = j.find("set");
    if (set == j.end()) return;
    if (!set->is_object()) return BadProp(n, f, "set", "an object");
    for (auto& [path, comps] : set->items()) {
      Node* target = path == "." ? n : n->FindPath(path);
      if (!target) {
        Error(f.source + ": " + n->name() + ": no node " + path + " to set");
        continue;
      }
      if (!comps.is_object()) {
        Error(f.source + ": " + n->name() + ": the set of " + path + " is not an object");
        continue;
      }
      for (auto& [type, fields] : comps.items()) {
        if (type == "node") {  // node properties: name, active, position ...
          if (fields.is_object())
            ApplyNodeProps(target, fields, f);
          else
            Error(f.source + ": " + n->name() + ": the node properties set on " + path +
                  " are not an object");
          continue;
        }
        if (type == "children") {  // extra nodes below a node of the copy (a skin's hat on the head)
          if (!fields.is_array()) {
            Error(f.source + ": " + n->name() + ": the children set on " + path + " are not an array");
            continue;
          }
          for (const json& cj : fields) target->AddChild(BuildNode(cj, f));
          continue;
        }
        Component* c = nullptr;
        for (auto& cc : target->components())
          if (type == cc->TypeName()) {
            c = cc.get();
            break;
          }
        if (!c) {
          Error(f.source + ": " + target->Path() + " has no " + type + " to set");
          continue;
        }
        ResolveComponent(f, c, fields);
      }
    }
  }

  void ResolveFile(File& f) {
    if (f.state != 0) return;
    f.state = 1;
    // Copies first, so that paths may lead into them; a copy brings its own resolved fields.
    for (size_t i = 0; i < f.instances.size(); ++i)
      if (!f.instances[i].expanded) Expand(f, i);
    for (size_t i = 0; i < f.components.size(); ++i)
      if (!f.components[i].resolved) Resolve(f, i);
    f.state = 2;
  }

  bool Finish() {
    for (auto& f : files)
      if (f->isTemplate) ResolveFile(*f);
    for (auto& f : files)
      if (!f->isTemplate) ResolveFile(*f);
    for (auto& f : files)
      if (f->isTemplate)
        for (auto& r : f->roots) {
          std::string name = r->name();
          scene.AddTemplate(name, std::move(r));
        }
    for (auto& f : files)
      if (!f->isTemplate)
        for (auto& r : f->roots) scene.AddRoot(std::move(r));
    files.clear();
    templates.clear();
    doneRoots.clear();
    return owner.errors_.empty();
  }
};

SceneLoader::SceneLoader(Scene& scene) : impl_(std::make_unique<Impl>(scene, *this)) {}
SceneLoader::~SceneLoader() = default;

static bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

void SceneLoader::AddTemplateFile(const std::string& path) {
  std::string text;
  if (!ReadFile(path, text)) {
    errors_.push_back("cannot read " + path);
    return;
  }
  impl_->AddFile(text, path, true);
}

void SceneLoader::AddTemplateDir(const std::string& dir) {
  std::error_code ec;
  std::vector<std::string> paths;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") paths.push_back(it->path().string());
  if (ec) errors_.push_back("cannot list " + dir);
  std::sort(paths.begin(), paths.end());  // the same order on every machine
  for (auto& p : paths) AddTemplateFile(p);
}

void SceneLoader::AddTemplateJson(const std::string& text, const std::string& sourceName) {
  impl_->AddFile(text, sourceName, true);
}

void SceneLoader::AddSceneFile(const std::string& path) {
  std::string text;
  if (!ReadFile(path, text)) {
    errors_.push_back("cannot read " + path);
    return;
  }
  impl_->AddFile(text, path, false);
}

void SceneLoader::AddSceneJson(const std::string& text, const std::string& sourceName) {
  impl_->AddFile(text, sourceName, false);
}

bool SceneLoader::Finish() {
  bool ok = impl_->Finish();
  for (auto& e : errors_) Log::Error(e);
  return ok;
}

}  // namespace morvane
