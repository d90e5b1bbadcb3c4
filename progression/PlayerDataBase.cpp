#include "progression/PlayerDataBase.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/PrefsStore.h"
#include "engine/io/Utf16.h"
#include "framework/Storage.h"
#include "framework/ZorevevBase.h"
#include "progression/RecordJson.h"
#include "engine/io/JsonParse.h"

namespace morvane {

PlayerDataBase* PlayerDataBase::Instance = nullptr;
PlayerDataBase::ChangeMoney PlayerDataBase::changeMoney;

void PlayerDataBase::OnCreated() {
  Instance = this;
}

void PlayerDataBase::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

DataBase* PlayerDataBase::_Data() {
  return Instance ? Instance->Data.get() : nullptr;
}

std::string PlayerDataBase::PlayerName() {
  DataBase* d = _Data();
  if (d && !d->Name.empty()) return d->Name;
  Scene* s = Scene::Current();
  const DateTime now = s ? s->time().LocalNow() : DateTime{};
  return std::string(ZorevevBase::IsChineseText() ? "玩家" : "Player") + std::to_string(now.hour) +
         std::to_string(now.minute);
}

int64_t PlayerDataBase::Money() {
  DataBase* d = _Data();
  return d ? d->Money : 0;
}

void PlayerDataBase::Money(int64_t value) {
  DataBase* d = _Data();
  if (!d) {
    Log::Error("PlayerDataBase: coins changed before the player data exists");
    return;
  }
  d->Money = value;
  changeMoney.Invoke();
  Instance->Save();
}

int32_t PlayerDataBase::GetDateNumber(const std::string& DateTime) {
  if (DateTime.empty()) return 0;
  // A part that is missing or not a number counts 0 rather than failing the caller.
  int32_t parts[3] = {0, 0, 0};
  std::stringstream ss(DateTime);
  std::string part;
  for (int i = 0; i < 3 && std::getline(ss, part, '/'); ++i) {
    int64_t v = 0;
    if (record::ParseInteger(part, INT32_MIN, INT32_MAX, v)) parts[i] = static_cast<int32_t>(v);
  }
  int32_t result = parts[0] * 30 + parts[1] + parts[2] * 360;
  Log::Debug(DateTime + ">>" + std::to_string(result));
  return result;
}

std::string PlayerDataBase::TodayText() {
  Scene* s = Scene::Current();
  return (s ? s->time().LocalNow() : DateTime{}).ShortDate();
}

std::optional<nlohmann::json> PlayerDataBase::GetJsonGameData() {
  std::string text = Storage::Prefs().GetString(kGameDataKey, "");
  if (text.empty()) return std::nullopt;
  nlohmann::json j = ParseJson(text);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

void PlayerDataBase::ResetData() {
  Storage::Prefs().DeleteKey(kGameDataKey);
}

void PlayerDataBase::SetPlayerName(const std::string& Name) {
  if (!Data) return;
  Data->Name = Utf16Prefix(Name, kMaxNameLength);
  Save();
}

std::optional<nlohmann::json> PlayerDataBase::Load() {
  const std::string text = Storage::Prefs().GetString(kGameDataKey, "");
  if (text.empty()) return std::nullopt;
  nlohmann::json j = ParseJson(text);
  if (j.is_discarded() || !j.is_object()) {
    Log::Warning("player data: the stored record is not a JSON object; starting as a new player. It was: " +
                 text);
    return std::nullopt;
  }
  Log::Debug(j.dump());
  DataBase fields;
  bool ok = true;
  for (auto it = j.begin(); ok && it != j.end(); ++it) {
    const std::string& k = it.key();
    const nlohmann::json& v = *it;
    if (v.is_null()) continue;
    if (k == "Name")
      fields.Name = record::Text(v);
    else if (k == "Money")
      ok = record::Int64(v, fields.Money);
    else if (k == "SignInDays")
      ok = record::Int32(v, fields.SignInDays);
    else if (k == "Date")
      fields.Date = record::Text(v);
    else if (k == "BestScore")
      ok = record::Int32(v, fields.BestScore);
    if (!ok) Log::Warning("player data: member " + k + " holds " + v.dump() + ", not an integer");
  }
  if (!ok) {
    Log::Warning("player data: starting as a new player. The stored record was: " + text);
    return std::nullopt;
  }
  if (!Data) Data = std::make_unique<DataBase>();
  static_cast<DataBase&>(*Data) = fields;
  return j;
}

}  // namespace morvane
