// A named list of scene nodes, looked up by entry name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"

namespace morvane {

/// One named node, with an optional callback (the dialog queue runs it when its box shows).
struct ObjectPack {
  std::string Name;
  NodeRef gameObject;
  std::function<void()> action;

  void Reflect(Reflector& r);
};

/// A named, ordered list of node entries. Lookups scan in order; the first match wins.
/// Removing an entry deactivates its node but never destroys it.
struct ObjectGroup {
  std::string Name;
  std::vector<ObjectPack> objectPacks;

  ObjectGroup() = default;
  explicit ObjectGroup(std::string name) : Name(std::move(name)) {}

  /// Updates the first entry of that name in place, or appends a new one; returns the entry.
  ObjectPack& Add(const std::string& Name, Node* gameObject, std::function<void()> action = {});
  /// The first entry of that name, or null.
  ObjectPack* Get(std::string_view Name);
  /// The component K on the node of the first entry of that name, or null.
  template <class K>
  K* Get(std::string_view Name) {
    ObjectPack* p = Get(Name);
    Node* n = p ? p->gameObject.Get() : nullptr;
    return n ? n->GetComponent<K>() : nullptr;
  }
  /// Whether an entry of that name exists.
  bool Find(std::string_view Name) const;
  /// Deactivates the node of the first entry of that name and removes the entry.
  void Remove(const std::string& Name);
  /// From the last entry to the first: deactivates its node and removes it.
  void Clear();

  void Reflect(Reflector& r);
};

}  // namespace morvane
