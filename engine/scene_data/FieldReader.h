// The field readers: JSON values turned into numbers, vectors, colours, enums, node references and
// asset references, each checked for its type and range; a wrong one is reported by file and field.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/scene_data/LoadState.h"

namespace morvane {

class Component;

namespace scene_data {

/// A number that fits a float (a larger one would be undefined to convert).
bool AsFloat(const json& j, float& out);

/// A whole number that fits I; 2.0 counts, 2.5 and 1e300 do not.
template <class I>
bool AsWhole(const json& j, I& out) {
  constexpr I lo = std::numeric_limits<I>::min(), hi = std::numeric_limits<I>::max();
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) return false;
    out = static_cast<I>(u);
    return true;
  }
  if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    if (v < static_cast<int64_t>(lo) || v > static_cast<int64_t>(hi)) return false;
    out = static_cast<I>(v);
    return true;
  }
  if (!j.is_number_float()) return false;
  const double d = j.get<double>();
  // -lo is a power of two, exact as a double, and one past hi.
  if (!(d >= static_cast<double>(lo) && d < -static_cast<double>(lo)) || std::trunc(d) != d) return false;
  out = static_cast<I>(d);
  return true;
}

/// The first n numbers of an array of at least n floats; out is left alone unless all fit.
bool ReadVec(const json& j, float* out, int n);

/// Sets a component's fields from its JSON object (references resolved against file f), reporting
/// fields that are wrong or unknown.
void ResolveComponent(LoadState& st, LoadFile& f, Component* c, const json& data);

}  // namespace scene_data
}  // namespace morvane
