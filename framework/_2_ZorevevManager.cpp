/*
 * Keeps a typed pointer to the live manager beside the base class's own; each override also runs
 * the base version, so ZorevevBase::Instance is set and cleared too.
 */
#include "framework/_2_ZorevevManager.h"

#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(_2_ZorevevManager);

_2_ZorevevManager* _2_ZorevevManager::Instance = nullptr;

void _2_ZorevevManager::OnCreated() {
  Instance = this;
  ZorevevBase::OnCreated();
}

void _2_ZorevevManager::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
  ZorevevBase::OnDestroyed();
}

void _2_ZorevevManager::Reflect(Reflector& r) {
  ZorevevBase::Reflect(r);
  r.Field("isHumanCentipede", isHumanCentipede);
}

}  // namespace morvane
