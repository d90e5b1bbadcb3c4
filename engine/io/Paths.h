// The writable folder of the game (preferences, snapshots).
#pragma once

#include <string>

namespace morvane {

class Paths {
 public:
  /// The player's data folder: $XDG_DATA_HOME/morvane, else ~/.local/share/morvane. Only the
  /// program's command line picks it; sessions and tests are given their folder.
  static std::string DefaultDataDir();
  /// Sets the writable folder for this process (the session's data folder); "" clears it.
  static void SetDataDir(const std::string& dir);
  /// The folder set, else a scratch folder under the temporary directory, so that a session
  /// without a data folder (tests, benchmarks) never writes into the player's.
  static std::string WritableDir();
  /// Creates the folder and its parents when missing; false when it cannot be made.
  static bool EnsureDir(const std::string& path);
  /// <writable folder>/prefs.json.
  static std::string PrefsFile();
};

}  // namespace morvane
