/*
 * Forwards to Md5Hex, so both names give the same digest.
 */
#include "engine/web/Md5Rfc1321.h"

#include "engine/io/Md5.h"

namespace morvane {

std::string Md5HexRfc1321(const std::string& text) {
  return Md5Hex(text);
}

}  // namespace morvane
