// A list of object groups with the two-level lookup by group name and entry name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/ObjectGroup.h"

namespace morvane {

/// The operations on a list of object groups shared by ObjectTeam and Sundries.
namespace object_groups {

/// The first group of that name, or a new empty one appended.
ObjectGroup& Add(std::vector<ObjectGroup>& groups, const std::string& ClassName);
/// The first group of that name, or null.
ObjectGroup* Get(std::vector<ObjectGroup>& groups, std::string_view ClassName);
/// The first entry named Name in the groups named ClassName: a group of that name lacking the
/// entry does not end the search, the next group of the same name is tried.
ObjectPack* Lookup(std::vector<ObjectGroup>& groups, std::string_view ClassName, std::string_view Name);
/// Adds every node under its own name to the group ClassName (created when missing).
void Write(std::vector<ObjectGroup>& groups, const std::string& ClassName,
           const std::vector<Node*>& gameObjects);
/// From the last group to the first, each cleared from its last entry, then removed.
void ClearAll(std::vector<ObjectGroup>& groups);

}  // namespace object_groups

/// Object groups addressed by group name and entry name.
struct ObjectTeam {
  std::vector<ObjectGroup> objectGroups;

  /// The first group of that name; appended empty when missing.
  ObjectGroup& AddObjectGroup(const std::string& ClassName) {
    return object_groups::Add(objectGroups, ClassName);
  }
  /// The first group of that name, or null.
  ObjectGroup* GetObjectGroup(std::string_view ClassName) {
    return object_groups::Get(objectGroups, ClassName);
  }
  /// Adds each node under its own name, in array order, to the group (created when missing).
  void WriteObjectGroup(const std::string& ClassName, const std::vector<Node*>& gameObjects) {
    object_groups::Write(objectGroups, ClassName, gameObjects);
  }
  /// The node of the first matching entry across groups of that name, or null.
  Node* Get(std::string_view ClassName, std::string_view Name) {
    ObjectPack* p = object_groups::Lookup(objectGroups, ClassName, Name);
    return p ? p->gameObject.Get() : nullptr;
  }
  /// The component K on the node of the first matching entry, or null.
  template <class K>
  K* Get(std::string_view ClassName, std::string_view Name) {
    Node* n = Get(ClassName, Name);
    return n ? n->GetComponent<K>() : nullptr;
  }
  /// Deactivates and removes every entry, then every group.
  void ClearObjectGroups() { object_groups::ClearAll(objectGroups); }

  void Reflect(Reflector& r);
};

}  // namespace morvane
