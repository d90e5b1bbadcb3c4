// The opponents' decisions: every frame an opponent either rolls a new behaviour state or carries
// the current one on, steering its rider only through Move and StopMove. The rider swings by
// itself while it walks, so the logic only picks whom to approach, from which side and when to
// back off.
#pragma once

#include <functional>
#include <vector>

#include "ai/AiLogicBase.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace morvane {

class _2_UnitController;

/// The shipped game's decision logic.
class _2_AiLogic : public AiLogicBase {
  MORVANE_COMPONENT(_2_AiLogic)
 public:
  /// The round's units when no game manager runs (tests and tools fill it); with a game manager
  /// its Units list is used instead.
  std::vector<Ref<_2_UnitController>> Units;
  /// The game manager's unit list while a manager exists: the manager, a layer up, sets this
  /// when it is created and clears it when it goes.
  static std::function<const std::vector<Ref<_2_UnitController>>*()> managerUnits;

  /// One frame of decision or behaviour.
  void AiLogic(EnemyAiData* AiUnit) override;
  /// Retargets the opponent to the nearest enemy rider in a sweep ahead of it.
  void FindTarget(EnemyAiData* AiUnit);
  /// The unit list the decisions read: the game manager's Units, or Units above.
  const std::vector<Ref<_2_UnitController>>& RoundUnits() const;

  void Reflect(Reflector& r) override { r.Field("Units", Units); }

 private:
  void Decide(EnemyAiData* ai, _2_UnitController* U);
  void Behave(EnemyAiData* ai, _2_UnitController* U);
  /// False when the step ended early (no target): nothing runs down then.
  bool FollowStep(EnemyAiData* ai, _2_UnitController* U, float w);
  bool UpgradeStep(EnemyAiData* ai, _2_UnitController* U, float w);
  void CloseCombat(EnemyAiData* ai, _2_UnitController* U, float dist);
  Node* NearestEnemyRider(_2_UnitController* U) const;
  Node* RandomNearbyNode(_2_UnitController* U);
  /// With a target farther than 1: a turn toward it and a fresh duration.
  void TurnToTarget(EnemyAiData* ai, _2_UnitController* U);
};

}  // namespace morvane
