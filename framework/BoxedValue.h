// The optional value a game event carries: nothing, a whole number or a float.
#pragma once

#include <cstdint>
#include <variant>

namespace morvane {

/// A game event's `_Object`: none, an int32 or a float.
using BoxedValue = std::variant<std::monostate, int32_t, float>;

/// True when the event carries no value.
inline bool BoxedIsNone(const BoxedValue& v) {
  return std::holds_alternative<std::monostate>(v);
}

/// The value as a whole number: an int as is, a float truncated toward zero, none as 0.
inline int32_t BoxedInt(const BoxedValue& v) {
  if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
  if (const float* f = std::get_if<float>(&v)) return static_cast<int32_t>(*f);
  return 0;
}

/// The value as a float: a float as is, an int converted, none as 0.
inline float BoxedFloat(const BoxedValue& v) {
  if (const float* f = std::get_if<float>(&v)) return *f;
  if (const int32_t* i = std::get_if<int32_t>(&v)) return static_cast<float>(*i);
  return 0.0f;
}

}  // namespace morvane
