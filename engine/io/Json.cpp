#include "engine/io/Json.h"

#include <cstdio>

#include "engine/io/Utf16.h"

namespace morvane {

namespace {

void AppendU(std::string& out, uint32_t unit) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u%04x", unit);
  out += buf;
}

// Appends the escape of an ASCII character; false when it needs none.
bool AppendAsciiEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return true;
    case '\\':
      out += "\\\\";
      return true;
    case '\b':
      out += "\\b";
      return true;
    case '\f':
      out += "\\f";
      return true;
    case '\n':
      out += "\\n";
      return true;
    case '\r':
      out += "\\r";
      return true;
    case '\t':
      out += "\\t";
      return true;
    default:
      if (c < 0x20) {
        AppendU(out, c);
        return true;
      }
      return false;
  }
}

}  // namespace

std::string JsonEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text)
    if (!AppendAsciiEscape(out, static_cast<unsigned char>(ch))) out += ch;
  return out;
}

std::string JsonEscapeAscii(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = NextCodePoint(text, i);
    if (cp < 0x80) {
      if (!AppendAsciiEscape(out, static_cast<unsigned char>(cp))) {
        if (cp == 0x7F)
          AppendU(out, cp);
        else
          out += static_cast<char>(cp);
      }
    } else if (cp <= 0xFFFF) {
      AppendU(out, cp);
    } else {
      cp -= 0x10000;
      AppendU(out, 0xD800 + (cp >> 10));
      AppendU(out, 0xDC00 + (cp & 0x3FF));
    }
  }
  return out;
}

}  // namespace morvane
