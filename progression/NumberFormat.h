// The game's two number texts: coins with grouped thousands ("N0") and sizes and scores with two
// decimals ("F2").
#pragma once

#include <cstdint>
#include <string>

namespace morvane {

/// Whole number with groups of three digits separated by "," (1234567 → "1,234,567", -1000 → "-1,000").
std::string FormatN0(int64_t value);
/// The shortest text that reads back as the same float, as the default float text shows it
/// (60.01f → "60.01", 64 → "64", 0.01f → "0.01").
std::string FormatFloat(float value);
/// Two decimals, halves rounded away from zero (3.125 → "3.13", -0.004 → "0.00").
std::string FormatF2(float value);

}  // namespace morvane
