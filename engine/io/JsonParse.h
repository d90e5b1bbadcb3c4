// The one way the game parses JSON it did not write in this run: without exceptions, and with a
// nesting limit, since nlohmann's printer and comparisons recurse and a deep file would overflow
// the stack long after it was read.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace morvane {

/// Deepest nesting of arrays and objects accepted from a file, a record or a message.
inline constexpr int kMaxJsonDepth = 64;

/// The deepest nesting of arrays and objects in text, counted outside strings; stops counting
/// (and returns a value above limit) as soon as limit is passed.
int JsonNestingDepth(std::string_view text, int limit = kMaxJsonDepth);

/// Parses text. On failure returns a discarded value (is_discarded()) and, when error is given,
/// says why: not JSON, or nested deeper than maxDepth.
nlohmann::json ParseJson(std::string_view text, std::string* error = nullptr, int maxDepth = kMaxJsonDepth);

}  // namespace morvane
