// A folder of the test's own under the system's temporary folder, removed with everything in it
// when the object goes: tests that run at the same time (two build trees, ctest -j) never share
// a file name.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace morvane::testing_support {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "morvane-test-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  /// Empty when no folder could be made.
  const std::string& path() const { return path_; }
  /// A file name inside the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace morvane::testing_support
