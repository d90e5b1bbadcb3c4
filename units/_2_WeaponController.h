// A rider's weapon: collects the units its trigger box overlaps and strikes them at the end of a swing.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace morvane {

class _2_UnitBase;
class _2_UnitController;
class Collider;

/// The weapon node's component; a trigger box on the same node feeds its overlap hooks.
class _2_WeaponController : public Component {
  MORVANE_COMPONENT(_2_WeaponController)
 public:
  /// The rider that wields the weapon.
  Ref<_2_UnitController> Keeper;
  /// Units overlapping the box: the candidates of the next strike. No duplicates.
  std::vector<Ref<_2_UnitBase>> TouchUnits;
  /// Units that left the box during a swing; dropped right after the strike.
  std::vector<Ref<_2_UnitBase>> ExitUnits;

  /// Binds the wielder, scales the weapon node to Size and forgets every touched unit.
  void Init(_2_UnitController* UnitController, float Size);
  /// The strike: "Kill" for each unit in reach, arc and of another team, then "AfterKill".
  void Attack();
  /// Forgets a unit (the rules call it when a struck unit is knocked down or killed).
  void RemoveTouchUnit(_2_UnitBase* Unit);

  void OnOverlapBegin(Collider* other) override;
  void OnOverlapEnd(Collider* other) override;
  void Reflect(Reflector& r) override;

 private:
  bool Listed(const _2_UnitBase* u) const;
  void Collect(_2_UnitBase* u);
  void Release(_2_UnitBase* u, bool swinging);
};

}  // namespace morvane
