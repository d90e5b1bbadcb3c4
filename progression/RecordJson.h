// Reading members of the saved record: numbers are read through their text, as the save format
// was always read, so "12" and 12 both give 12 and 12.5 is unreadable.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace morvane::record {

/// The member's text: a string as it is, anything else as its JSON text.
inline std::string Text(const nlohmann::json& v) {
  return v.is_string() ? v.get<std::string>() : v.dump();
}

/// A decimal integer text (optional sign) within [lo, hi].
inline bool ParseInteger(const std::string& t, int64_t lo, int64_t hi, int64_t& out) {
  size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  errno = 0;
  long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (errno == ERANGE || v < lo || v > hi) return false;
  out = v;
  return true;
}

inline bool Int64(const nlohmann::json& v, int64_t& out) {
  return ParseInteger(Text(v), INT64_MIN, INT64_MAX, out);
}

inline bool Int32(const nlohmann::json& v, int32_t& out) {
  int64_t x = 0;
  if (!ParseInteger(Text(v), INT32_MIN, INT32_MAX, x)) return false;
  out = static_cast<int32_t>(x);
  return true;
}

}  // namespace morvane::record
