/*
 * Decodes UTF-8 one code point at a time. Length and prefix both step with the same decoder, so
 * they agree on malformed text: each byte skipped as malformed counts one unit.
 */
#include "engine/io/Utf16.h"

namespace morvane {

uint32_t NextCodePoint(const std::string& text, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int len = 0;
  uint32_t cp = 0, min = 0;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  }
  // len is still 0 for a stray continuation byte or a lead byte of 0xF8 and up. The size test
  // keeps the loop below inside the text.
  if (len == 0 || i + len > text.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    unsigned char cc = b(i + k);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, below 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

size_t Utf16Length(const std::string& text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size();) n += NextCodePoint(text, i) > 0xFFFF ? 2 : 1;
  return n;
}

std::string Utf16Prefix(const std::string& text, size_t units) {
  size_t n = 0, i = 0;
  while (i < text.size()) {
    // Decoding advances a copy, so i stays at the end of what fits: with units 2, "a" plus a
    // surrogate pair would need 3 and yields "a".
    size_t next = i;
    size_t w = NextCodePoint(text, next) > 0xFFFF ? 2 : 1;
    if (n + w > units) break;
    n += w;
    i = next;
  }
  return text.substr(0, i);
}

}  // namespace morvane
