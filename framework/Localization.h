// The localized text table and the device-language index.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

/// Made on first use; the table loads on the first lookup and stays for the run.
class Localization {
 public:
  static Localization* getInstance();
  /// Forgets the instance and its table (a fresh start; tests use it).
  static void ResetInstance();

  /// The device-language column index (0 en ... 8 Simplified Chinese ... 11 Indonesian).
  int curIndex = 0;
  /// Texts by key, one per language column; none until loaded.
  std::optional<std::map<std::string, std::vector<std::string>>> langData;
  /// The language column names, in order.
  std::vector<std::string> langs;

  /// The text of key at column lIndex; -1 is the device's language, whose column is found by its
  /// header (LanguageCodeOf(curIndex), falling back to "en"), or the column switchLang chose.
  /// defaultText when the key or the column is missing.
  std::string getLocalString(const std::string& key, const std::string& defaultText, int lIndex = -1);
  /// The text of key in the column headed by the language code (falling back to "en").
  std::string getLocalStringIn(const std::string& key, const std::string& defaultText,
                               const std::string& code);
  /// The column headed by code, else the one headed "en", else -1.
  int ColumnOf(const std::string& code) const;
  /// The language code of a device-language index (0 "en" ... 8 "zh", 9 "zh-Hant" ... 11 "id").
  static std::string LanguageCodeOf(int index);
  /// Asks the host for the device language and loads the table.
  void Init();
  bool IsChina() const { return curIndex == 8; }
  /// The header of the column the device's texts come from ("" when the table has none).
  std::string getCurFlag() const;
  /// The column switchLang chose, -1 while the device's language decides.
  int chosenColumn = -1;
  /// Selects a language column and stores it as the "localization" setting; false when out of range.
  bool switchLang(int index);
  bool switchLang(const std::string& langStr);

  /// The device-language index of a host language code; iPhone codes use "-", others "_".
  static int LanguageIndexOf(const std::string& code, bool iPhone);
  /// Where Init asks the host for the device's language code. The bridge, a layer up, sets it
  /// when the program starts; unset, the code is "" (English), as without a host.
  static void SetLanguageSource(std::function<std::string()> source);
};

}  // namespace morvane
