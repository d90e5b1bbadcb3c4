// UTF-8 text measured and cut in UTF-16 units, the way the game's texts count their length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane {

/// Decodes the code point at text[i] and advances i; a malformed sequence gives U+FFFD and
/// skips one byte.
uint32_t NextCodePoint(const std::string& text, size_t& i);
/// Length of the text in UTF-16 units (characters above U+FFFF count two).
size_t Utf16Length(const std::string& text);
/// The longest prefix of at most units UTF-16 units. A character that would be split in half
/// (a surrogate pair at the limit) is left out whole.
std::string Utf16Prefix(const std::string& text, size_t units);

}  // namespace morvane
