// Names of the game's resources.
#pragma once

namespace morvane {

struct Res {
  static constexpr const char* DATA_LOCALIZATION = "binaryData/localization";
  static constexpr const char* DATA_LEVELS = "binaryData/levels";
  static constexpr const char* SNAPSHOT_FILE = "share.png";
};

}  // namespace morvane
