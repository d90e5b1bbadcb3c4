// MD5 written out (RFC 1321) for the browser build, which has no OpenSSL; the desktop keeps
// libcrypto's, and a test holds the two to the same digests.
#pragma once

#include <string>

namespace morvane {

/// The MD5 digest of text as 32 lower-case hex digits.
std::string Md5HexRfc1321(const std::string& text);

}  // namespace morvane
