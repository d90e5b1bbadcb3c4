// UTF-8 helpers for interface text.
#pragma once

#include <cstdint>
#include <string>

#include "engine/io/Utf16.h"  // Utf16Length
#include <vector>

namespace morvane {

/// Code points of a UTF-8 text; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& s);
/// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, uint32_t cp);
/// Byte length of the longest prefix that is at most maxUnits UTF-16 units long.
size_t Utf8PrefixForUtf16Units(const std::string& s, size_t maxUnits);
/// Removes the last code point.
void PopLastCodePoint(std::string& s);

}  // namespace morvane
