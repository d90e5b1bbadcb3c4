// Named numbers: an int and a float per entry, with an upsert that can leave either part alone.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"

namespace morvane {

/// One named int and float.
struct NumberPack {
  std::string Name;
  int32_t intNumber = 0;
  float floatNumber = 0;

  NumberPack() = default;
  NumberPack(std::string name, int32_t i, float f) : Name(std::move(name)), intNumber(i), floatNumber(f) {}

  void Reflect(Reflector& r);
};

/// An ordered list of named numbers; lookups take the first entry of a name.
struct NumberGroup {
  /// Passed as the int of Add: the stored int stays as it is.
  static constexpr int32_t kKeepInt = std::numeric_limits<int32_t>::lowest();
  /// Passed as the float of Add: the stored float stays as it is.
  static constexpr float kKeepFloat = std::numeric_limits<float>::lowest();

  std::vector<NumberPack> numberPacks;

  /// A missing name gets a new entry with exactly the given numbers. An existing one keeps a part
  /// given as its sentinel; otherwise the int is added (isPlus) or replaced and the float replaced.
  NumberPack& Add(const std::string& Name, int32_t intNumber, float floatNumber, bool isPlus);
  /// The first entry of that name, or null.
  NumberPack* Get(const std::string& Name);
  /// Whether an entry of that name exists.
  bool Find(const std::string& Name) const;
  /// Removes the first entry of that name, if any.
  void Remove(const std::string& Name);
  /// Removes that very entry (by identity), if it is in this group.
  void Remove(const NumberPack& numberPack);

  void Reflect(Reflector& r);
};

}  // namespace morvane
