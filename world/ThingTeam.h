// Scenery templates grouped by kind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "framework/Sundries.h"

namespace morvane {

/// The templates of one kind of scenery.
struct ThingGroup : ObjectGroup {
  ThingGroup() = default;
  explicit ThingGroup(std::string name) { Name = std::move(name); }
  float Spacing = 0;  ///< configured, not read
  std::vector<float> Sizes;
  bool lockSize = false;  ///< no enlargement on slower devices
  std::shared_ptr<Material> crossSectionMaterial;
  std::string FalgmentPhysicMaterial;  ///< configured, not read
  void Reflect(Reflector& r) {
    ObjectGroup::Reflect(r);
    r.Field("Spacing", Spacing);
    r.Field("Sizes", Sizes);
    r.Field("lockSize", lockSize);
    r.Field("crossSectionMaterial", crossSectionMaterial);
    r.Field("FalgmentPhysicMaterial", FalgmentPhysicMaterial);
  }
};

struct ThingTeam {
  std::vector<ThingGroup> thingGroups;
  ThingGroup* GetThingGroup(const std::string& Name) {
    for (auto& g : thingGroups)
      if (g.Name == Name) return &g;
    return nullptr;
  }
  void Reflect(Reflector& r) { r.Field("thingGroups", thingGroups); }
};

}  // namespace morvane
