// The level table (level numbers only).
#pragma once

#include <cstddef>
#include <vector>

namespace morvane {

struct LevelInfo {
  int index = 0;
};

class Levels {
 public:
  /// The one table.
  static Levels& Instance();
  /// Reloads the table from "binaryData/levels", header row skipped.
  void Init();
  const std::vector<LevelInfo>& LevelInfos() const { return levelInfos; }
  const LevelInfo& operator[](int i) const { return levelInfos.at(static_cast<size_t>(i)); }

  std::vector<LevelInfo> levelInfos;
};

}  // namespace morvane
