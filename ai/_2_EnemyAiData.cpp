/*
 * Keeps the rider controller in a ref of its own beside the base's _Unit, hence the separate field
 * name when reflected.
 */
#include "ai/_2_EnemyAiData.h"

#include "engine/scene_data/ComponentRegistry.h"
#include "units/_2_UnitController.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(_2_EnemyAiData);

_2_UnitController* _2_EnemyAiData::Unit() {
  if (!_Unit) _Unit = node()->GetComponent<_2_UnitController>();
  return _Unit.Get();
}

void _2_EnemyAiData::Reflect(Reflector& r) {
  EnemyAiData::Reflect(r);
  r.Field("_2_Unit", _Unit);
}

}  // namespace morvane
