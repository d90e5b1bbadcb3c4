// The MD5 digest, for check digests of stored settings (not for security).
#pragma once

#include <string>

namespace morvane {

/// MD5 of the bytes of text as 32 lowercase hexadecimal digits.
std::string Md5Hex(const std::string& text);

}  // namespace morvane
