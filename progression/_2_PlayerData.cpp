/*
 * Keeps the player's record in memory, turns it into JSON text and back, and answers questions
 * about owned skins, upgrade levels, their prices and the round length. One table, kGameMembers,
 * pairs a reader and a writer with each member name, so loading, saving and the check for unknown
 * names stay in step. Load puts the record in Data; the static getters reach it through _Data()
 * and give fallback values when there is none. Changes such as UpperAttribute's touch the live
 * record alone and reach the store when Save writes the whole text.
 */
#include "progression/_2_PlayerData.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "engine/io/PrefsStore.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "framework/Storage.h"
#include "progression/RecordJson.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(_2_PlayerData);

namespace {
// The constant exists to run the registration during static initialisation, before any code could
// look the method up by name.
const bool kPlayerDataMethods = [] {
  ComponentRegistry::Get().AddMethod<_2_PlayerData>("SetPlayerName", &_2_PlayerData::SetPlayerName);
  return true;
}();

std::string QuotedOrNull(const std::optional<std::string>& s) {
  return s ? record::Quoted(*s) : "null";
}

std::string List(const std::vector<std::string>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + record::Quoted(v[i]);
  return out + "]";
}

// Three states are saved: a switch that was never set is written as null, which keeps it distinct
// from false.
std::string SwitchText(const std::optional<bool>& s) {
  return s ? (*s ? "true" : "false") : "null";
}

// A value that is not a string leaves the field untouched and adds a line to the report. An empty
// string is accepted here; PlayerSelectUnitName and PlayerSelectWeaponName later treat it like no
// selection.
void Selection(const nlohmann::json& v, const char* name, std::optional<std::string>& field,
               record::LoadReport& r) {
  if (v.is_string()) {
    field = v.get<std::string>();
    return;
  }
  r.problems.push_back(std::string(name) + " holds " + record::Shown(v) + ", not a skin name: no selection");
}

// The bounds passed in match those of play: Speed and Strong start at 1 and share
// kMaxAttributeLevel with UpperAttribute, while Time may be 0.
void Level(const nlohmann::json& v, const char* name, int32_t lo, int32_t hi, int32_t& field,
           record::LoadReport& r) {
  record::Integer<int32_t>(v, name, lo, hi, field, r);
}

// The members only this game's record has, in the order they are saved.
const record::Member<_2_Data> kGameMembers[] = {
    {"Score",
     [](const nlohmann::json& v, _2_Data& d, record::LoadReport& r) {
       Level(v, "Score", 0, INT32_MAX, d.Score, r);
     },
     [](const _2_Data& d) { return std::to_string(d.Score); }},
    {"SelectUnitName",
     [](const nlohmann::json& v, _2_Data& d, record::LoadReport& r) {
       Selection(v, "SelectUnitName", d.SelectUnitName, r);
     },
     [](const _2_Data& d) { return QuotedOrNull(d.SelectUnitName); }},
    {"SelectWeaponName",
     [](const nlohmann::json& v, _2_Data& d, record::LoadReport& r) {
       Selection(v, "SelectWeaponName", d.SelectWeaponName, r);
     },
     [](const _2_Data& d) { return QuotedOrNull(d.SelectWeaponName); }},
    {"GainUnitSkinName",
     [](const nlohmann::json& v, _2_Data& d, record::LoadReport& r) {
       // Unreadable, the list is a new player's: every player owns the starting skin.
       if (!v.is_array()) d.GainUnitSkinName = {_2_PlayerData::kStartUnitSkin};
       record::StringList(v, "GainUnitSkinName", d.GainUnitSkinName, r);
     },
     [](const _2_Data& d) { return List(d.GainUnitSkinName); }},
    {"GainWeaponSkinName",
     [](const nlohmann::json& v, _2_Data& d, record::LoadReport& r) {
       if (!v.is_array()) d.GainWeaponSkinName = {_2_PlayerData::kStartWeaponSkin};
       record::StringList(v, "GainWeaponSkinName", d.GainWeaponSkinName, r);
     },
     [](const _2_Data& d) { return List(d.GainWeaponSkinName); }},
    {"AttributeSpeed",
     [](const nlohmann::json& v, _2_Data& d, record::LoadReport& r) {
       Level(v, "AttributeSpeed", 1, _2_PlayerData::kMaxAttributeLevel, d.AttributeSpeed, r);
     },
     [](const _2_Data& d) { return std::to_string(d.AttributeSpeed); }},
    {"AttributeStrong",
     [](const nlohmann::json& v, _2_Data& d, record::LoadReport& r) {
       Level(v, "AttributeStrong", 1, _2_PlayerData::kMaxAttributeLevel, d.AttributeStrong, r);
     },
     [](const _2_Data& d) { return std::to_string(d.AttributeStrong); }},
    {"AttributeTime",
     [](const nlohmann::json& v, _2_Data& d, record::LoadReport& r) {
       Level(v, "AttributeTime", 0, _2_PlayerData::kMaxTimeLevel, d.AttributeTime, r);
     },
     [](const _2_Data& d) { return std::to_string(d.AttributeTime); }},
    {"isVoice",
     [](const nlohmann::json& v, _2_Data& d, record::LoadReport& r) {
       record::Switch(v, "isVoice", d.isVoice, r);
     },
     [](const _2_Data& d) { return SwitchText(d.isVoice); }},
    {"isShake",
     [](const nlohmann::json& v, _2_Data& d, record::LoadReport& r) {
       record::Switch(v, "isShake", d.isShake, r);
     },
     [](const _2_Data& d) { return SwitchText(d.isShake); }},
};

// Both starting skins must be put in here, because ownership is decided by these lists alone:
// without them isGainSkin would deny a new player the skins worn by default.
std::unique_ptr<_2_Data> NewPlayer() {
  auto d = std::make_unique<_2_Data>();
  d->GainUnitSkinName = {_2_PlayerData::kStartUnitSkin};
  d->GainWeaponSkinName = {_2_PlayerData::kStartWeaponSkin};
  return d;
}

}  // namespace

_2_PlayerData* _2_PlayerData::Instance = nullptr;

void _2_PlayerData::OnCreated() {
  PlayerDataBase::OnCreated();
  Instance = this;
}

void _2_PlayerData::OnDestroyed() {
  // If a newer component has already taken over Instance, destroying the older one must not clear
  // it.
  if (Instance == this) Instance = nullptr;
  PlayerDataBase::OnDestroyed();
}

void _2_PlayerData::Reflect(Reflector& r) {
  r.Field("SelctUnitName", SelctUnitName);
  r.Field("SelctWeaponName", SelctWeaponName);
}

// Null has two causes: no record at all, which is silent, and a record of another type, which is
// logged. Callers have to test the result either way.
_2_Data* _2_PlayerData::_Data() {
  DataBase* d = PlayerDataBase::_Data();
  if (!d) return nullptr;
  auto* g = dynamic_cast<_2_Data*>(d);
  if (!g) Log::Error("_2_PlayerData: the record is not this game's record");
  return g;
}

void _2_PlayerData::Load() {
  Data = std::make_unique<_2_Data>();
  record::LoadReport report;
  std::optional<nlohmann::json> j = PlayerDataBase::Load(&report);
  if (!j) {
    Data = NewPlayer();
  } else {
    // The cast relies on Data still being the _2_Data made at the top of Load. Members are read
    // into that fresh record, so nothing from an earlier load lingers.
    record::ReadMembers(*j, kGameMembers, static_cast<_2_Data&>(*Data), report);
    // Ignored, but kept: a member name with a flipped letter is a member lost otherwise.
    for (auto it = j->begin(); it != j->end(); ++it)
      if (!record::Has(kMembers, it.key()) && !record::Has(kGameMembers, it.key()))
        report.problems.push_back("unknown member " + it.key() + ": ignored");
  }
  if (report.clean()) return;
  // The repaired record is written at the first save; the one the player had is kept first.
  PrefsStore& prefs = Storage::Prefs();
  // The copy is taken before any Save can overwrite the stored text. The log names it when the
  // store lists one, and otherwise uses the general wording.
  const bool kept = prefs.KeepAside("repaired");
  const std::string copy = kept && !prefs.keptCopies().empty() ? "kept as " + prefs.keptCopies().back()
                                                               : "a copy is kept before anything is saved";
  if (report.unusable)
    Log::Warning("player data: " + report.Joined() + "; starting as a new player; the saved record was " +
                 copy);
  else
    Log::Warning("player data: the saved record needed repair: " + report.Joined() +
                 "; every other member loaded as saved; the record as it was is " + copy);
}

std::string _2_PlayerData::ToJson(const _2_Data& d) {
  // The comma is unconditional, so both halves must yield at least one member or the text stops
  // being valid JSON.
  return "{" + record::WriteMembers(kGameMembers, d) + "," + MembersJson(d) + "}";
}

void _2_PlayerData::Save() {
  Log::Debug("保存");
  _2_Data* d = _Data();
  if (!d) return;
  PrefsStore& prefs = Storage::Prefs();
  prefs.SetString(kGameDataKey, ToJson(*d));
  // The store is asked after SetString, so the notice reflects this write and not the one before.
  ShowSaveNotice(!prefs.saved(), prefs.lastError());
}

// One line on screen while saves fail, not one per save; it goes once a save gets through.
void _2_PlayerData::ShowSaveNotice(bool failing, const std::string& why) {
  // Acts on a change of state alone: five failing saves in a row give one warning and one call to
  // the view. The flag changes even when no view is set, so a view handed in later hears of the
  // next change.
  if (failing == saveNoticeUp_) return;
  saveNoticeUp_ = failing;
  if (failing)
    Log::Warning("player data: progress is not being saved (" + why + "); the player is told on screen");
  if (saveNoticeView) saveNoticeView(failing);
}

// The name is not checked against the owned skins; ChosenUnitGoods does that through isGain and
// falls back to the starting skin.
std::string _2_PlayerData::PlayerSelectUnitName() {
  _2_Data* d = _Data();
  if (d && d->SelectUnitName && !d->SelectUnitName->empty()) return *d->SelectUnitName;
  return Instance ? Instance->SelctUnitName : "";
}

std::string _2_PlayerData::PlayerSelectWeaponName() {
  _2_Data* d = _Data();
  if (d && d->SelectWeaponName && !d->SelectWeaponName->empty()) return *d->SelectWeaponName;
  return Instance ? Instance->SelctWeaponName : "";
}

bool _2_PlayerData::isGainSkin(const std::string& SkinName, const std::string& Type) {
  _2_Data* d = _Data();
  if (!d) return false;
  const std::vector<std::string>* list = Type == "Unit"     ? &d->GainUnitSkinName
                                         : Type == "Weapon" ? &d->GainWeaponSkinName
                                                            : nullptr;
  if (!list) return false;
  for (auto& s : *list)
    if (s == SkinName) return true;
  return false;
}

// A result of 0 also stands for a missing record; AttributeEffect turns it into a factor of 1.
int _2_PlayerData::AttrbuteLevel(AttributeType type) {
  _2_Data* d = _Data();
  if (!d) return 0;
  if (type == AttributeType::Speed) return d->AttributeSpeed;
  if (type == AttributeType::Strong) return d->AttributeStrong;
  return 0;
}

int _2_PlayerData::AttributeNeedPay(AttributeType type) {
  if (type != AttributeType::Speed && type != AttributeType::Strong) return 240;
  // Level 1 costs 260 and level 20 gives 1400: the level cap plays no part in the price. Without a
  // record the level is 0 and the price 200.
  return 60 * AttrbuteLevel(type) + 200;
}

void _2_PlayerData::UpperAttribute(AttributeType type) {
  _2_Data* d = _Data();
  if (!d) return;
  if (type == AttributeType::Speed && d->AttributeSpeed < kMaxAttributeLevel) ++d->AttributeSpeed;
  if (type == AttributeType::Strong && d->AttributeStrong < kMaxAttributeLevel) ++d->AttributeStrong;
}

float _2_PlayerData::AttributeStepPercent(AttributeType type) {
  if (type == AttributeType::Speed) return 1.5f;
  if (type == AttributeType::Strong) return 2.0f;
  return 0.0f;
}

// Levels outside the range are tolerated: 0 or less counts as level 1, and above the cap as the
// cap. At level 20 Speed gives 1 + 0.015 × 19 = 1.285 and Strong 1.38.
float _2_PlayerData::AttributeEffect(AttributeType type, int level) {
  if (level <= 1) return 1.0f;
  if (level > kMaxAttributeLevel) level = kMaxAttributeLevel;
  return 1.0f + AttributeStepPercent(type) * 0.01f * static_cast<float>(level - 1);
}

float _2_PlayerData::AttributeEffect(AttributeType type) {
  return AttributeEffect(type, AttrbuteLevel(type));
}

// Single precision throughout: the table of round lengths and prices depends on it.
float _2_PlayerData::GetTimeIncrement(int Level) {
  if (Level < 1) return 0.01f;
  float x = 40.0f, step = 0.0f;
  // x is what remains of 40 seconds, and each pass takes a tenth of it: 4 at level 1, leaving 36,
  // then about 3.6, then about 3.24. The last step taken is the result.
  for (int i = 0; i < Level; ++i) {
    step = x * 0.1f;
    x = x - step;
  }
  // The cast cuts towards zero instead of rounding. The floor of 0.01 keeps increments positive,
  // which AttributeTime's early stop depends on.
  float result = static_cast<float>(static_cast<int>(step * 100.0f)) / 100.0f;
  return result < 0.01f ? 0.01f : result;
}

// The sum includes level 0, whose increment is the 0.01 floor, so level 0 lasts 60.01 seconds and
// level 1 about 64. A negative level skips the loop and gives 60.
float _2_PlayerData::AttributeTime(int level) {
  float sum = 60.0f;
  // Increments are positive, so once the sum reaches the cap the rest cannot matter.
  for (int i = 0; i <= level && sum < 100.0f; ++i) sum += GetTimeIncrement(i);
  float result = static_cast<float>(static_cast<int>(sum * 100.0f)) / 100.0f;
  return result < 100.0f ? result : 100.0f;
}

float _2_PlayerData::AttributeTime() {
  _2_Data* d = _Data();
  return AttributeTime(d ? d->AttributeTime : 0);
}

int _2_PlayerData::AttributeTimeNeedPay(int level) {
  // The cap also keeps the conversion to int in range: level 55 costs roughly 924 million, but
  // level 59 would pass the largest 32-bit int, and Time levels go up to kMaxTimeLevel. At the low
  // end, level 0 costs 500 and level 1 costs 650.
  if (level > kTimePriceCapLevel) level = kTimePriceCapLevel;
  return static_cast<int>(std::pow(1.3f, static_cast<float>(level)) * 500.0f);
}

int _2_PlayerData::AttributeTimeNeedPay() {
  _2_Data* d = _Data();
  return AttributeTimeNeedPay(d ? d->AttributeTime : 0);
}

}  // namespace morvane
