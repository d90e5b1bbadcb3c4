// The manager's special members and its reflected fields: the one place that needs every content
// record it holds complete.
#include "core/_2_GameManager.h"

#include "framework/ObjectDatas.h"
#include "framework/VoiceTeam.h"
#include "progression/Goods.h"
#include "progression/SignInGroup.h"
#include "services/AdData.h"
#include "world/ThingTeam.h"

namespace morvane {

_2_GameManager::_2_GameManager() = default;
_2_GameManager::_2_GameManager(const _2_GameManager&) = default;
_2_GameManager::~_2_GameManager() = default;

void _2_GameManager::Reflect(Reflector& r) {
  GameManager::Reflect(r);
  r.Field("UnitDatas", *UnitDatas);
  r.Field("WeaponDatas", *WeaponDatas);
  r.Field("thingTeam", *thingTeam);
  r.Field("BgmSource", BgmSource);
  r.Field("Bgms", Bgms);
  r.Field("shop", *shop);
  r.Field("VoiceEffects", *VoiceEffects);
  r.Field("signInGroups", signInGroups);
  r.Field("adData", *adData);
}

}  // namespace morvane
