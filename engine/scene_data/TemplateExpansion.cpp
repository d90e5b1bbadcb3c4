#include "engine/scene_data/TemplateExpansion.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/scene_data/FieldReader.h"
#include "engine/scene_data/SceneFileReader.h"

namespace morvane::scene_data {

namespace {

enum class Ready { Yes, Unknown, Cycle };

void Expand(LoadState& st, LoadFile& f, size_t i);

void Resolve(LoadState& st, LoadFile& f, size_t i) {
  f.components[i].resolved = true;
  ResolveComponent(st, f, f.components[i].component, *f.components[i].data);
}

// One template of a file that is being resolved, ahead of the file's other roots.
void ResolveRoot(LoadState& st, LoadFile& f, Node* root) {
  for (size_t i = 0; i < f.instances.size(); ++i)
    if (!f.instances[i].expanded && RootOf(f.instances[i].placeholder) == root) Expand(st, f, i);
  for (size_t i = 0; i < f.components.size(); ++i)
    if (!f.components[i].resolved && RootOf(f.components[i].component->node()) == root) Resolve(st, f, i);
  st.doneRoots.insert(root);
}

// Makes a template ready to be copied: its own copies expanded and its fields resolved.
// src is the template to copy: one of the files' or one loaded before.
Ready EnsureTemplateDone(LoadState& st, const std::string& name, const std::string& from, const Node* copy,
                         Node*& src) {
  auto it = st.templates.find(name);
  // A root that copies a template under that template's own name does not define it.
  if (it == st.templates.end() || it->second.second == copy) {
    src = st.scene.FindTemplate(name);
    return src ? Ready::Yes : Ready::Unknown;
  }
  auto [file, root] = it->second;
  src = root;
  if (std::find(st.expanding.begin(), st.expanding.end(), root) != st.expanding.end()) {
    st.Error(from + ": template " + name + " contains a copy of itself");
    return Ready::Cycle;
  }
  if (file->state == LoadFile::State::Done || st.doneRoots.count(root)) return Ready::Yes;
  if (file->state == LoadFile::State::Built)
    ResolveFile(st, *file);
  else
    ResolveRoot(st, *file, root);  // a copy of a template of the same file
  return Ready::Yes;
}

// The "set" of a copy: per path inside it, fields of its components, node properties or children.
void ApplySet(LoadState& st, LoadFile& f, Node* n, const json& set) {
  if (!set.is_object()) return BadProp(st, n, f, "set", "an object");
  for (auto& [path, comps] : set.items()) {
    Node* target = path == "." ? n : n->FindPath(path);
    if (!target) {
      st.Error(f.source + ": " + n->name() + ": no node " + path + " to set");
      continue;
    }
    if (!comps.is_object()) {
      st.Error(f.source + ": " + n->name() + ": the set of " + path + " is not an object");
      continue;
    }
    for (auto& [type, fields] : comps.items()) {
      if (type == "node") {  // node properties: name, active, position ...
        if (fields.is_object())
          ApplyNodeProps(st, target, fields, f);
        else
          st.Error(f.source + ": " + n->name() + ": the node properties set on " + path +
                   " are not an object");
        continue;
      }
      if (type == "children") {  // extra nodes below a node of the copy (a skin's hat on the head)
        if (!fields.is_array()) {
          st.Error(f.source + ": " + n->name() + ": the children set on " + path + " are not an array");
          continue;
        }
        for (const json& cj : fields) target->AddChild(BuildNode(st, cj, f));
        continue;
      }
      Component* c = nullptr;
      for (auto& cc : target->components())
        if (type == cc->TypeName()) {
          c = cc.get();
          break;
        }
      if (!c) {
        st.Error(f.source + ": " + target->Path() + " has no " + type + " to set");
        continue;
      }
      ResolveComponent(st, f, c, fields);
    }
  }
}

void ExpandInstance(LoadState& st, LoadFile& f, const PendingInstance& pi) {
  const json& j = *pi.data;
  std::string name = j["template"].is_string() ? j["template"].get<std::string>() : std::string();
  Node* src = nullptr;
  if (Ready r = EnsureTemplateDone(st, name, f.source, pi.placeholder, src); r != Ready::Yes) {
    if (r == Ready::Unknown) st.Error(f.source + ": unknown template " + name);
    return;
  }
  std::unique_ptr<Node> copy = st.scene.CloneDetached(src);
  Node* n = pi.placeholder;
  n->SetName(copy->name());
  n->SetTag(copy->tag());
  n->SetLayer(copy->layer());
  n->SetLocalPosition(copy->localPosition());
  n->SetLocalRotation(copy->localRotation());
  n->SetLocalScale(copy->localScale());
  n->SetActive(copy->activeSelf());
  n->TakeContentsOf(std::move(copy));
  ApplyNodeProps(st, n, j, f);
  AddComponents(st, n, j, f);
  AddChildren(st, n, j, f);
  if (auto set = j.find("set"); set != j.end()) ApplySet(st, f, n, *set);
}

void Expand(LoadState& st, LoadFile& f, size_t i) {
  f.instances[i].expanded = true;
  PendingInstance pi = f.instances[i];  // a copy: expanding may add instances
  st.expanding.push_back(RootOf(pi.placeholder));
  ExpandInstance(st, f, pi);
  st.expanding.pop_back();
}

}  // namespace

void ResolveFile(LoadState& st, LoadFile& f) {
  if (f.state != LoadFile::State::Built) return;
  f.state = LoadFile::State::Resolving;
  // Copies first, so that paths may lead into them; a copy brings its own resolved fields.
  for (size_t i = 0; i < f.instances.size(); ++i)
    if (!f.instances[i].expanded) Expand(st, f, i);
  for (size_t i = 0; i < f.components.size(); ++i)
    if (!f.components[i].resolved) Resolve(st, f, i);
  f.state = LoadFile::State::Done;
}

}  // namespace morvane::scene_data
