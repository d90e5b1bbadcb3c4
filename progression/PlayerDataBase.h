// The player-data component: the one live record, coins and the sign-in day count.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "framework/HandlerList.h"
#include "progression/DataBase.h"

namespace morvane {

namespace record {
struct LoadReport;
template <class D>
struct Member;
}  // namespace record

class PlayerDataBase : public Component {
  MORVANE_ABSTRACT_COMPONENT(PlayerDataBase)
 public:
  /// The preference key of the saved record.
  static constexpr const char* kGameDataKey = "GameData";
  /// Longest player name, in UTF-16 units.
  static constexpr size_t kMaxNameLength = 12;

  PlayerDataBase() = default;
  PlayerDataBase(const PlayerDataBase& o) : Component(o), Data(o.Data ? o.Data->Clone() : nullptr) {}

  static PlayerDataBase* Instance;
  /// Raised on every change of Money; handlers run in subscription order.
  using ChangeMoney = HandlerList<std::function<void()>>;
  static ChangeMoney changeMoney;

  /// The current record; replaced whole by Load.
  std::unique_ptr<DataBase> Data;

  /// The record of the live component, or null when there is none.
  static DataBase* _Data();
  /// The name to show: the chosen one, else "玩家"/"Player" followed by the hour and the minute.
  static std::string PlayerName();
  /// The record's best score; 0 without a record.
  static int32_t BestScore();
  /// The coins.
  static int64_t Money();
  /// Sets the coins, tells changeMoney, then saves.
  static void Money(int64_t value);
  /// month*30 + day + year*360 of an "MM/dd/yyyy" text (a coarse day count); 0 for "".
  static int32_t GetDateNumber(const std::string& DateTime);
  /// The calendar day of an "MM/dd/yyyy" text as days since 1970-01-01 (the 31st of a month and
  /// the 1st of the next are one day apart); none when the text is no such date.
  static std::optional<int64_t> GetDayCount(const std::string& DateTime);
  /// Today's local date as "MM/dd/yyyy".
  static std::string TodayText();
  /// The JSON object stored under "GameData", or none.
  static std::optional<nlohmann::json> GetJsonGameData();
  /// Deletes the stored record; the record in memory stays.
  static void ResetData();

  /// Stores the name (cut to 12 UTF-16 units) and saves.
  void SetPlayerName(const std::string& Name);
  virtual void Save() = 0;

  void OnCreated() override;
  void OnDestroyed() override;

 protected:
  /// Reads the stored record into the base fields of Data, member by member; the parsed object,
  /// or none when nothing is stored or the text is no JSON object. What had to be repaired (an
  /// unreadable member, a number out of range, a record that is no object) goes to report.
  std::optional<nlohmann::json> Load(record::LoadReport* report = nullptr);
  /// The base members as the record saves them ("Name":...,"Money":...).
  static std::string MembersJson(const DataBase& d);
  static const record::Member<DataBase> kMembers[5];
};

}  // namespace morvane
