// Reading members of the saved record: numbers are read through their text, as the save format
// was always read, so "12" and 12 both give 12 and 12.5 is unreadable. A member that cannot be
// read leaves its field as a new player has it; a number outside its field's valid range is
// brought into it. Either is noted in the load's report, so the record can be kept aside before
// the next save writes the repaired one over it.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/Json.h"

namespace morvane::record {

/// What a load had to repair, one line per member.
struct LoadReport {
  std::vector<std::string> problems;
  /// Nothing could be read: the record is no JSON object.
  bool unusable = false;
  bool clean() const { return problems.empty(); }
  std::string Joined() const {
    std::string s;
    for (const std::string& p : problems) s += (s.empty() ? "" : "; ") + p;
    return s;
  }
};

/// The member's text: a string as it is, anything else as its JSON text.
inline std::string Text(const nlohmann::json& v) {
  return v.is_string() ? v.get<std::string>() : v.dump();
}

/// A member's JSON text short enough for a log line.
inline std::string Shown(const nlohmann::json& v) {
  std::string s = v.dump();
  if (s.size() > 60) {
    s.resize(57);
    s += "...";
  }
  return s;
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

/// An integer member of type T (a text beyond T is unreadable), brought into [lo, hi].
template <class T>
void Integer(const nlohmann::json& v, const char* name, T lo, T hi, T& field, LoadReport& report) {
  int64_t x = 0;
  if (!ParseInteger(Text(v), static_cast<int64_t>(std::numeric_limits<T>::min()),
                    static_cast<int64_t>(std::numeric_limits<T>::max()), x)) {
    report.problems.push_back(std::string(name) + " holds " + Shown(v) + ", not a whole number: left at " +
                              std::to_string(field));
    return;
  }
  T value = static_cast<T>(x);
  if (value < lo || value > hi) {
    const T to = value < lo ? lo : hi;
    report.problems.push_back(std::string(name) + " was " + std::to_string(value) + ", brought to " +
                              std::to_string(to));
    value = to;
  }
  field = value;
}

/// A switch: a JSON true or false; anything else is unreadable and leaves it unset.
inline void Switch(const nlohmann::json& v, const char* name, std::optional<bool>& field,
                   LoadReport& report) {
  if (!v.is_boolean()) {
    report.problems.push_back(std::string(name) + " holds " + Shown(v) + ", not true or false: left unset");
    return;
  }
  field = v.get<bool>();
}

/// A text member; anything but a JSON string is unreadable.
inline void String(const nlohmann::json& v, const char* name, std::string& field, LoadReport& report) {
  if (!v.is_string()) {
    report.problems.push_back(std::string(name) + " holds " + Shown(v) + ", not a text: left empty");
    return;
  }
  field = v.get<std::string>();
}

/// A list of texts: a JSON array of strings. A member that is no array leaves the list as it is;
/// elements that are not strings are dropped.
inline void StringList(const nlohmann::json& v, const char* name, std::vector<std::string>& field,
                       LoadReport& report) {
  if (!v.is_array()) {
    report.problems.push_back(std::string(name) + " holds " + Shown(v) +
                              ", not a list of texts: left as a new player's");
    return;
  }
  std::vector<std::string> list;
  int dropped = 0;
  for (const nlohmann::json& e : v) {
    if (e.is_string())
      list.push_back(e.get<std::string>());
    else
      ++dropped;
  }
  if (dropped > 0)
    report.problems.push_back(std::string(name) + " had " + std::to_string(dropped) +
                              " element(s) that are not texts: dropped");
  field = std::move(list);
}

/// A text as the record writes it: a JSON string with everything outside ASCII escaped.
inline std::string Quoted(const std::string& s) {
  return "\"" + JsonEscapeAscii(s) + "\"";
}

/// One saved member of a record of type D: how it is read back and how it is written. A member
/// added later is one more row in its record's table.
template <class D>
struct Member {
  const char* name;
  void (*read)(const nlohmann::json& v, D& d, LoadReport& report);
  std::string (*write)(const D& d);
};

/// Reads each member of the table that the object holds and is not null, one by one.
template <class D, size_t N>
void ReadMembers(const nlohmann::json& object, const Member<D> (&members)[N], D& d, LoadReport& report) {
  for (const Member<D>& m : members) {
    auto it = object.find(m.name);
    if (it == object.end() || it->is_null()) continue;
    m.read(*it, d, report);
  }
}

/// Whether the table has a member of that name.
template <class D, size_t N>
bool Has(const Member<D> (&members)[N], const std::string& name) {
  for (const Member<D>& m : members)
    if (name == m.name) return true;
  return false;
}

/// "name":value pairs of the table's members, comma separated, in table order.
template <class D, size_t N>
std::string WriteMembers(const Member<D> (&members)[N], const D& d) {
  std::string s;
  for (const Member<D>& m : members)
    s += (s.empty() ? "\"" : ",\"") + std::string(m.name) + "\":" + m.write(d);
  return s;
}

}  // namespace morvane::record
