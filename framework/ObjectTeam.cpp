/*
 * Adds a group level above ObjectGroup, working on a vector the caller owns. Entry changes and
 * node deactivation are left to the groups themselves.
 */
#include "framework/ObjectTeam.h"

namespace morvane::object_groups {

ObjectGroup& Add(std::vector<ObjectGroup>& groups, const std::string& className) {
  if (ObjectGroup* g = Get(groups, className)) return *g;
  groups.emplace_back(className);
  return groups.back();
}

ObjectGroup* Get(std::vector<ObjectGroup>& groups, std::string_view className) {
  for (auto& g : groups)
    if (g.Name == className) return &g;
  return nullptr;
}

ObjectPack* Lookup(std::vector<ObjectGroup>& groups, std::string_view className, std::string_view name) {
  for (auto& g : groups) {
    if (g.Name != className) continue;
    if (ObjectPack* p = g.Get(name)) return p;
  }
  return nullptr;
}

void Write(std::vector<ObjectGroup>& groups, const std::string& className, const std::vector<Node*>& nodes) {
  ObjectGroup& g = Add(groups, className);
  // Null nodes are skipped. Two nodes sharing a name end up as one entry holding the later node.
  for (Node* n : nodes)
    if (n) g.Add(n->name(), n);
}

void ClearAll(std::vector<ObjectGroup>& groups) {
  while (!groups.empty()) {
    groups.back().Clear();
    // Clearing deactivates nodes, whose hooks may shrink this list too, so emptiness is checked
    // again.
    if (!groups.empty()) groups.pop_back();
  }
}

}  // namespace morvane::object_groups
