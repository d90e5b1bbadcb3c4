/*
 * Turns resource names into paths under an assets root and reads the files whole. LoadText
 * resolves through Path, which asks Root afresh on each call, so a changed environment variable
 * takes effect at the next lookup.
 */
#include "engine/io/Resources.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef MORVANE_ASSETS_DIR
#define MORVANE_ASSETS_DIR "assets"
#endif

namespace morvane {

namespace {

bool IsFile(const std::string& p) {
  struct stat st {};
  // Folders are refused, so a folder "data" beside "data.txt" does not hide the text file from
  // Path.
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string Resources::Root() {
  const char* env = std::getenv("MORVANE_ASSETS_DIR");
  return env && *env ? env : MORVANE_ASSETS_DIR;
}

std::string Resources::BuiltInRoot() {
  return MORVANE_ASSETS_DIR;
}

std::string Resources::Path(const std::string& name) {
  std::string rel = name;
  for (char& c : rel)
    if (c == '\\') c = '/';
  const std::string base = Root() + "/" + rel;
  for (const char* ext : {"", ".txt", ".json", ".csv"}) {
    std::string p = base + ext;
    if (IsFile(p)) return p;
  }
  return base;
}

bool Resources::LoadText(const std::string& name, std::string& out) {
  std::string p = Path(name);
  // Path returns a path even when no candidate exists, so existence is tested again here; out
  // keeps its old contents on failure.
  if (!IsFile(p)) return false;
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace morvane
