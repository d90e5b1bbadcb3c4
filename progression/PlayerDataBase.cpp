/*
 * Keeps the live player record and moves it between memory and the preference store. Load parses
 * the stored text and fills the base members through the kMembers table, noting each repair in a
 * report; MembersJson writes them back through the same table, so both directions share names and
 * order. The static accessors reach the record through Instance and fall back to defaults when
 * there is none. Changes to the coins or the name end in Save, which the derived class supplies.
 */
#include "progression/PlayerDataBase.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/JsonParse.h"
#include "engine/io/PrefsStore.h"
#include "engine/io/Utf16.h"
#include "framework/Storage.h"
#include "framework/ZorevevBase.h"
#include "progression/RecordJson.h"

namespace morvane {

namespace {

template <class T>
std::string Number(T v) {
  return std::to_string(v);
}

}  // namespace

// The members every record has, as they are saved and read back.
const record::Member<DataBase> PlayerDataBase::kMembers[5] = {
    {"Name",
     [](const nlohmann::json& v, DataBase& d, record::LoadReport& r) {
       record::String(v, "Name", d.Name, r);
       // The same limit as in SetPlayerName, applied here because stored text may hold a name of
       // any length.
       if (Utf16Length(d.Name) > kMaxNameLength) {
         r.problems.push_back("Name was longer than " + std::to_string(kMaxNameLength) + " characters: cut");
         d.Name = Utf16Prefix(d.Name, kMaxNameLength);
       }
     },
     [](const DataBase& d) { return record::Quoted(d.Name); }},
    {"Money",
     [](const nlohmann::json& v, DataBase& d, record::LoadReport& r) {
       // Only the lower bound can move a value here: -5 becomes 0 and is reported, while a number
       // too large for 64 bits counts as unreadable and leaves the field alone.
       record::Integer<int64_t>(v, "Money", 0, INT64_MAX, d.Money, r);
     },
     [](const DataBase& d) { return Number(d.Money); }},
    {"Date",
     [](const nlohmann::json& v, DataBase& d, record::LoadReport& r) {
       record::String(v, "Date", d.Date, r);
     },
     [](const DataBase& d) { return record::Quoted(d.Date); }},
    {"SignInDays",
     [](const nlohmann::json& v, DataBase& d, record::LoadReport& r) {
       record::Integer<int32_t>(v, "SignInDays", 0, INT32_MAX, d.SignInDays, r);
     },
     [](const DataBase& d) { return Number(d.SignInDays); }},
    {"BestScore",
     [](const nlohmann::json& v, DataBase& d, record::LoadReport& r) {
       // The upper bound equals the type's own limit, so 3000000000 is unreadable rather than cut
       // to the maximum, and the field keeps its value.
       record::Integer<int32_t>(v, "BestScore", 0, INT32_MAX, d.BestScore, r);
     },
     [](const DataBase& d) { return Number(d.BestScore); }},
};

PlayerDataBase* PlayerDataBase::Instance = nullptr;
PlayerDataBase::ChangeMoney PlayerDataBase::changeMoney;

void PlayerDataBase::OnCreated() {
  Instance = this;
}

void PlayerDataBase::OnDestroyed() {
  // A component created later may already have taken over Instance; destroying the older one must
  // not clear it.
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
  // Hour and minute are joined without padding, so 9:05 gives "Player95".
  return std::string(ZorevevBase::IsChineseText() ? "玩家" : "Player") + std::to_string(now.hour) +
         std::to_string(now.minute);
}

int32_t PlayerDataBase::BestScore() {
  DataBase* d = _Data();
  return d ? d->BestScore : 0;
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
  d->Money = value < 0 ? 0 : value;  // a debt is no balance the game can show or spend
  // Handlers run after the new balance is stored, so Money() already gives them the new value;
  // saving comes last.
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
  // "02/01/2024" gives 2*30 + 1 + 2024*360 = 728701.
  int32_t result = parts[0] * 30 + parts[1] + parts[2] * 360;
  Log::Debug(DateTime + ">>" + std::to_string(result));
  return result;
}

std::optional<int64_t> PlayerDataBase::GetDayCount(const std::string& text) {
  int64_t parts[3] = {0, 0, 0};
  std::stringstream ss(text);
  std::string part;
  int n = 0;
  while (std::getline(ss, part, '/')) {
    // The test for a fourth part comes first, as it keeps parts[n] within the array.
    if (n == 3 || part.empty() || part.size() > 4) return std::nullopt;
    if (!record::ParseInteger(part, 0, 9999, parts[n])) return std::nullopt;
    ++n;
  }
  // getline yields no empty part after a final slash, so "01/02/2024/" also counts three parts and
  // has to be refused by its last character. With n at 3 the text cannot be empty, which makes
  // back() valid.
  if (n != 3 || text.back() == '/') return std::nullopt;
  const int month = static_cast<int>(parts[0]), day = static_cast<int>(parts[1]),
            year = static_cast<int>(parts[2]);
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (year < 1970 || month < 1 || month > 12 || day < 1) return std::nullopt;
  // The month was checked above, so the index is in range. "02/29/2024" passes with 29 days,
  // "02/29/2023" gives none.
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  DateTime d;
  d.year = year;
  d.month = month;
  d.day = day;
  // Whole days: years before 1970 were refused, so the division never rounds a negative number.
  return d.ToUnixSeconds() / 86400;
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
  // Cut before saving, so that the next load finds a name within the limit and has nothing to
  // repair.
  Data->Name = Utf16Prefix(Name, kMaxNameLength);
  Save();
}

std::optional<nlohmann::json> PlayerDataBase::Load(record::LoadReport* report) {
  record::LoadReport ignored;
  // Without a caller's report the notes go to a local one, so the code below can write to r
  // unconditionally.
  record::LoadReport& r = report ? *report : ignored;
  PrefsStore& prefs = Storage::Prefs();
  const std::string text = prefs.GetString(kGameDataKey, "");
  if (text.empty()) {
    // The game writes nothing but its record and "key_" settings: another key where the record
    // should be is most likely the record under a damaged name.
    for (auto& [key, value] : prefs.entries())
      if (key != kGameDataKey && key.rfind("key_", 0) != 0) {
        r.unusable = true;
        r.problems.push_back("no record under \"" + std::string(kGameDataKey) + "\", but the store holds \"" +
                             key + "\"");
      }
    // With no stray key the report stays clean, which tells a new player from a damaged store.
    return std::nullopt;
  }
  std::string why;
  nlohmann::json j = ParseJson(text, &why);
  if (j.is_discarded() || !j.is_object()) {
    r.unusable = true;
    // The parser's message is empty when the text is valid JSON of another kind; "[1]" is then
    // reported as "a JSON array".
    r.problems.push_back("the record is not a JSON object (" +
                         (why.empty() ? std::string("a JSON ") + j.type_name() : why) + ")");
    return std::nullopt;
  }
  Log::Debug(j.dump());
  // A record that already exists is kept with its own type, and members absent from the JSON leave
  // its fields as they were.
  if (!Data) Data = std::make_unique<DataBase>();
  record::ReadMembers(j, kMembers, static_cast<DataBase&>(*Data), r);
  // Only base members were read here; the caller gets the whole object and can take further ones
  // from it.
  return j;
}

std::string PlayerDataBase::MembersJson(const DataBase& d) {
  return record::WriteMembers(kMembers, d);
}

}  // namespace morvane
