// The writable folder of the game (preferences, snapshots).
#pragma once

#include <string>

namespace morvane {

class Paths {
 public:
  /// Overrides the writable folder for this process (the --data-dir flag); "" clears it.
  static void SetDataDir(const std::string& dir);
  /// The override, else $XDG_DATA_HOME/morvane, else ~/.local/share/morvane.
  static std::string WritableDir();
  /// Creates the folder and its parents when missing; false when it cannot be made.
  static bool EnsureDir(const std::string& path);
  /// <writable folder>/prefs.json.
  static std::string PrefsFile();
};

}  // namespace morvane
