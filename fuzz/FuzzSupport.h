// Shared bits of the fuzz targets: a quiet log, a scratch folder of the process's own, and a
// check that stops the run like a crash does (so the input is kept) when a rule is broken.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"

namespace morvane::fuzz {

/// Turns the log off once: thousands of warnings a second would be all a run does.
inline void QuietLog() {
  static const bool done = [] {
    Log::SetStderr(false);
    Log::SetMinLevel(LogLevel::Error);
    return true;
  }();
  (void)done;
}

/// A folder of this process's own below the system's temporary folder, removed at exit.
inline const std::string& ScratchDir() {
  // Never destroyed, so that the exit handler may still read it.
  static const std::string* dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "morvane-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    auto* d = new std::string(tmpl);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchDir(), ec);
    });
    return d;
  }();
  return *dir;
}

/// Empties the scratch folder (what a previous input left there must not change this one's run).
inline void ClearScratch() {
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(ScratchDir(), ec))
    std::filesystem::remove_all(e.path(), ec);
}

inline void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A broken rule: says which and aborts, so libFuzzer keeps the input as a crash.
#define MORVANE_FUZZ_CHECK(cond, what)                                   \
  do {                                                                   \
    if (!(cond)) {                                                       \
      std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #cond); \
      std::abort();                                                      \
    }                                                                    \
  } while (0)

}  // namespace morvane::fuzz
