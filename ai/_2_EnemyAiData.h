// The shipped game's opponent data: its unit is a rider controller.
#pragma once

#include "ai/EnemyAiData.h"

namespace morvane {

class _2_UnitController;

/// Opponent data whose unit is a _2_UnitController.
class _2_EnemyAiData : public EnemyAiData {
  MORVANE_COMPONENT(_2_EnemyAiData)
 public:
  /// The opponent's rider; read it through Unit().
  Ref<_2_UnitController> _Unit;

  /// The node's rider controller, fetched on first use.
  _2_UnitController* Unit();
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
