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
const bool kMethods = [] {
  ComponentRegistry::Get().AddMethod<_2_PlayerData>("SetPlayerName", &_2_PlayerData::SetPlayerName);
  return true;
}();

std::string Quoted(const std::string& s) {
  return "\"" + JsonEscapeAscii(s) + "\"";
}

std::string QuotedOrNull(const std::optional<std::string>& s) {
  return s ? Quoted(*s) : "null";
}

std::string List(const std::vector<std::string>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + Quoted(v[i]);
  return out + "]";
}

// The members only this game's record has; false when one cannot be read.
bool ReadGameMembers(const nlohmann::json& j, _2_Data& d) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const nlohmann::json& v = *it;
    if (v.is_null()) continue;
    bool ok = true;
    if (k == "AttributeStrong")
      ok = record::Int32(v, d.AttributeStrong);
    else if (k == "AttributeSpeed")
      ok = record::Int32(v, d.AttributeSpeed);
    else if (k == "AttributeTime")
      ok = record::Int32(v, d.AttributeTime);
    else if (k == "Score")
      ok = record::Int32(v, d.Score);
    else if (k == "SelectUnitName")
      d.SelectUnitName = record::Text(v);
    else if (k == "SelectWeaponName")
      d.SelectWeaponName = record::Text(v);
    else if (k == "GainUnitSkinName" || k == "GainWeaponSkinName") {
      auto& list = k == "GainUnitSkinName" ? d.GainUnitSkinName : d.GainWeaponSkinName;
      ok = v.is_array();
      if (ok)
        for (auto& e : v) list.push_back(record::Text(e));
    }
    if (!ok) {
      Log::Warning("player data: member " + k + " holds " + v.dump() + ", which cannot be read");
      return false;
    }
  }
  return true;
}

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
  if (Instance == this) Instance = nullptr;
  PlayerDataBase::OnDestroyed();
}

void _2_PlayerData::Reflect(Reflector& r) {
  r.Field("SelctUnitName", SelctUnitName);
  r.Field("SelctWeaponName", SelctWeaponName);
}

_2_Data* _2_PlayerData::_Data() {
  DataBase* d = PlayerDataBase::_Data();
  if (!d) return nullptr;
  auto* g = dynamic_cast<_2_Data*>(d);
  if (!g) Log::Error("_2_PlayerData: the record is not this game's record");
  return g;
}

void _2_PlayerData::Load() {
  Data = std::make_unique<_2_Data>();
  std::optional<nlohmann::json> j = PlayerDataBase::Load();
  if (!j) {
    Data = NewPlayer();
    return;
  }
  auto& d = static_cast<_2_Data&>(*Data);
  if (!ReadGameMembers(*j, d)) {
    Log::Warning("player data: starting as a new player. The stored record was: " + j->dump());
    Data = NewPlayer();
  }
}

std::string _2_PlayerData::ToJson(const _2_Data& d) {
  std::string s = "{";
  s += "\"Score\":" + std::to_string(d.Score);
  s += ",\"SelectUnitName\":" + QuotedOrNull(d.SelectUnitName);
  s += ",\"SelectWeaponName\":" + QuotedOrNull(d.SelectWeaponName);
  s += ",\"GainUnitSkinName\":" + List(d.GainUnitSkinName);
  s += ",\"GainWeaponSkinName\":" + List(d.GainWeaponSkinName);
  s += ",\"AttributeSpeed\":" + std::to_string(d.AttributeSpeed);
  s += ",\"AttributeStrong\":" + std::to_string(d.AttributeStrong);
  s += ",\"AttributeTime\":" + std::to_string(d.AttributeTime);
  s += ",\"Name\":" + Quoted(d.Name);
  s += ",\"Money\":" + std::to_string(d.Money);
  s += ",\"Date\":" + Quoted(d.Date);
  s += ",\"SignInDays\":" + std::to_string(d.SignInDays);
  s += ",\"BestScore\":" + std::to_string(d.BestScore);
  return s + "}";
}

void _2_PlayerData::Save() {
  Log::Debug("保存");
  _2_Data* d = _Data();
  if (!d) return;
  Storage::Prefs().SetString(kGameDataKey, ToJson(*d));
}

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

int _2_PlayerData::AttrbuteLevel(AttributeType type) {
  _2_Data* d = _Data();
  if (!d) return 0;
  if (type == AttributeType::Speed) return d->AttributeSpeed;
  if (type == AttributeType::Strong) return d->AttributeStrong;
  return 0;
}

int _2_PlayerData::AttributeNeedPay(AttributeType type) {
  if (type != AttributeType::Speed && type != AttributeType::Strong) return 240;
  return 60 * AttrbuteLevel(type) + 200;
}

void _2_PlayerData::UpperAttribute(AttributeType type) {
  _2_Data* d = _Data();
  if (!d) return;
  if (type == AttributeType::Speed) ++d->AttributeSpeed;
  if (type == AttributeType::Strong) ++d->AttributeStrong;
}

// Single precision throughout: the table of round lengths and prices depends on it.
float _2_PlayerData::GetTimeIncrement(int Level) {
  if (Level < 1) return 0.01f;
  float x = 40.0f, step = 0.0f;
  for (int i = 0; i < Level; ++i) {
    step = x * 0.1f;
    x = x - step;
  }
  float result = static_cast<float>(static_cast<int>(step * 100.0f)) / 100.0f;
  return result < 0.01f ? 0.01f : result;
}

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
  if (level > kTimePriceCapLevel) level = kTimePriceCapLevel;
  return static_cast<int>(std::pow(1.3f, static_cast<float>(level)) * 500.0f);
}

int _2_PlayerData::AttributeTimeNeedPay() {
  _2_Data* d = _Data();
  return AttributeTimeNeedPay(d ? d->AttributeTime : 0);
}

}  // namespace morvane
