// Texts by name.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Reflect.h"

namespace morvane {

/// One named text.
struct StringPack {
  std::string Name;
  std::string Content;

  void Reflect(Reflector& r) {
    r.Field("Name", Name);
    r.Field("Content", Content);
  }
};

/// A named, ordered list of texts.
struct StringGroup {
  std::string Name;
  std::vector<StringPack> stringPacks;

  /// The first entry of that name, or null.
  StringPack* Get(const std::string& Name) {
    for (auto& p : stringPacks)
      if (p.Name == Name) return &p;
    return nullptr;
  }
  /// The text of the first entry of that name; empty when missing.
  std::string GetString(const std::string& Name) {
    StringPack* p = Get(Name);
    return p ? p->Content : std::string();
  }

  void Reflect(Reflector& r) {
    r.Field("Name", Name);
    r.Field("stringPacks", stringPacks);
  }
};

}  // namespace morvane
