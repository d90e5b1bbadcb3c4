// Named integers used as phase flags and counters.
#pragma once

#include <cstdint>
#include <string>

#include "framework/NumberGroup.h"

namespace morvane {

/// A table of named step counters; only each entry's int is used.
struct Steper {
  NumberGroup steper;

  /// Creates the counter at step, or sets it to step, or adds step when isPlus.
  void AddSteper(const std::string& Name, int32_t step, bool isPlus) { steper.Add(Name, step, 0, isPlus); }
  /// Creates the counter at 0 when missing; stores step unless it is 0; returns the counter.
  int32_t GetSteper(const std::string& Name, int32_t step = 0) {
    NumberPack* p = steper.Get(Name);
    if (!p) p = &steper.Add(Name, 0, 0, false);
    if (step != 0) p->intNumber = step;
    return p->intNumber;
  }
  /// Creates the counter when missing; stores 0 for true and 1 for false.
  void SetSteperState(const std::string& Name, bool State) {
    NumberPack* p = steper.Get(Name);
    if (!p) p = &steper.Add(Name, 0, 0, false);
    p->intNumber = State ? 0 : 1;
  }
  /// Whether the counter exists.
  bool FindSteper(const std::string& Name) const { return steper.Find(Name); }
  /// The counter's value, removing it; 0 when missing.
  int32_t RemoveSteper(const std::string& Name) {
    NumberPack* p = steper.Get(Name);
    if (!p) return 0;
    int32_t v = p->intNumber;
    steper.Remove(*p);
    return v;
  }
  /// That entry's value, removing it.
  int32_t RemoveSteper(const NumberPack& numberPack) {
    int32_t v = numberPack.intNumber;
    steper.Remove(numberPack);
    return v;
  }

  void Reflect(Reflector& r);
};

}  // namespace morvane
