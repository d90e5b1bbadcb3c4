// Colours by name.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace morvane {

/// One named colour; handed out by value.
struct ColorPack {
  std::string Name;
  Rgba color;

  void Reflect(Reflector& r);
};

/// An ordered list of named colours.
struct ColorGroup {
  std::vector<ColorPack> colorPacks;

  /// A copy of the first entry of that name; a nameless pack of transparent black when missing.
  ColorPack Get(const std::string& Name) const {
    for (auto& p : colorPacks)
      if (p.Name == Name) return p;
    return ColorPack{"", Rgba::Clear()};
  }

  void Reflect(Reflector& r);
};

}  // namespace morvane
