// Templates by name and by position (the positions are the skin identifiers).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"

namespace morvane {

/// One named template node.
struct ObjectData {
  std::string Name;
  NodeRef Obejct;

  void Reflect(Reflector& r) {
    r.Field("Name", Name);
    r.Field("Obejct", Obejct);
  }
};

/// An ordered list of named templates.
struct ObjectDatas {
  std::vector<ObjectData> objectDatas;

  /// The first entry of that name, or null.
  ObjectData* GetObjectData(const std::string& Name) {
    for (auto& d : objectDatas)
      if (d.Name == Name) return &d;
    return nullptr;
  }
  /// The entry at that position, or null outside 0..count-1.
  ObjectData* GetObjectData(int Index) {
    if (Index < 0 || static_cast<size_t>(Index) >= objectDatas.size()) return nullptr;
    return &objectDatas[static_cast<size_t>(Index)];
  }

  void Reflect(Reflector& r) { r.Field("objectDatas", objectDatas); }
};

}  // namespace morvane
