// The managers' reflected fields: the scene file fills every content record through them.
#include "core/_2_GameManager.h"
#include "framework/ObjectDatas.h"
#include "progression/Goods.h"
#include "progression/SignInGroup.h"
#include "services/AdData.h"
#include "world/ThingTeam.h"

namespace morvane {

// The fields are named in plain text, so a scene record reaches a member only through the exact
// name given here.
void GameManager::Reflect(Reflector& r) {
  r.Field("sundries", sundries);
  r.Field("Map", Map);
  r.Field("steper", steper);
  r.Field("isShake", isShake);
}

void _2_GameManager::Reflect(Reflector& r) {
  // The base's fields go first; without this call sundries, Map, steper and isShake would stay out
  // of this manager's reflected set.
  GameManager::Reflect(r);
  // Members written with a star are dereferenced with no null check, so the objects behind them
  // must exist before this runs.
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
