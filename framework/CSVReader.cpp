/*
 * Turns table text into rows of string cells in one pass; the loading entry point only fetches the
 * text and hands it to the parser.
 */
#include "framework/CSVReader.h"

#include "engine/io/Resources.h"

namespace morvane {

std::vector<std::vector<std::string>> CSVReader::ReadCSVData(const std::string& resPath, int startLine) {
  std::string text;
  if (!Resources::LoadText(resPath, text)) return {};
  return Parse(text, startLine);
}

std::vector<std::vector<std::string>> CSVReader::Parse(const std::string& text, int startLine) {
  std::vector<std::vector<std::string>> rows;
  size_t pos = 0;
  // After the last line pos is size() + 1, which ends the loop.
  for (int line = 0; pos <= text.size(); ++line) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(pos, end - pos);
    pos = end + 1;
    // Skipped empty lines still count toward startLine.
    if (line < startLine || l.empty()) continue;
    // Starting with one cell makes "a,,b" three cells, the middle one empty.
    std::vector<std::string> cells(1);
    for (size_t i = 0; i < l.size(); ++i) {
      char c = l[i];
      if (c == '|' || c == ',') {
        cells.emplace_back();
      } else if (c == '\\' && i + 1 < l.size() && l[i + 1] == 'n') {
        cells.back() += '\n';
        ++i;
      } else {
        cells.back() += c;
      }
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace morvane
