/*
 * Checks how the player record travels between the preference store and the live component: JSON
 * text under "GameData" is loaded into a _2_Data, changed through the static accessors, and
 * written back. A test puts its text in the store before calling MakePlayer, because that call
 * does the loading, and then reads the live record through Rec(). Saving happens on an explicit
 * Save() or as part of the Money and name setters. The live instance and the changeMoney event are
 * static, so the tests share them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "player_fixture.h"

namespace morvane {
namespace {

using testing_support::PlayerScene;
using Strings = std::vector<std::string>;

class PlayerData : public PlayerScene {};

TEST_F(PlayerData, FirstStartIsANewPlayerAndWritesNothing) {
  for (const char* stored : {static_cast<const char*>(nullptr), ""}) {
    // The null entry leaves the key absent and the empty one stores "", two states that must give
    // the same new player.
    if (stored) prefs.SetString("GameData", stored);
    MakePlayer();
    EXPECT_EQ(Rec().GainUnitSkinName, Strings{"小白人"});
    EXPECT_EQ(Rec().GainWeaponSkinName, Strings{"剑"});
    EXPECT_EQ(PlayerDataBase::Money(), 0);
    EXPECT_EQ(Rec().AttributeSpeed, 1);
    EXPECT_EQ(Rec().AttributeStrong, 1);
    EXPECT_EQ(Rec().AttributeTime, 0);
    EXPECT_EQ(Rec().SignInDays, 0);
    EXPECT_TRUE(Rec().Name.empty());
    EXPECT_TRUE(Rec().Date.empty());
    EXPECT_EQ(_2_PlayerData::PlayerSelectUnitName(), "DefaultUnit");
    EXPECT_EQ(_2_PlayerData::PlayerSelectWeaponName(), "DefaultWeapon");
    EXPECT_EQ(prefs.GetString("GameData"), stored ? stored : "");
  }
}

TEST_F(PlayerData, SaveThenLoadKeepsEveryFieldAndWritesNonAsciiAsEscapes) {
  MakePlayer();
  _2_Data& d = Rec();
  d.Name = "骑士\"Q\"";
  d.Money = 5000000000LL;  // above 2^31 - 1
  d.Date = "03/07/2024";
  d.SignInDays = 4;
  d.BestScore = 1234;
  d.Score = 7;
  d.SelectUnitName = "小黄人";
  // With no weapon chosen the record holds null, and the getter at the end of this test falls back
  // to the component's default name.
  d.SelectWeaponName = std::nullopt;
  d.GainUnitSkinName = {"小白人", "小黄人"};
  d.GainWeaponSkinName = {"剑", "锤\xF0\x9F\x94\xA8"};
  d.AttributeSpeed = 3;
  d.AttributeStrong = 5;
  d.AttributeTime = 12;
  d.isVoice = false;
  d.isShake = std::nullopt;
  _2_PlayerData::Instance->Save();

  const std::string text = prefs.GetString("GameData");
  // The cast matters where char is signed: a UTF-8 byte such as 0xE5 would otherwise compare as
  // negative and pass.
  for (unsigned char c : text) ASSERT_LT(c, 0x80) << text;
  EXPECT_NE(text.find("\\u5c0f\\u767d\\u4eba"), std::string::npos) << text;
  // The hammer is U+1F528, beyond 16 bits, so its JSON escape needs a surrogate pair: the offset
  // 0xF528 splits into d83d and dd28.
  EXPECT_NE(text.find("\\ud83d\\udd28"), std::string::npos) << text;
  auto j = nlohmann::json::parse(text, nullptr, false);
  ASSERT_TRUE(j.is_object());
  EXPECT_TRUE(j["Money"].is_number_integer());
  EXPECT_TRUE(j["SelectWeaponName"].is_null());
  EXPECT_EQ(j["isVoice"], false);
  EXPECT_TRUE(j["isShake"].is_null());  // never switched: the platform's default stays

  _2_PlayerData::Instance->Load();
  _2_Data& e = Rec();
  // Load puts a new record object in place, so the values read below cannot be the ones set by
  // hand above, and d must not be read from here on.
  EXPECT_NE(&e, &d);
  EXPECT_EQ(e.Name, "骑士\"Q\"");
  EXPECT_EQ(e.Money, 5000000000LL);
  EXPECT_EQ(e.Date, "03/07/2024");
  EXPECT_EQ(e.SignInDays, 4);
  EXPECT_EQ(e.BestScore, 1234);
  EXPECT_EQ(e.Score, 7);
  EXPECT_EQ(e.SelectUnitName, std::optional<std::string>("小黄人"));
  EXPECT_EQ(e.SelectWeaponName, std::nullopt);
  EXPECT_EQ(e.GainUnitSkinName, (Strings{"小白人", "小黄人"}));
  EXPECT_EQ(e.GainWeaponSkinName, (Strings{"剑", "锤\xF0\x9F\x94\xA8"}));
  EXPECT_EQ(e.AttributeSpeed, 3);
  EXPECT_EQ(e.AttributeStrong, 5);
  EXPECT_EQ(e.AttributeTime, 12);
  EXPECT_EQ(e.isVoice, std::optional<bool>(false));
  EXPECT_EQ(e.isShake, std::nullopt);
  EXPECT_EQ(_2_PlayerData::PlayerSelectUnitName(), "小黄人");
  EXPECT_EQ(_2_PlayerData::PlayerSelectWeaponName(), "DefaultWeapon");
}

TEST_F(PlayerData, StoredRecordsReadMemberByMember) {
  // Plain and escaped characters, numbers as text, nulls and missing members.
  prefs.SetString("GameData", R"({"GainUnitSkinName": [], "GainWeaponSkinName": ["剑", "\u9524"],
      "Money": "42", "SignInDays": null, "SelectUnitName": null, "SelectWeaponName": "",
      "AttributeTime": 3, "Unknown": {"x": 1}, "Name": "Zed"})");
  MakePlayer();
  EXPECT_TRUE(Rec().GainUnitSkinName.empty());  // the starting skin is not added back
  EXPECT_EQ(Rec().GainWeaponSkinName, (Strings{"剑", "锤"}));
  EXPECT_EQ(Rec().Money, 42);
  EXPECT_EQ(Rec().SignInDays, 0);
  EXPECT_EQ(Rec().AttributeSpeed, 1);  // missing: the initial value
  EXPECT_EQ(Rec().AttributeTime, 3);
  EXPECT_EQ(Rec().Name, "Zed");
  EXPECT_EQ(_2_PlayerData::PlayerSelectUnitName(), "DefaultUnit");      // null
  EXPECT_EQ(_2_PlayerData::PlayerSelectWeaponName(), "DefaultWeapon");  // empty
}

TEST_F(PlayerData, MoneyTellsTheHandlersInOrderThenSaves) {
  MakePlayer();
  std::vector<std::string> calls;
  // The handler captures a local by reference while the event outlives the test, which is why the
  // fixture clears the event in TearDown.
  PlayerDataBase::changeMoney.Subscribe([&] {
    calls.push_back("shop:" + std::to_string(PlayerDataBase::Money()));
    // Not saved yet when the handlers run.
    EXPECT_EQ(prefs.GetString("GameData").find("\"Money\":" + std::to_string(PlayerDataBase::Money())),
              std::string::npos);
  });
  auto id = PlayerDataBase::changeMoney.Subscribe([&] { calls.push_back("attr"); });
  PlayerDataBase::Money(300);
  EXPECT_EQ(calls, (Strings{"shop:300", "attr"}));
  EXPECT_NE(prefs.GetString("GameData").find("\"Money\":300"), std::string::npos);
  PlayerDataBase::changeMoney.Unsubscribe(id);
  PlayerDataBase::Money(4294967296LL);
  EXPECT_EQ(calls.back(), "shop:4294967296");
  // Two calls from the first change plus one from the second, since the "attr" handler was removed
  // in between.
  EXPECT_EQ(calls.size(), 3u);
}

// Hour and minute are joined without padding, so 09:05 gives "95" and midnight "00". An explicit
// language setting beats the device's; with Auto, a Simplified Chinese device gives the Chinese
// word and a Traditional Chinese one the English word.
TEST_F(PlayerData, DefaultNameIsTheWordThenHourThenMinute) {
  MakePlayer();
  struct Case {
    Language setting;
    SystemLanguage device;
    int hour, minute;
    const char* name;
  } cases[] = {
      {Language::English, SystemLanguage::ChineseSimplified, 9, 5, "Player95"},
      {Language::English, SystemLanguage::English, 14, 30, "Player1430"},
      {Language::English, SystemLanguage::English, 0, 0, "Player00"},
      {Language::Chinese, SystemLanguage::English, 23, 59, "玩家2359"},
      {Language::Auto, SystemLanguage::ChineseSimplified, 9, 5, "玩家95"},
      {Language::Auto, SystemLanguage::ChineseTraditional, 9, 5, "Player95"},
  };
  for (auto& c : cases) {
    profile->language = c.setting;
    scene->app().systemLanguage = c.device;
    now.hour = c.hour;
    now.minute = c.minute;
    EXPECT_EQ(PlayerDataBase::PlayerName(), c.name);
  }
  EXPECT_TRUE(Rec().Name.empty());  // never stored
  _2_PlayerData::Instance->SetPlayerName("Rider");
  EXPECT_EQ(PlayerDataBase::PlayerName(), "Rider");
}

// Length counts UTF-16 units, not bytes or characters: thirteen Chinese characters lose one, and
// eleven letters plus an emoji make 11 + 2 = 13 units, so the whole emoji goes and eleven letters
// remain.
TEST_F(PlayerData, SetPlayerNameKeepsTwelveUtf16UnitsAndSaves) {
  auto* p = MakePlayer();
  struct Case {
    std::string in, stored;
  } cases[] = {
      {"ABCDEFGHIJKLM", "ABCDEFGHIJKL"},
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
      {"一二三四五六七八九十壹贰叁", "一二三四五六七八九十壹贰"},
      {"ABCDEFGHIJK\xF0\x9F\x98\x80", "ABCDEFGHIJK"},  // the pair would be cut in half
      {"", ""},
  };
  for (auto& c : cases) {
    p->SetPlayerName(c.in);
    EXPECT_EQ(Rec().Name, c.stored);
    auto j = nlohmann::json::parse(prefs.GetString("GameData"));
    EXPECT_EQ(j["Name"], c.stored);
  }
}

TEST_F(PlayerData, DateNumberIsACoarseDayCount) {
  EXPECT_EQ(PlayerDataBase::GetDateNumber(""), 0);
  EXPECT_EQ(PlayerDataBase::GetDateNumber("03/07/2024"), 3 * 30 + 7 + 2024 * 360);
  EXPECT_EQ(PlayerDataBase::GetDateNumber("03/07/2024"), 728737);
  // Months count as 30 days, so both dates come to 728701: 30 + 31 and 60 + 1 on top of 2024 *
  // 360. Two different days can share a number, so a difference of 0 does not prove the same day.
  EXPECT_EQ(PlayerDataBase::GetDateNumber("01/31/2024"), PlayerDataBase::GetDateNumber("02/01/2024"));
  EXPECT_EQ(PlayerDataBase::GetDateNumber("12/31/2023"), PlayerDataBase::GetDateNumber("01/01/2024"));
  // Malformed dates count their missing or non-numeric parts as 0 instead of failing.
  EXPECT_EQ(PlayerDataBase::GetDateNumber("03/07"), 97);
  EXPECT_EQ(PlayerDataBase::GetDateNumber("March"), 0);
  LogCapture log;
  PlayerDataBase::GetDateNumber("01/02/2000");
  EXPECT_TRUE(log.Contains("01/02/2000>>720032"));
}

TEST_F(PlayerData, DayCountIsTheCalendarDayAndRefusesWhatIsNoDate) {
  const auto day = [](const char* t) { return PlayerDataBase::GetDayCount(t); };
  // Day 0 is a valid answer, so callers must tell it from the empty optional that a refused date
  // gives.
  EXPECT_EQ(day("01/01/1970"), 0);
  EXPECT_EQ(day("03/07/2024"), 19789);
  // Month and year ends are one day apart, unlike the coarse day number.
  EXPECT_EQ(*day("02/01/2024") - *day("01/31/2024"), 1);
  EXPECT_EQ(*day("01/01/2024") - *day("12/31/2023"), 1);
  EXPECT_EQ(*day("03/01/2024") - *day("02/29/2024"), 1);  // a leap year
  EXPECT_EQ(*day("03/01/2023") - *day("02/28/2023"), 1);
  // Refusal covers wrong part counts, days the month does not have, signs, blanks, trailing
  // characters, and years such as 1969 and 99999. GetDateNumber still returns a number for
  // "03/07".
  for (const char* bad : {"", "03/07", "03/07/2024/", "3/7/2024/1", "13/01/2024", "00/10/2024", "02/30/2024",
                          "02/29/2023", "04/31/2024", "01/00/2024", "ab/cd/efgh", "-1/05/2024", "01/05/1969",
                          "01//2024", "01/05/99999", " 1/05/2024", "01/05/2024x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(day(bad), std::nullopt);
  }
  EXPECT_EQ(day("3/7/2024"), day("03/07/2024"));
}

TEST_F(PlayerData, TodayIsTheLocalDateAsMonthDayYear) {
  now = {2025, 1, 9, 23, 59, 0, 0};
  EXPECT_EQ(PlayerDataBase::TodayText(), "01/09/2025");
}

TEST_F(PlayerData, ResetDataDropsTheStoredRecordButNotTheLiveOne) {
  auto* p = MakePlayer();
  PlayerDataBase::Money(50);
  ASSERT_TRUE(PlayerDataBase::GetJsonGameData().has_value());
  PlayerDataBase::ResetData();
  EXPECT_FALSE(prefs.HasKey("GameData"));
  EXPECT_FALSE(PlayerDataBase::GetJsonGameData().has_value());
  EXPECT_EQ(PlayerDataBase::Money(), 50);
  // The live record survived the reset, so a save brings it back under the key.
  p->Save();
  EXPECT_EQ((*PlayerDataBase::GetJsonGameData())["Money"], 50);
  prefs.SetString("GameData", "[1, 2]");
  EXPECT_FALSE(PlayerDataBase::GetJsonGameData().has_value());  // not an object
}

// The type picks the list to search and must match by case; a name that is only the beginning of
// an owned one does not count.
TEST_F(PlayerData, OwnedSkinsByExactNameAndType) {
  MakePlayer();
  EXPECT_TRUE(_2_PlayerData::isGainSkin("小白人", "Unit"));
  EXPECT_TRUE(_2_PlayerData::isGainSkin("剑", "Weapon"));
  EXPECT_FALSE(_2_PlayerData::isGainSkin("剑", "Unit"));
  EXPECT_FALSE(_2_PlayerData::isGainSkin("小白人", "unit"));
  EXPECT_FALSE(_2_PlayerData::isGainSkin("小白人", ""));
  EXPECT_FALSE(_2_PlayerData::isGainSkin("小白", "Unit"));
}

TEST_F(PlayerData, InstancesArePublishedAndClearedAndRecordsCopyWithTemplates) {
  auto* p = MakePlayer();
  EXPECT_EQ(PlayerDataBase::Instance, p);
  EXPECT_EQ(_2_PlayerData::Instance, p);
  Rec().Money = 9;
  auto copy = p->CloneComponent();
  auto* c = static_cast<_2_PlayerData*>(copy.get());
  ASSERT_NE(c->Data, nullptr);
  // The clone owns a record of its own, so setting a field in one leaves the other as it was.
  EXPECT_NE(c->Data.get(), p->Data.get());
  EXPECT_EQ(dynamic_cast<_2_Data&>(*c->Data).Money, 9);
  scene->Destroy(p->node());
  // The checks come after a full frame, not straight after Destroy. The clone is still alive here,
  // yet both instances are null: cloning does not publish the copy.
  scene->Frame(1 / 60.f);
  EXPECT_EQ(PlayerDataBase::Instance, nullptr);
  EXPECT_EQ(_2_PlayerData::Instance, nullptr);
  EXPECT_EQ(PlayerDataBase::_Data(), nullptr);
  EXPECT_EQ(PlayerDataBase::Money(), 0);
}

}  // namespace
}  // namespace morvane
