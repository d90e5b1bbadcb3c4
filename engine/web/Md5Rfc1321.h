// The browser build's name for the MD5 digest, which every build now writes out itself
// (engine/io/Md5.h); a test holds it to libcrypto's.
#pragma once

#include <string>

namespace morvane {

/// The MD5 digest of text as 32 lower-case hex digits.
std::string Md5HexRfc1321(const std::string& text);

}  // namespace morvane
