/*
 * Fills one process-wide table from the levels CSV, keeping the first cell of each data row as a
 * whole number, so "3.7" becomes 3.
 */
#include "framework/Levels.h"

#include <cmath>
#include <cstdlib>

#include "framework/CSVReader.h"
#include "framework/Res.h"

namespace morvane {

Levels& Levels::Instance() {
  static Levels levels;
  return levels;
}

void Levels::Init() {
  levelInfos.clear();
  auto rows = CSVReader::ReadCSVData(Res::DATA_LEVELS, 0);
  for (size_t r = 1; r < rows.size(); ++r) {
    double v = std::strtod(rows[r][0].c_str(), nullptr);
    levelInfos.push_back({static_cast<int>(std::trunc(v))});
  }
}

}  // namespace morvane
