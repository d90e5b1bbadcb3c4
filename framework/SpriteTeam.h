// Interface images by name: packs, named groups of packs, and a team of groups.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/render/Texture.h"

namespace morvane {

/// One named sprite.
struct SpritePack {
  std::string Name;
  SpriteRef sprite;

  void Reflect(Reflector& r);
};

/// A named, ordered list of sprites.
struct SpriteGroup {
  std::string Name;
  std::vector<SpritePack> spritePacks;

  /// The sprite of the first entry of that name, or null.
  SpriteRef Get(const std::string& Name) const {
    for (auto& p : spritePacks)
      if (p.Name == Name) return p.sprite;
    return nullptr;
  }

  void Reflect(Reflector& r);
};

/// Sprite groups by name (one per interface language in the game manager's registry).
struct SpriteTeam {
  std::vector<SpriteGroup> SpriteGroups;

  /// Searches only the first group named ClassName; null when there is none or it lacks Name.
  SpriteRef Get(const std::string& ClassName, const std::string& Name) const {
    for (auto& g : SpriteGroups)
      if (g.Name == ClassName) return g.Get(Name);
    return nullptr;
  }

  void Reflect(Reflector& r);
};

}  // namespace morvane
