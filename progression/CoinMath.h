// Coin arithmetic that stops at the ends of the 64-bit range instead of wrapping: a balance read
// back from a save may sit anywhere up to the largest value.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace morvane {

inline int64_t AddCoins(int64_t a, int64_t b) {
  int64_t r = 0;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

inline int64_t MultiplyCoins(int64_t a, int64_t b) {
  int64_t r = 0;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

/// A float amount truncated towards zero like a cast, but held to the range (NaN gives 0).
inline int64_t CoinsOf(double v) {
  if (std::isnan(v)) return 0;
  // 2^63 is exact in a double; everything below it converts without overflow.
  constexpr double kLimit = 9223372036854775808.0;
  if (v >= kLimit) return std::numeric_limits<int64_t>::max();
  if (v < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

/// A coin amount for a 32-bit counter, held to its range.
inline int32_t CoinsAsInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace morvane
