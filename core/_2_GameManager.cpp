// The manager's special members: they copy and destroy every content record it holds, so here
// they are complete.
#include "core/_2_GameManager.h"

#include "framework/ObjectDatas.h"
#include "progression/Goods.h"
#include "progression/SignInGroup.h"
#include "services/AdData.h"
#include "world/ThingTeam.h"

namespace morvane {

_2_GameManager::_2_GameManager() = default;
_2_GameManager::_2_GameManager(const _2_GameManager&) = default;
_2_GameManager::~_2_GameManager() = default;

}  // namespace morvane
