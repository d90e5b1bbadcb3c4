// Small helpers for writing JSON text by hand (fixed-layout messages, the saved record).
#pragma once

#include <string>

namespace morvane {

/// The inside of a JSON string literal: quote, backslash and control characters escaped
/// (\" \\ \b \f \n \r \t, others as \u00XX); every other byte is kept as it is.
std::string JsonEscape(const std::string& text);
/// The same, with every character outside printable ASCII written as \u escapes of its UTF-16
/// units (a surrogate pair above U+FFFF). Malformed UTF-8 is written as \ufffd.
std::string JsonEscapeAscii(const std::string& text);

}  // namespace morvane
