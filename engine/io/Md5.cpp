#include "engine/io/Md5.h"

#include "engine/web/Md5Rfc1321.h"

namespace morvane {

// The written-out digest: linking libcrypto for it alone kept some 1.4 MB of the library resident.
std::string Md5Hex(const std::string& text) {
  return Md5HexRfc1321(text);
}

}  // namespace morvane
