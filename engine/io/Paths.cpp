#include "engine/io/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace morvane {

namespace {
std::string& Override() {
  static std::string dir;
  return dir;
}
}  // namespace

std::string Paths::DefaultDataDir() {
  // XDG asks to ignore a relative data home.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/morvane";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/morvane";
  return "morvane-data";
}

void Paths::SetDataDir(const std::string& dir) {
  Override() = dir;
}

std::string Paths::WritableDir() {
  if (!Override().empty()) return Override();
  std::error_code ec;
  std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  return (ec ? std::string("/tmp") : tmp.string()) + "/morvane-scratch";
}

bool Paths::EnsureDir(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

std::string Paths::PrefsFile() {
  return WritableDir() + "/prefs.json";
}

}  // namespace morvane
