/*
 * Looks up texts by key in a table with one column per language. Init turns the host's language
 * code into curIndex and fills langs and langData; lookups and switchLang call it when langData is
 * unset. A lookup goes from curIndex to a language code, then to the column with that header,
 * unless switchLang has set chosenColumn. A missing key or column gives the caller's default text.
 */
#include "framework/Localization.h"

#include <memory>

#include "framework/CSVReader.h"
#include "framework/Res.h"
#include "framework/Storage.h"
#include "framework/ZorevevBase.h"

namespace morvane {

namespace {

std::unique_ptr<Localization>& Slot() {
  static std::unique_ptr<Localization> s;
  return s;
}

std::function<std::string()>& LanguageSource() {
  static std::function<std::string()> source;
  return source;
}

struct LangTags {
  std::vector<const char*> iPhone, other;
};

const std::vector<LangTags>& TagTable() {
  static const std::vector<LangTags> t = {
      {{"en"}, {"en"}},
      {{"fr"}, {"fr"}},
      {{"de"}, {"de"}},
      {{"it"}, {"it"}},
      {{"es"}, {"es"}},
      {{"pt"}, {"pt"}},
      {{"ja"}, {"ja"}},
      {{"ko"}, {"ko"}},
      {{"zh-Hans"}, {"zh_CH", "zh_CN"}},
      {{"zh-HK", "zh-Hant"}, {"zh_TW", "zh_HK"}},
      {{"ru"}, {"ru"}},
      {{"id"}, {"in"}},
  };
  return t;
}

}  // namespace

Localization* Localization::getInstance() {
  if (!Slot()) Slot() = std::make_unique<Localization>();
  return Slot().get();
}

// Pointers from getInstance dangle after this. The next instance starts unloaded with no chosen
// column, while the language source, held in its own static, stays set.
void Localization::ResetInstance() {
  Slot().reset();
}

int Localization::LanguageIndexOf(const std::string& code, bool iPhone) {
  const std::string sep = iPhone ? "-" : "_";
  const auto& table = TagTable();
  // The first row with a matching tag wins. A tag matches as the whole code or when followed by
  // the separator, so iPhone "pt-BR" contains "pt-" and gives 5, while "zh_TW" on other devices
  // equals a tag in row 9. An unknown or empty code falls through to 0.
  for (size_t i = 0; i < table.size(); ++i)
    for (const char* tag : iPhone ? table[i].iPhone : table[i].other)
      if (code == tag || code.find(std::string(tag) + sep) != std::string::npos) return static_cast<int>(i);
  return 0;
}

void Localization::SetLanguageSource(std::function<std::string()> source) {
  LanguageSource() = std::move(source);
}

void Localization::Init() {
  const std::string code = LanguageSource() ? LanguageSource()() : "";
  curIndex = LanguageIndexOf(code, ZorevevBase::RunningOnIPhone());

  langs.clear();
  // Engaging the optional drops old texts and also marks the table as loaded, so a read that
  // yields no rows is not repeated on each lookup.
  langData.emplace();
  auto rows = CSVReader::ReadCSVData(Res::DATA_LOCALIZATION, 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    auto& row = rows[r];
    if (r == 0) {
      // The key column is cut from the header just as it is from the data rows, so langs[i] names
      // the language of value i under every key.
      langs.assign(row.begin() + 1, row.end());
      continue;
    }
    (*langData)[row[0]] = std::vector<std::string>(row.begin() + 1, row.end());
  }
}

std::string Localization::LanguageCodeOf(int index) {
  static const char* const kCodes[] = {"en", "fr", "de", "it",      "es", "pt",
                                       "ja", "ko", "zh", "zh-Hant", "ru", "id"};
  return index >= 0 && index < 12 ? kCodes[index] : "en";
}

int Localization::ColumnOf(const std::string& code) const {
  // The whole header is searched for code before "en" is tried: with columns en, fr, "fr" gives 1
  // and "de" falls back to 0.
  for (const std::string& wanted : {code, std::string("en")})
    for (size_t i = 0; i < langs.size(); ++i)
      if (langs[i] == wanted) return static_cast<int>(i);
  return -1;
}

std::string Localization::getLocalStringIn(const std::string& key, const std::string& defaultText,
                                           const std::string& code) {
  // ColumnOf reads langs, which is empty until Init has run.
  if (!langData) Init();
  const int column = ColumnOf(code);
  // A column of -1 must not be passed on, because getLocalString takes -1 to mean the device's
  // language.
  return column < 0 ? defaultText : getLocalString(key, defaultText, column);
}

std::string Localization::getLocalString(const std::string& key, const std::string& defaultText, int lIndex) {
  if (!langData) Init();
  // The device's language picks its column by the column's header, never by its position: the
  // table holds a few languages, not the twelve the index counts.
  if (lIndex == -1) lIndex = chosenColumn >= 0 ? chosenColumn : ColumnOf(LanguageCodeOf(curIndex));
  auto it = langData->find(key);
  if (it == langData->end() || lIndex < 0 || lIndex >= static_cast<int>(it->second.size()))
    return defaultText;
  return it->second[lIndex];
}

std::string Localization::getCurFlag() const {
  // Being const, this does not load the table; before the first load langs is empty and the result
  // is "".
  const int column = chosenColumn >= 0 ? chosenColumn : ColumnOf(LanguageCodeOf(curIndex));
  return column < 0 || column >= static_cast<int>(langs.size()) ? "" : langs[static_cast<size_t>(column)];
}

bool Localization::switchLang(int index) {
  if (!langData) Init();
  if (index < 0 || index >= static_cast<int>(langs.size())) return false;
  chosenColumn = index;
  Storage::WriteConfig(Storage::TypeLocalization, std::to_string(index));
  return true;
}

bool Localization::switchLang(const std::string& langStr) {
  if (!langData) Init();
  int index = -1;
  for (size_t i = 0; i < langs.size(); ++i)
    if (langs[i] == langStr) {
      index = static_cast<int>(i);
      break;
    }
  // An unmatched name leaves -1, which the index overload rejects without changing or storing the
  // choice.
  return switchLang(index);
}

}  // namespace morvane
