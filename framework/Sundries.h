// The composite registry a component embeds: scene nodes, sprites, colours, numbers and sounds by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/ColorGroup.h"
#include "framework/NumberGroup.h"
#include "framework/ObjectTeam.h"
#include "framework/SpriteTeam.h"
#include "framework/VoiceTeam.h"

namespace morvane {

/// Named lookups of scene objects and assets, filled from scene data and at run time.
/// Lookups scan in list order and the first match wins; a miss yields none, never an error.
struct Sundries {
  std::vector<ObjectGroup> objectGroups;
  std::vector<SpriteGroup> spriteGroups;
  SpriteTeam spriteTeam;
  ColorGroup colorGroup;
  NumberGroup numberGroup;
  VoiceGroup voiceGroup;

  // --- objects ---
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
  /// The node of the first entry named Name across the groups named ClassName, or null.
  Node* Get(std::string_view ClassName, std::string_view Name) {
    ObjectPack* p = object_groups::Lookup(objectGroups, ClassName, Name);
    return p ? p->gameObject.Get() : nullptr;
  }
  /// The component K on that node, or null (also when the found node lacks it).
  template <class K>
  K* Get(std::string_view ClassName, std::string_view Name) {
    Node* n = Get(ClassName, Name);
    return n ? n->GetComponent<K>() : nullptr;
  }
  /// Deactivates and removes every object entry and group; the other members stay.
  void ClearObjectGroups() { object_groups::ClearAll(objectGroups); }

  // --- assets and values ---
  /// The first sprite group of that name, or null.
  SpriteGroup* GetSpriteGroup(const std::string& ClassName) {
    for (auto& g : spriteGroups)
      if (g.Name == ClassName) return &g;
    return nullptr;
  }
  /// The first sprite named Name across the sprite groups named ClassName, or null.
  SpriteRef GetSprite(const std::string& ClassName, const std::string& Name) const {
    for (auto& g : spriteGroups) {
      if (g.Name != ClassName) continue;
      for (auto& p : g.spritePacks)
        if (p.Name == Name) return p.sprite;
    }
    return nullptr;
  }
  /// The colour of that name; transparent black when missing.
  Rgba GetColor(const std::string& Name) const { return colorGroup.Get(Name).color; }

  void Reflect(Reflector& r);
};

}  // namespace morvane
