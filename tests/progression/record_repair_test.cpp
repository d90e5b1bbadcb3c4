// Saved records as they come back from a device: damaged by a bit flip, edited by hand, written
// by a build with other ranges. Each loads what can be read, and the record as it was is kept
// aside before the first save writes the repaired one over it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/io/PrefsBackend.h"
#include "player_fixture.h"

namespace morvane {
namespace {

using testing_support::PlayerScene;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Good() and GoodRecord() describe one and the same record, as JSON and as a loaded object. A case
// damages one member of the first through With(), applies the expected outcome to the second and
// compares, so a new field has to be added to both and to ExpectSame.
class RecordRepair : public PlayerScene {
 protected:
  // The JSON library makes this an object because every entry is a pair that starts with a text;
  // an inner list such as {"剑", "锤"} stays an array, since its elements are not pairs. One entry
  // of another shape would turn the whole result into an array.
  static nlohmann::json Good() {
    return {{"Name", "Zed"},
            {"Money", 5000},
            {"Date", "03/07/2024"},
            {"SignInDays", 2},
            {"BestScore", 7},
            {"Score", 1},
            {"SelectUnitName", "小黄人"},
            {"SelectWeaponName", "锤"},
            {"GainUnitSkinName", {"小白人", "小黄人"}},
            {"GainWeaponSkinName", {"剑", "锤"}},
            {"AttributeSpeed", 3},
            {"AttributeStrong", 4},
            {"AttributeTime", 10},
            {"isVoice", false},
            {"isShake", true}};
  }
  // The values must lie inside the ranges the loader enforces, such as levels 1 to 20; otherwise a
  // member no case touched would count as a repair.
  static _2_Data GoodRecord() {
    _2_Data d;
    d.Name = "Zed";
    d.Money = 5000;
    d.Date = "03/07/2024";
    d.SignInDays = 2;
    d.BestScore = 7;
    d.Score = 1;
    d.SelectUnitName = "小黄人";
    d.SelectWeaponName = "锤";
    d.GainUnitSkinName = {"小白人", "小黄人"};
    d.GainWeaponSkinName = {"剑", "锤"};
    d.AttributeSpeed = 3;
    d.AttributeStrong = 4;
    d.AttributeTime = 10;
    d.isVoice = false;
    d.isShake = true;
    return d;
  }
  /// The good record with one member's value replaced by raw JSON text (or left out for "").
  static std::string With(const std::string& member, const std::string& raw) {
    nlohmann::json j = Good();
    if (raw.empty()) {
      j.erase(member);
      return j.dump();
    }
    // The raw text is pasted in after dumping instead of being parsed first: parsing
    // 99999999999999999999 would already make it a floating-point number, and the loader would see
    // another text than the case states. The 9 below is the length of the placeholder with its two
    // quotes.
    j[member] = "@value@";
    std::string text = j.dump();
    text.replace(text.find("\"@value@\""), 9, raw);
    return text;
  }
  static void ExpectSame(const _2_Data& a, const _2_Data& b) {
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Money, b.Money);
    EXPECT_EQ(a.Date, b.Date);
    EXPECT_EQ(a.SignInDays, b.SignInDays);
    EXPECT_EQ(a.BestScore, b.BestScore);
    EXPECT_EQ(a.Score, b.Score);
    EXPECT_EQ(a.SelectUnitName, b.SelectUnitName);
    EXPECT_EQ(a.SelectWeaponName, b.SelectWeaponName);
    EXPECT_EQ(a.GainUnitSkinName, b.GainUnitSkinName);
    EXPECT_EQ(a.GainWeaponSkinName, b.GainWeaponSkinName);
    EXPECT_EQ(a.AttributeSpeed, b.AttributeSpeed);
    EXPECT_EQ(a.AttributeStrong, b.AttributeStrong);
    EXPECT_EQ(a.AttributeTime, b.AttributeTime);
    EXPECT_EQ(a.isVoice, b.isVoice);
    EXPECT_EQ(a.isShake, b.isShake);
  }
  // The cast holds only while the store is open without a path, as SetUp leaves it, so this must
  // not be called while a file is open.
  const std::map<std::string, std::string>& Copies() {
    return static_cast<MemoryPrefsBackend*>(prefs.backend())->copies();
  }
  /// The "GameData" text inside a kept copy of the store.
  static std::string RecordIn(const std::string& storeText) {
    auto j = nlohmann::json::parse(storeText, nullptr, false);
    return j.is_object() && j.contains("GameData") ? j["GameData"].get<std::string>() : "<none>";
  }
};

// A load that repairs something keeps the copy at once, before anything is saved; the save at the
// end of a case then shows that the copy stays as it was.
TEST_F(RecordRepair, OneUnreadableMemberLeavesTheOthersAsSavedAndTheRecordIsKeptAside) {
  struct Case {
    const char* member;
    std::string raw;  // "" leaves the member out
    void (*expect)(_2_Data&);
    bool repaired;
    const char* message;
  };
  const std::string digits(10000, '9');
  // A value of the wrong kind or too big for its field is dropped for a default and logged with
  // "holds"; a readable number out of range moves to the nearest limit and is logged with "was".
  // So AttributeTime 2147483647 still fits 32 bits and becomes 92, while SignInDays 3000000000
  // does not and becomes 0. Whole numbers written as text, nulls and missing members need no
  // repair. A missing weapon list loads as empty, whereas a unit list of the wrong type gives the
  // starting skin.
  const Case cases[] = {
      {"Money", "\"abc\"", [](_2_Data& d) { d.Money = 0; }, true, "Money holds \"abc\", not a whole number"},
      {"Money", "12.5", [](_2_Data& d) { d.Money = 0; }, true, "Money holds 12.5"},
      {"Money", "1e20", [](_2_Data& d) { d.Money = 0; }, true, "Money holds 1e+20"},
      {"Money", "99999999999999999999", [](_2_Data& d) { d.Money = 0; }, true, "Money holds"},
      {"Money", "\"" + digits + "\"", [](_2_Data& d) { d.Money = 0; }, true, "Money holds \"999"},
      {"Money", "-5", [](_2_Data& d) { d.Money = 0; }, true, "Money was -5, brought to 0"},
      {"Money", "\"\"", [](_2_Data& d) { d.Money = 0; }, true, "Money holds \"\""},
      {"Money", "true", [](_2_Data& d) { d.Money = 0; }, true, "Money holds true"},
      {"Money", "[5000]", [](_2_Data& d) { d.Money = 0; }, true, "Money holds [5000]"},
      {"Money", "{\"n\": 1}", [](_2_Data& d) { d.Money = 0; }, true, "Money holds {\"n\":1}"},
      {"Money", "9223372036854775807", [](_2_Data& d) { d.Money = INT64_MAX; }, false, ""},
      {"Money", "\"42\"", [](_2_Data& d) { d.Money = 42; }, false, ""},
      {"Money", "null", [](_2_Data& d) { d.Money = 0; }, false, ""},
      {"Money", "", [](_2_Data& d) { d.Money = 0; }, false, ""},
      {"GainUnitSkinName", "\"小白人\"", [](_2_Data& d) { d.GainUnitSkinName = {"小白人"}; }, true,
       "GainUnitSkinName holds \"小白人\", not a list of texts"},
      {"GainUnitSkinName", "{\"a\": 1}", [](_2_Data& d) { d.GainUnitSkinName = {"小白人"}; }, true,
       "not a list of texts"},
      {"GainWeaponSkinName", "[1, \"剑\", null, [\"x\"]]", [](_2_Data& d) { d.GainWeaponSkinName = {"剑"}; },
       true, "GainWeaponSkinName had 3 element(s) that are not texts"},
      {"GainWeaponSkinName", "", [](_2_Data& d) { d.GainWeaponSkinName.clear(); }, false, ""},
      {"AttributeTime", "2147483647", [](_2_Data& d) { d.AttributeTime = 92; }, true,
       "AttributeTime was 2147483647, brought to 92"},
      {"AttributeTime", "-3", [](_2_Data& d) { d.AttributeTime = 0; }, true, "AttributeTime was -3"},
      {"AttributeTime", "92", [](_2_Data& d) { d.AttributeTime = 92; }, false, ""},
      {"AttributeSpeed", "0", [](_2_Data& d) { d.AttributeSpeed = 1; }, true,
       "AttributeSpeed was 0, brought to 1"},
      {"AttributeStrong", "500", [](_2_Data& d) { d.AttributeStrong = 20; }, true,
       "AttributeStrong was 500, brought to 20"},
      {"AttributeStrong", "20", [](_2_Data& d) { d.AttributeStrong = 20; }, false, ""},
      {"AttributeSpeed", "\"2\"", [](_2_Data& d) { d.AttributeSpeed = 2; }, false, ""},
      {"AttributeSpeed", "", [](_2_Data& d) { d.AttributeSpeed = 1; }, false, ""},
      {"SignInDays", "3000000000", [](_2_Data& d) { d.SignInDays = 0; }, true, "SignInDays holds 3000000000"},
      {"SignInDays", "-1", [](_2_Data& d) { d.SignInDays = 0; }, true, "SignInDays was -1"},
      {"BestScore", "\"1e3\"", [](_2_Data& d) { d.BestScore = 0; }, true, "BestScore holds \"1e3\""},
      {"Score", "-7", [](_2_Data& d) { d.Score = 0; }, true, "Score was -7"},
      {"Name", "5", [](_2_Data& d) { d.Name = ""; }, true, "Name holds 5, not a text"},
      {"Name", "\"ABCDEFGHIJKLMNOP\"", [](_2_Data& d) { d.Name = "ABCDEFGHIJKL"; }, true,
       "Name was longer than 12"},
      {"SelectUnitName", "7", [](_2_Data& d) { d.SelectUnitName = std::nullopt; }, true,
       "SelectUnitName holds 7"},
      {"Date", "[]", [](_2_Data& d) { d.Date = ""; }, true, "Date holds []"},
      {"isVoice", "0", [](_2_Data& d) { d.isVoice = std::nullopt; }, true,
       "isVoice holds 0, not true or false"},
      {"isVoice", "\"false\"", [](_2_Data& d) { d.isVoice = std::nullopt; }, true, "isVoice holds \"false\""},
      {"isShake", "[true]", [](_2_Data& d) { d.isShake = std::nullopt; }, true, "isShake holds [true]"},
      {"isShake", "{\"on\": true}", [](_2_Data& d) { d.isShake = std::nullopt; }, true, "isShake holds {"},
      {"isShake", "\"" + digits + "\"", [](_2_Data& d) { d.isShake = std::nullopt; }, true,
       "isShake holds \"999"},
      {"isShake", "false", [](_2_Data& d) { d.isShake = false; }, false, ""},
      {"isVoice", "null", [](_2_Data& d) { d.isVoice = std::nullopt; }, false, ""},
      {"isVoice", "", [](_2_Data& d) { d.isVoice = std::nullopt; }, false, ""},
  };
  for (const Case& c : cases) {
    const std::string text = With(c.member, c.raw);
    SCOPED_TRACE(std::string(c.member) + " = " + (c.raw.empty() ? "(missing)" : c.raw.substr(0, 40)));
    // Opening again starts each case on a store without copies, which the count of one below
    // relies on.
    prefs.Open();
    prefs.SetString("GameData", text);
    LogCapture log;
    MakePlayer();
    _2_Data expected = GoodRecord();
    c.expect(expected);
    ExpectSame(Rec(), expected);
    // The INT64_MAX row leaves the loop body here, so it does not reach the Money + 1 further
    // down, which would overflow.
    if (!c.repaired) {
      EXPECT_TRUE(Copies().empty());
      EXPECT_FALSE(log.Contains("needed repair"));
      continue;
    }
    EXPECT_TRUE(log.Contains(c.message));
    EXPECT_TRUE(log.Contains("every other member loaded as saved"));
    ASSERT_EQ(Copies().size(), 1u);
    EXPECT_TRUE(log.Contains("kept as " + Copies().begin()->first));
    // The first save writes the repaired record; the copy still holds the one the player had.
    PlayerDataBase::Money(PlayerDataBase::Money() + 1);
    EXPECT_EQ(RecordIn(Copies().begin()->second), text);
    auto saved = PlayerDataBase::GetJsonGameData();
    ASSERT_TRUE(saved.has_value());
    // For the damaged Money rows this is 0 + 1, for the others 5000 + 1, so the save started from
    // the repaired record and not from the stored text.
    EXPECT_EQ((*saved)["Money"], expected.Money + 1);
  }
}

TEST_F(RecordRepair, ARecordThatIsNoObjectIsANewPlayerAndIsKeptAside) {
  // The brackets balance, so the text is valid JSON and only its depth is wrong; code that
  // recurses once per level could run out of stack on 100000 of them.
  const std::string deep =
      "{\"GainUnitSkinName\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  struct Case {
    std::string text;
    const char* message;
  };
  // Nothing is salvaged from a text that does not parse: the cut-off {"Money": 12 loads with Money
  // 0, not 12.
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {"{\"Money\": 12", "not valid JSON"},
      {"[\"an array\"]", "a JSON array"},
      {"\"a string\"", "a JSON string"},
      {"5", "a JSON number"},
      {deep, "nested deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 30));
    prefs.Open();
    prefs.SetString("GameData", c.text);
    LogCapture log;
    MakePlayer();
    EXPECT_EQ(Rec().GainUnitSkinName, Strings{"小白人"});
    EXPECT_EQ(Rec().Money, 0);
    EXPECT_TRUE(log.Contains(c.message));
    EXPECT_TRUE(log.Contains("starting as a new player"));
    ASSERT_EQ(Copies().size(), 1u);
    PlayerDataBase::Money(10);
    EXPECT_EQ(RecordIn(Copies().begin()->second), c.text);
  }
  // Nothing stored, or an empty object, is no damage: nothing to keep.
  for (const char* text : {"", "{}"}) {
    prefs.Open();
    prefs.SetString("GameData", text);
    MakePlayer();
    EXPECT_TRUE(Copies().empty()) << text;
  }
  EXPECT_TRUE(Rec().GainUnitSkinName.empty());  // "{}": a saved record without lists
}

TEST_F(RecordRepair, AMemberOrTheRecordUnderADamagedNameIsKeptAside) {
  // A flipped bit in a name: the member (or the whole record) is no longer found where it belongs.
  std::string text = Good().dump();
  // The letters o and k differ in a single bit (0x6f and 0x6b), and 7 is the length of the name
  // with its quotes.
  text.replace(text.find("\"Money\""), 7, "\"Mkney\"");
  prefs.Open();
  prefs.SetString("GameData", text);
  LogCapture log;
  MakePlayer();
  EXPECT_EQ(Rec().Money, 0);
  EXPECT_EQ(Rec().Name, "Zed");
  EXPECT_TRUE(log.Contains("unknown member Mkney: ignored"));
  ASSERT_EQ(Copies().size(), 1u);
  EXPECT_EQ(RecordIn(Copies().begin()->second), text);

  prefs.Open();
  prefs.SetString("key_sound", "on");  // settings are no sign of damage
  prefs.SetString("GameDada", Good().dump());
  MakePlayer();
  EXPECT_EQ(Rec().Money, 0);
  EXPECT_TRUE(log.Contains(
      "no record under \"GameData\", but the store holds \"GameDada\"; starting as a new player"));
  ASSERT_EQ(Copies().size(), 1u);
  EXPECT_NE(Copies().begin()->second.find("GameDada"), std::string::npos);
}

TEST_F(RecordRepair, OnDiskTheCopyIsThePlayersFileByteForByte) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char tmpl[] = "/tmp/morvane-record-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string path = std::string(tmpl) + "/prefs.json";
  nlohmann::json file = {{"GameData", With("Money", "\"lots\"")}, {"key_sound", "on"}};
  // The copy is compared with these exact bytes, indentation and closing newline included, so one
  // rebuilt from parsed values would match only if it used the same layout.
  const std::string bytes = file.dump(1) + "\n";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // store opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_TRUE(prefs.Open(path));
  MakePlayer();
  EXPECT_EQ(Rec().Name, "Zed");
  EXPECT_EQ(Rec().AttributeTime, 10);
  PlayerDataBase::Money(70);
  auto read = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  EXPECT_EQ(read(path + ".repaired-1"), bytes);
  // The record is a text inside the JSON file, so its own quotes appear there with a backslash.
  EXPECT_NE(read(path).find("\\\"Money\\\":70"), std::string::npos);
  // The store goes back to memory first, so it no longer works on the file when its folder is
  // removed.
  prefs.Open();
  fs::remove_all(tmpl);
}

TEST_F(RecordRepair, LevelsStopAtTheirMaximumAndTheLongestRoundIsReachedThere) {
  MakePlayer();
  // From level 1, 19 steps reach 20; the other 21 calls for each attribute must change nothing.
  for (int i = 0; i < 40; ++i) {
    _2_PlayerData::UpperAttribute(AttributeType::Speed);
    _2_PlayerData::UpperAttribute(AttributeType::Strong);
  }
  EXPECT_EQ(Rec().AttributeSpeed, _2_PlayerData::kMaxAttributeLevel);
  EXPECT_EQ(Rec().AttributeStrong, 20);
  // One level below the limit is still under 100 and the limit gives exactly 100, so a change to
  // the formula or to kMaxTimeLevel has to keep the two in step.
  EXPECT_LT(_2_PlayerData::AttributeTime(_2_PlayerData::kMaxTimeLevel - 1), 100.0f);
  EXPECT_EQ(_2_PlayerData::AttributeTime(_2_PlayerData::kMaxTimeLevel), 100.0f);
}

}  // namespace
}  // namespace morvane
