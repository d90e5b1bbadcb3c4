// The saved player record ("GameData") of any bytes, loaded by the player data component as the
// game does at start-up. A record it takes is saved as the same record it loaded.
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/core/Scene.h"
#include "engine/io/PrefsStore.h"
#include "framework/Localization.h"
#include "framework/ZorevevBase.h"
#include "progression/_2_PlayerData.h"

using namespace morvane;

namespace {

std::string LoadAndSave(PrefsStore& prefs) {
  Scene scene;
  scene.SetPrefs(&prefs);
  scene.CreateNode("Profile")->AddComponent<ZorevevBase>()->language = Language::English;
  auto* player = scene.CreateNode("PlayerData")->AddComponent<_2_PlayerData>();
  player->SelctUnitName = "DefaultUnit";
  player->SelctWeaponName = "DefaultWeapon";
  player->Load();
  _2_Data* d = _2_PlayerData::_Data();
  MORVANE_FUZZ_CHECK(d != nullptr, "a loaded player has a record");
  return _2_PlayerData::ToJson(*d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  Localization::ResetInstance();
  PrefsStore prefs;
  prefs.Open();
  prefs.SetString(PlayerDataBase::kGameDataKey, std::string(reinterpret_cast<const char*>(data), size));
  const std::string loaded = LoadAndSave(prefs);

  // What the game writes back must load as the very same record.
  prefs.SetString(PlayerDataBase::kGameDataKey, loaded);
  const std::string reloaded = LoadAndSave(prefs);
  MORVANE_FUZZ_CHECK(reloaded == loaded, "a saved record loads back unchanged");
  PlayerDataBase::changeMoney.Clear();
  Localization::ResetInstance();
  return 0;
}
