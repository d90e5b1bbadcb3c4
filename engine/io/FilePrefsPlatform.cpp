// The desktop's choice of preference storage (the browser build links its own instead).
#include "engine/io/FilePrefsBackend.h"

namespace morvane {

std::unique_ptr<PrefsBackend> MakePlatformPrefsBackend(const std::string& path) {
  return std::make_unique<FilePrefsBackend>(path);
}

}  // namespace morvane
