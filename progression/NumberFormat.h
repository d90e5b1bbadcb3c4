// The game's two number texts: coins with grouped thousands ("N0") and sizes and scores with two
// decimals ("F2").
#pragma once

#include <cstdint>
#include <string>

namespace morvane {

/// Whole number with groups of three digits separated by "," (1234567 → "1,234,567", -1000 → "-1,000").
std::string FormatN0(int64_t value);
/// Two decimals, halves rounded away from zero (3.125 → "3.13", -0.004 → "0.00").
std::string FormatF2(float value);

}  // namespace morvane
