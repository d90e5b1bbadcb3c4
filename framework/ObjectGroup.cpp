/*
 * Maintains a list of nodes under names, where dropping an entry also switches its node off. Add
 * keeps names unique by updating in place.
 */
#include "framework/ObjectGroup.h"

namespace morvane {

namespace {
void Deactivate(const NodeRef& ref) {
  if (Node* n = ref.Get()) n->SetActive(false);
}
}  // namespace

ObjectPack& ObjectGroup::Add(const std::string& name, Node* node, std::function<void()> act) {
  if (ObjectPack* p = Get(name)) {
    p->gameObject = node;
    // The callback is replaced even by an empty one, so updating an entry without an action clears
    // its old one.
    p->action = std::move(act);
    return *p;
  }
  objectPacks.push_back(ObjectPack{name, node, std::move(act)});
  return objectPacks.back();
}

ObjectPack* ObjectGroup::Get(std::string_view name) {
  for (auto& p : objectPacks)
    if (p.Name == name) return &p;
  return nullptr;
}

bool ObjectGroup::Find(std::string_view name) const {
  for (auto& p : objectPacks)
    if (p.Name == name) return true;
  return false;
}

void ObjectGroup::Remove(const std::string& name) {
  ObjectPack* p = Get(name);
  if (!p) return;
  Deactivate(p->gameObject);
  // Deactivation runs hooks that may touch this group: look the entry up again.
  for (auto it = objectPacks.begin(); it != objectPacks.end(); ++it)
    if (it->Name == name) {
      objectPacks.erase(it);
      return;
    }
}

void ObjectGroup::Clear() {
  while (!objectPacks.empty()) {
    // The reference is copied out first because deactivation hooks may change the vector.
    NodeRef last = objectPacks.back().gameObject;
    Deactivate(last);
    // Those hooks may have emptied the list, and pop_back on an empty vector is undefined.
    if (!objectPacks.empty()) objectPacks.pop_back();
  }
}

}  // namespace morvane
