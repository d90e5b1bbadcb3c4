/*
 * Covers the text-table parser and the data read through it or beside it: localized texts,
 * opponent names, levels and signed settings. Localization is a singleton that loads its table and
 * asks the host for the language code on first use, so a test must place its asset and script the
 * host before the first lookup, or reset the instance to load again. Tests that place no asset
 * read the shipped tables instead. Settings are static too and depend on the current salt, which
 * the fixture puts back before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "device_fixture.h"
#include "engine/io/Md5.h"
#include "engine/io/Resources.h"
#include "framework/CSVReader.h"
#include "framework/FileDataBase.h"
#include "framework/Levels.h"
#include "framework/Localization.h"
#include "framework/Res.h"
#include "framework/Storage.h"
#include "framework/ZorevevBase.h"

namespace morvane {
namespace {

using testing_support::DeviceScene;
using Rows = std::vector<std::vector<std::string>>;

// Both '|' and ',' separate cells, and a backslash followed by the letter n inside a cell becomes
// a real line break.
TEST(CSVReader, SplitsLinesAndCellsByTheTableRules) {
  EXPECT_EQ(CSVReader::Parse("k1,Hello\\nWorld|Hi", 0), (Rows{{"k1", "Hello\nWorld", "Hi"}}));
  // Carriage returns stay in the last cell; empty lines are skipped; no quoting.
  EXPECT_EQ(CSVReader::Parse("a|b\r\n\nc,\"d,e\"\n", 0), (Rows{{"a", "b\r"}, {"c", "\"d", "e\""}}));
  // startLine counts raw lines, empty ones included.
  EXPECT_EQ(CSVReader::Parse("\nhead|er\nx|y\nz", 2), (Rows{{"x", "y"}, {"z"}}));
  // Empty cells are kept, including the one after a trailing separator, so this gives four cells;
  // only whole empty lines disappear.
  EXPECT_EQ(CSVReader::Parse("a||b,", 0), (Rows{{"a", "", "b", ""}}));
  EXPECT_EQ(CSVReader::Parse("a\\\\n", 0), (Rows{{"a\\\n"}}));  // the backslash before "\n" stays
  // Empty text gives no rows at all, rather than one row with an empty cell.
  EXPECT_TRUE(CSVReader::Parse("", 0).empty());
  // A table that cannot be found reads as no rows, so callers need no separate failure path.
  EXPECT_TRUE(CSVReader::ReadCSVData("binaryData/no_such_table", 0).empty());
}

// iPhone codes use dashes and Android codes underscores, and each platform matches only its own
// form. Indonesian differs too: "id" counts on an iPhone, "in" on Android. Index 0 is both English
// and the answer for any code that matches nothing, the empty one included.
TEST(LanguageIndex, DeviceCodesPickTheirColumn) {
  struct Case {
    const char* code;
    bool iPhone;
    int index;
  } cases[] = {
      {"zh-Hans-CN", true, 8}, {"zh-Hans", true, 8}, {"zh-Hant-TW", true, 9}, {"zh-HK", true, 9},
      {"en-US", true, 0},      {"fr-CA", true, 1},   {"id-ID", true, 11},     {"in-ID", true, 0},
      {"zh_CN", true, 0},  // an Android code on an iPhone matches nothing
      {"zh_CN", false, 8},     {"zh_CH", false, 8},  {"zh_TW", false, 9},     {"zh_HK", false, 9},
      {"pt_BR", false, 5},     {"ja_JP", false, 6},  {"ko", false, 7},        {"ru_RU", false, 10},
      {"in_ID", false, 11},    {"id_ID", false, 0},  {"de", false, 2},        {"it_IT", false, 3},
      {"es_ES", false, 4},     {"", false, 0},       {"xx_YY", false, 0},     {"zh-Hans-CN", false, 0},
  };
  for (auto& c : cases)
    EXPECT_EQ(Localization::LanguageIndexOf(c.code, c.iPhone), c.index)
        << c.code << (c.iPhone ? " iPhone" : "");
}

class Tables : public DeviceScene {
 protected:
  // The first header cell names the key column and is not a language, so the columns are en 0, fr
  // 1 and zh 2. The Short row stops after en to exercise a missing cell.
  void UseTable() { PutAsset("binaryData/localization.txt", "key|en|fr|zh\nHello|h0|h1|h2\nShort|s0\n"); }
};

TEST_F(Tables, InitAsksTheHostOnceAndPicksTheDeviceColumn) {
  UseTable();
  scene->app().platformName = "android";
  SetDeviceLanguageCode("fr_FR");
  Localization* l = Localization::getInstance();
  // Getting the instance loads nothing yet; the lookup below does.
  EXPECT_FALSE(l->langData.has_value());
  EXPECT_EQ(l->getLocalString("Hello", "d"), "h1");  // loads on first use; -1 is the device column
  EXPECT_EQ(l->curIndex, 1);
  EXPECT_EQ(l->langs, (std::vector<std::string>{"en", "fr", "zh"}));
  EXPECT_EQ(l->getCurFlag(), "fr");
  EXPECT_FALSE(l->IsChina());
  EXPECT_EQ(l->getLocalString("Hello", "d", 2), "h2");
  EXPECT_EQ(l->getLocalString("Hello", "d", 3), "d");
  EXPECT_EQ(l->getLocalString("Short", "d", 1), "d");  // the row has no text there
  EXPECT_EQ(l->getLocalString("Short", "d", 0), "s0");
  EXPECT_EQ(l->getLocalString("Missing", "d", 0), "d");
  // Seven lookups later the host has still been asked only once.
  EXPECT_EQ(host.CallsOf(ScriptedHost::Channel::Native, 119).size(), 1u);
}

TEST_F(Tables, OnAnIPhoneTheDashedCodesCount) {
  UseTable();
  scene->app().platformName = "ios";
  SetDeviceLanguageCode("zh-Hans-CN");
  Localization* l = Localization::getInstance();
  l->Init();
  // The index identifies a language in the fixed list of LanguageIndexOf, not a column of this
  // three-language table. The lookup below therefore has to find the column by its "zh" header.
  EXPECT_EQ(l->curIndex, 8);
  EXPECT_TRUE(l->IsChina());
  EXPECT_EQ(l->getCurFlag(), "zh");  // by its header: the table has no ninth column
  EXPECT_EQ(l->getLocalString("Hello", "d"), "h2");
}

// The device's language picks the column headed by its code, and "en" where the table has none:
// an English device reads English however the columns are ordered.
TEST_F(Tables, TheDeviceLanguageReadsTheColumnOfItsHeaderWithEnglishForTheRest) {
  // With zh placed first, English sits in column 1 while its language index is 0; using the index
  // directly as a column would show Chinese to English devices.
  PutAsset("binaryData/localization.txt", "key|zh|en\ntxtShareContent|中文|English\n");
  struct Case {
    const char* code;
    bool iPhone;
    const char* text;
  } cases[] = {{"en_US", false, "English"},  {"", false, "English"},      {"zh_CN", false, "中文"},
               {"zh-Hans-CN", true, "中文"}, {"fr_FR", false, "English"}, {"zh_TW", false, "English"},
               {"ja_JP", false, "English"},  {"id-ID", true, "English"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The instance keeps the code it was first given, so without a reset each row would reuse the
    // first row's language.
    Localization::ResetInstance();
    scene->app().platformName = c.iPhone ? "ios" : "android";
    SetDeviceLanguageCode(c.code);
    EXPECT_EQ(Localization::getInstance()->getLocalString("txtShareContent", "d"), c.text);
  }
  // A table without an English column gives the caller's default to languages it lacks.
  PutAsset("binaryData/localization.txt", "key|zh\nHello|你好\n");
  Localization::ResetInstance();
  SetDeviceLanguageCode("fr_FR");
  EXPECT_EQ(Localization::getInstance()->getLocalString("Hello", "d"), "d");
  // Here the caller names the column by its header, so the device language plays no part.
  EXPECT_EQ(Localization::getInstance()->getLocalStringIn("Hello", "d", "zh"), "你好");
}

TEST_F(Tables, WithoutAHostOrATableEverythingFallsBack) {
  scene->SetHost(nullptr);
  // Writing any asset points the resources at a fresh folder, which keeps the shipped table from
  // being found.
  PutAsset("binaryData/other.txt", "");  // an assets folder without the table
  Localization* l = Localization::getInstance();
  EXPECT_EQ(l->getLocalString("GameOver", "Game Over", 0), "Game Over");
  // With no host to ask, the index settles at 0.
  EXPECT_EQ(l->curIndex, 0);
  EXPECT_TRUE(l->langs.empty());
  EXPECT_EQ(l->getCurFlag(), "");
}

TEST_F(Tables, SwitchLangStoresTheChoiceOnlyWhenInRange) {
  UseTable();
  Localization* l = Localization::getInstance();
  // Getting the instance does not load the table, so switchLang has to load it itself before it
  // can tell that 2 is in range.
  EXPECT_TRUE(l->switchLang(2));
  EXPECT_EQ(l->chosenColumn, 2);
  EXPECT_EQ(l->getLocalString("Hello", "d"), "h2");
  EXPECT_EQ(l->getCurFlag(), "zh");
  EXPECT_EQ(Storage::ReadConfig("localization", "none"), "2");
  // Valid columns here run from 0 to 2, so 3 is the first one past the end. A refused switch
  // leaves both the chosen column and the stored setting as they were.
  EXPECT_FALSE(l->switchLang(3));
  EXPECT_FALSE(l->switchLang(-1));
  EXPECT_FALSE(l->switchLang("de"));
  EXPECT_EQ(l->chosenColumn, 2);
  EXPECT_EQ(Storage::ReadConfig("localization", "none"), "2");
  EXPECT_TRUE(l->switchLang("en"));
  EXPECT_EQ(l->chosenColumn, 0);
  EXPECT_EQ(l->getLocalString("Hello", "d"), "h0");
  EXPECT_EQ(Storage::ReadConfig("localization", "none"), "0");
}

TEST_F(Tables, ShippedTextTableHasEveryKeyTheGameReadsInBothColumns) {
  Localization* l = Localization::getInstance();
  l->Init();
  // Stops the test here if the table failed to load, since the lines below index into the list.
  ASSERT_GE(l->langs.size(), 2u);
  EXPECT_EQ(l->langs[0], "zh");
  EXPECT_EQ(l->langs[1], "en");
  for (const char* key :
       {"GameOver", "TimeOver", "Metre", "Second", "WatchVedio", "Skin_Button_Select", "Skin_Button_Used",
        "Daily_Notification", "txtShareContent", "Attribute_Speed", "Attribute_Strong", "Attribute_Time",
        "Reward_LengthUp", "Reward_SpeedUp", "Reward_Coins", "SignIn_Title", "SignIn_Claim", "SignIn_Day"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(l->langData->count(key));
    // The default passed is empty, so a missing key or cell would also come back empty and fail
    // here.
    EXPECT_FALSE(l->getLocalString(key, "", 0).empty());
    EXPECT_FALSE(l->getLocalString(key, "", 1).empty());
  }
  // A stray ',' or '|' inside a text would shift the columns.
  for (auto& [key, texts] : *l->langData) EXPECT_EQ(texts.size(), l->langs.size()) << key;
}

TEST_F(Tables, OpponentNamesFollowTheTextLanguage) {
  // The name list follows the profile's language, so a profile must be on the scene before the
  // path is asked for.
  auto* p = scene->CreateNode("Profile")->AddComponent<ZorevevBase>();
  p->language = Language::Chinese;
  EXPECT_EQ(FileDataBase::UserNamePath(), "UserName\\UserName_CN");
  FileDataBase::LoadUserNames();
  std::vector<std::string> cn = FileDataBase::UserNames;
  p->language = Language::Auto;
  scene->app().systemLanguage = SystemLanguage::ChineseTraditional;
  EXPECT_EQ(FileDataBase::UserNamePath(), "UserName\\UserName_EN");
  FileDataBase::LoadUserNames();  // a refill, not an append
  std::vector<std::string> en = FileDataBase::UserNames;

  for (auto* list : {&cn, &en}) {
    EXPECT_GE(list->size(), 60u);
    // A set drops duplicates, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(list->begin(), list->end()).size(), list->size());
    for (auto& n : *list) EXPECT_FALSE(n.empty());
  }
  // Reading the bytes as unsigned matters: where char is signed, bytes from 0x80 up are negative
  // and would pass the comparison.
  for (auto& n : en)
    for (unsigned char c : n) EXPECT_LT(c, 0x80) << n;
  // UTF-8 writes every character outside ASCII with bytes of 0x80 or more, so one such byte shows
  // the name is not plain ASCII.
  for (auto& n : cn)
    EXPECT_TRUE(std::any_of(n.begin(), n.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << n;
}

TEST_F(Tables, OpponentNamesFromAFileInOrderAndNothingFromABrokenOne) {
  // The names are deliberately unsorted, so a loader that sorted them would fail. The file found
  // here is the one UserNamePath spells with a backslash and no extension.
  PutAsset("UserName/UserName_EN.json", R"(["b", "a", "c"])");
  FileDataBase::LoadUserNames();
  EXPECT_EQ(FileDataBase::UserNames, (std::vector<std::string>{"b", "a", "c"}));
  // The closing bracket is missing. The three names loaded before must go as well, not stay as a
  // stale list.
  PutAsset("UserName/UserName_EN.json", R"(["b", "a")");
  FileDataBase::LoadUserNames();
  EXPECT_TRUE(FileDataBase::UserNames.empty());
}

TEST_F(Tables, LevelsReadTheFirstCellTruncatedAndSkipTheHeader) {
  // Fractions are cut toward zero: 4.7 gives 4 and -2.5 gives -2, not -3. The blank line yields no
  // level, and the last row needs no second cell.
  PutAsset("binaryData/levels.txt", "index|name\n3|a\n4.7|b\n-2.5|c\n\n12\n");
  Levels& lv = Levels::Instance();
  lv.Init();
  ASSERT_EQ(lv.LevelInfos().size(), 4u);
  EXPECT_EQ(lv[0].index, 3);
  EXPECT_EQ(lv[1].index, 4);
  EXPECT_EQ(lv[2].index, -2);
  EXPECT_EQ(lv[3].index, 12);
  lv.Init();  // reloading replaces
  EXPECT_EQ(lv.LevelInfos().size(), 4u);
}

TEST_F(Tables, ShippedLevelTableLoads) {
  // The fixture does not reset Levels, so this relies on Init replacing whatever rows an earlier
  // test left behind.
  Levels::Instance().Init();
  EXPECT_FALSE(Levels::Instance().LevelInfos().empty());
}

class Settings : public DeviceScene {};

TEST_F(Settings, AValueChangedOutsideTheGameReadsAsTheDefault) {
  Storage::WriteConfig("sound", "on");
  EXPECT_EQ(Storage::ReadConfig("sound", "off"), "on");
  EXPECT_EQ(prefs.GetString("key_sound"), "on");
  // Each value has a companion entry holding the MD5 of salt, value and salt again. A read
  // recomputes it and returns the default when the two differ.
  EXPECT_EQ(prefs.GetString("key_sound_s"),
            Md5Hex(std::string(Storage::kBuildSalt) + "on" + Storage::kBuildSalt));
  prefs.SetString("key_sound", "off!");
  EXPECT_EQ(Storage::ReadConfig("sound", "off"), "off");
  // The value is right again, but without its companion entry it still reads as the default.
  prefs.SetString("key_sound", "on");
  prefs.DeleteKey("key_sound_s");
  EXPECT_EQ(Storage::ReadConfig("sound", "off"), "off");
  EXPECT_EQ(Storage::ReadConfig("never", "dflt"), "dflt");
}

TEST_F(Settings, InitSaltsWithTheDeviceTextAndWritesTheVersion) {
  Storage::WriteConfig("sound", "on");
  // Init puts the device text in front of the build salt and then writes the version, so the
  // version is signed with the new salt and reads back.
  Storage::Init("device-42");
  EXPECT_EQ(Storage::iemi, std::string("device-42") + Storage::kBuildSalt);
  EXPECT_EQ(Storage::ReadConfig("sound", "off"), "off");  // written under the old salt
  EXPECT_EQ(Storage::ReadConfig("version", "null"), "1.0");
}

TEST_F(Settings, RemoveDeletesTheExactEntryAndRemoveAllEverything) {
  Storage::WriteConfig("sound", "on");
  Storage::RemoveConfig("sound");  // not the name of a stored entry
  EXPECT_EQ(Storage::ReadConfig("sound", "off"), "on");
  // Writing and reading add the "key_" prefix themselves, while removal takes the stored name as
  // it is. The companion entry is a separate name and stays.
  Storage::RemoveConfig("key_sound");
  EXPECT_EQ(Storage::ReadConfig("sound", "off"), "off");
  EXPECT_TRUE(prefs.HasKey("key_sound_s"));
  Storage::WriteConfig("a", "1");
  Storage::RemoveAllConfig();
  EXPECT_TRUE(prefs.entries().empty());
}

TEST_F(Settings, WithoutAStoreOnTheSceneSettingsStayInMemory) {
  scene->SetPrefs(nullptr);
  Storage::WriteConfig("sound", "on");
  EXPECT_EQ(Storage::ReadConfig("sound", "off"), "on");
  EXPECT_FALSE(prefs.HasKey("key_sound"));
  // The fixture's teardown clears no settings, so the test empties the in-memory ones itself.
  Storage::RemoveAllConfig();
}

}  // namespace
}  // namespace morvane
