// The browser build's digest: the written-out MD5 in place of libcrypto's.
#include "engine/io/Md5.h"
#include "engine/web/Md5Rfc1321.h"

namespace morvane {

std::string Md5Hex(const std::string& text) {
  return Md5HexRfc1321(text);
}

}  // namespace morvane
