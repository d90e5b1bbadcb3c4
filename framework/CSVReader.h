// The reader of the game's character-separated tables.
#pragma once

#include <string>
#include <vector>

namespace morvane {

class CSVReader {
 public:
  /// Rows of cells of a text resource, from line startLine on. Lines split at line feeds only
  /// (a carriage return stays in the last cell), empty lines are skipped, cells split at every
  /// '|' and ',' (never quoted), and "\n" in a cell becomes a line feed. A missing resource gives
  /// no rows.
  static std::vector<std::vector<std::string>> ReadCSVData(const std::string& resPath, int startLine);
  /// The same on text already loaded.
  static std::vector<std::vector<std::string>> Parse(const std::string& text, int startLine);
};

}  // namespace morvane
