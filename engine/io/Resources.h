// Read-only game resources (tables, name lists) under the assets folder.
#pragma once

#include <string>

namespace morvane {

/// Maps the game's resource names to files under the assets root.
class Resources {
 public:
  /// $MORVANE_ASSETS_DIR when set, else the folder the build was configured with.
  static std::string Root();
  /// The assets folder the build was configured with, whatever the environment says.
  static std::string BuiltInRoot();
  /// The file of a resource name such as "binaryData/localization" or "UserName\\UserName_CN":
  /// backslashes become slashes, and the name is tried as is, then with ".txt", ".json", ".csv".
  /// When none exists, the path of the bare name.
  static std::string Path(const std::string& name);
  /// Reads the resource's bytes into out; false when it is missing.
  static bool LoadText(const std::string& name, std::string& out);
};

}  // namespace morvane
