/*
 * Converts between UTF-8 and code points and cuts text at code point boundaries. Decoding and
 * measuring both step through Next, so they agree on where each code point starts.
 */
#include "engine/ui/Utf8.h"

namespace morvane {

namespace {
// Decodes one code point at i and advances i.
uint32_t Next(const std::string& s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  // The continuation bytes must lie inside the string before the loop below reads them.
  if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1u : 0u)) {  // bad lead or cut short
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k <= extra; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      // Skips only the lead byte, so the next one is tried afresh: C3 41 gives U+FFFD, then 'A'.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // C3 A9 ends here with (0x03 << 6) | 0x29 = 0xE9 and i moved on by 2.
  i += extra + 1;
  return cp;
}
}  // namespace

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out.push_back(Next(s, i));
  return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

size_t Utf8PrefixForUtf16Units(const std::string& s, size_t maxUnits) {
  size_t units = 0, i = 0;
  while (i < s.size()) {
    size_t j = i;
    size_t u = Next(s, j) >= 0x10000 ? 2 : 1;
    // A surrogate pair is not split: 'a' and a code point above U+FFFF need 3 units, so a limit of
    // 2 returns 1 byte.
    if (units + u > maxUnits) break;
    units += u;
    i = j;
  }
  return i;
}

void PopLastCodePoint(std::string& s) {
  if (s.empty()) return;
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  s.resize(i);
}

}  // namespace morvane
