#include "progression/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace morvane {

std::string FormatN0(int64_t value) {
  // Work on the unsigned magnitude so that the most negative value has one too.
  const bool negative = value < 0;
  uint64_t magnitude = negative ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (negative) out.push_back('-');
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string FormatFloat(float value) {
  char buf[64];
  // The fewest digits that read back exactly; plain digits, not an exponent, where they can.
  const bool plain = std::fabs(value) < 1e9f && (value == 0 || std::fabs(value) >= 1e-4f);
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
    if (plain && std::strchr(buf, 'e')) continue;
    if (std::strtof(buf, nullptr) == value) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
  return buf;
}

std::string FormatF2(float value) {
  const double v = value;
  char buf[64];
  if (!std::isfinite(v) || std::fabs(v) >= 1e15) {
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
  }
  // printf rounds exact halves to even; the game's texts round them away from zero.
  const long long hundredths = std::llround(v * 100.0);
  const bool negative = hundredths < 0;
  const unsigned long long m = negative ? -static_cast<unsigned long long>(hundredths) : hundredths;
  std::snprintf(buf, sizeof buf, "%s%llu.%02llu", negative ? "-" : "", m / 100, m % 100);
  return buf;
}

}  // namespace morvane
