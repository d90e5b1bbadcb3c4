// MD5 written out (RFC 1321), the digest of every build; a test holds it to libcrypto's.
#pragma once

#include <string>

namespace morvane {

/// The MD5 digest of text as 32 lower-case hex digits.
std::string Md5HexRfc1321(const std::string& text);

}  // namespace morvane
