/*
 * Fills the reflected fields of a component from its JSON object. ResolveComponent hands a Reader
 * to the component's Reflect; a field call looks up its key, then converts and stores the value or
 * adds an error naming file, node and field. An absent key leaves the field as it was. Lists,
 * records and maps are read by inner Readers that share the load state, file and tree root.
 * References are looked up in trees already built, so their nodes have to exist before this runs.
 */
#include "engine/scene_data/FieldReader.h"

#include <set>
#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"

namespace morvane::scene_data {

bool AsFloat(const json& j, float& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  // Written as a negated <= so that NaN, which fails any such comparison, is refused along with
  // infinity and doubles such as 1e39.
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
  out = static_cast<float>(d);
  return true;
}

bool ReadVec(const json& j, float* out, int n) {
  if (!j.is_array() || static_cast<int>(j.size()) < n) return false;
  // Values are collected here first, so a bad third element cannot leave out half written. The
  // buffer limits n to 4; array elements past n are ignored.
  float v[4];
  for (int i = 0; i < n; ++i)
    if (!AsFloat(j[i], v[i])) return false;
  for (int i = 0; i < n; ++i) out[i] = v[i];
  return true;
}

namespace {

template <class I>
std::string WholeRange() {
  return "a whole number from " + std::to_string(std::numeric_limits<I>::min()) + " to " +
         std::to_string(std::numeric_limits<I>::max());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes hex text of 6 or 8 digits, with or without '#', or an array of numbers. "#ff8000" gives 1,
// 128 / 255 = 0.502 and 0, with alpha left at 1. Array channels are used as they are, neither
// divided by 255 nor clamped.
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

// The first node of that name in a tree (depth first).
Node* FindByName(Node* root, const std::string& name) {
  Node* found = nullptr;
  root->VisitPreOrder([&](Node* n) {
    if (!found && n->name() == name) found = n;
  });
  return found;
}

// A reference path: see SceneLoader.h. Null with err set when it leads nowhere (empty: none).
Node* ResolvePath(LoadState& st, const std::string& path, LoadFile& f, Node* contextRoot, std::string& err) {
  if (path.empty()) return nullptr;
  if (path[0] == '@') {
    size_t slash = path.find('/');
    // For "@Door/Handle" the slash is at 5, so 4 characters from index 1 give "Door", and "Handle"
    // is then looked up from that template's root.
    std::string name = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    Node* t = nullptr;
    if (auto it = st.templates.find(name); it != st.templates.end()) t = it->second.second;
    if (!t) t = st.scene.FindTemplate(name);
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
    // The tree that holds the reference is searched before the file's roots, so a name used in
    // several trees resolves to the one in its own tree.
    if (contextRoot)
      if (Node* n = FindByName(contextRoot, name)) return n;
    for (Node* r : f.rootPtrs)
      if (Node* n = FindByName(r, name)) return n;
    err = "no node named " + name;
    return nullptr;
  }
  // In a template file a path starts from the tree's root, with "." for the root itself, and there
  // is no fallback to the scene.
  if (f.isTemplate) {
    Node* root = contextRoot;
    if (path == ".") return root;
    Node* n = root ? root->FindPath(path) : nullptr;
    if (!n) err = "no node " + path + " in template " + (root ? root->name() : "?");
    return n;
  }
  size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  // In a scene file the first segment names a root: "Hall/Lamp" looks for "Lamp" under "Hall".
  // Roots may share a name, so a miss under one goes on to the next.
  for (Node* r : f.rootPtrs)
    if (r->name() == first) {
      Node* n = slash == std::string::npos ? r : r->FindPath(path.substr(slash + 1));
      if (n) return n;
    }
  // Fall back to nodes already in the scene.
  if (Node* n = st.scene.FindPath(path)) return n;
  err = "no node " + path;
  return nullptr;
}

// Reads one JSON object (or value) into what a component reflects; where names it in messages.
class Reader : public Reflector {
 public:
  Reader(LoadState& st, LoadFile& f, Node* root, const json* cur, std::string where)
      : st_(st), f_(f), root_(root), cur_(cur), where_(std::move(where)) {}

  // Keys found at this level, even those whose value was refused, so WarnUnknown does not report a
  // bad field a second time.
  std::set<std::string> visited;

  // An empty name stands for the current value itself, which lets a list element that is a plain
  // number be read through the same calls as a named field. Null means there is nothing to read,
  // and callers then leave the field untouched.
  const json* Sub(const char* name) {
    if (!*name) return cur_;
    if (!cur_ || !cur_->is_object()) return nullptr;
    auto it = cur_->find(name);
    if (it == cur_->end()) return nullptr;
    visited.insert(name);
    return &*it;
  }
  void Bad(const char* name, const std::string& what) {
    st_.Error(f_.source + ": " + where_ + "." + name + ": expected " + what);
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
    // With three names, 2 or 2.0 picks the last, while 3 or -1 falls through to the error that
    // lists the names.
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
    Node* n = ResolvePath(st_, j->get<std::string>(), f_, root_, err);
    if (!n) {
      // An empty path also resolves to null, but it means no reference, so the handle is cleared
      // without an error.
      if (!j->get<std::string>().empty()) st_.Error(f_.source + ": " + where_ + "." + name + ": " + err);
      h = Handle{};
      return;
    }
    // pick turns the node into the kind of object the field holds. Null means the node has none,
    // and h then keeps its old value.
    Object* o = info.pick(n);
    if (!o) {
      st_.Error(f_.source + ": " + where_ + "." + name + ": node " + n->name() + " has no " + info.typeName);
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
      st_.Error(f_.source + ": " + where_ + "." + name + ": no " + a.kind + " asset \"" +
                j->get<std::string>() + "\"");
      return;
    }
    if (!a.set(asset)) st_.Error(f_.source + ": " + where_ + "." + name + ": asset of the wrong kind");
  }
  void List(const char* name, const ListAdapter& a) override {
    const json* j = Sub(name);
    if (!j) return;
    if (!j->is_array()) return Bad(name, "an array");
    // Sized before the loop, because elements are filled by index. An error in the third entry of
    // "items" is reported under "items[2]".
    a.resize(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
      Reader sub(st_, f_, root_, &(*j)[i], where_ + "." + name + "[" + std::to_string(i) + "]");
      a.element(i, sub);
    }
  }
  void Record(const char* name, const std::function<void(Reflector&)>& reflect) override {
    const json* j = Sub(name);
    if (!j) return;
    if (!j->is_object()) return Bad(name, "an object");
    // With an empty name the record is the current object, so no segment is added to the message
    // path. The new Reader has its own visited set, which lets it check the record's keys apart
    // from the outer ones.
    Reader sub(st_, f_, root_, j, where_ + (*name ? std::string(".") + name : std::string()));
    reflect(sub);
    sub.WarnUnknown({});
  }
  void Map(const char* name, std::vector<std::string>& keys,
           const std::function<void(size_t, Reflector&)>& value,
           const std::function<void(size_t)>& resize) override {
    const json* j = Sub(name);
    if (!j) return;
    if (!j->is_object()) return Bad(name, "an object");
    // resize has to grow keys along with the values, since keys[i] is assigned straight after.
    // Entries keep the file's order, because json is the ordered variant.
    resize(j->size());
    size_t i = 0;
    for (auto& [k, v] : j->items()) {
      keys[i] = k;
      Reader sub(st_, f_, root_, &v, where_ + "." + name + "." + k);
      value(i, sub);
      ++i;
    }
  }

  // Has to run after the fields were read, when visited is complete; ignore lists keys that are
  // handled elsewhere.
  void WarnUnknown(std::initializer_list<const char*> ignore) {
    if (!cur_ || !cur_->is_object()) return;
    for (auto& [k, v] : cur_->items()) {
      bool skip = visited.count(k) > 0;
      for (const char* i : ignore)
        if (k == i) skip = true;
      if (!skip) st_.Error(f_.source + ": " + where_ + ": unknown field \"" + k + "\"");
    }
  }

 private:
  LoadState& st_;
  LoadFile& f_;
  Node* root_;
  const json* cur_;
  std::string where_;
};

}  // namespace

void ResolveComponent(LoadState& st, LoadFile& f, Component* c, const json& data) {
  Node* root = RootOf(c->node());
  const std::string where = c->node()->Path() + "<" + c->TypeName() + ">";
  if (!data.is_object()) return st.Error(f.source + ": " + where + ": the fields are not an object");
  Reader r(st, f, root, &data, where);
  c->Reflect(r);
  // AddComponents looks at these two keys when it creates the component, so they are not unknown
  // fields.
  r.WarnUnknown({"type", "enabled"});
}

}  // namespace morvane::scene_data
