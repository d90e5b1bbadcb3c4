// An opponent's decision data: its behaviour state, target, turn and the weighted table from which
// the next state is rolled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "framework/NumberGroup.h"

namespace morvane {

class UnitBase;
class _2_UnitBase;

/// The opponent data component on an opponent's node.
class EnemyAiData : public Component {
  MORVANE_COMPONENT(EnemyAiData)
 public:
  /// The opponent's unit; read it through Unit().
  Ref<UnitBase> _Unit;
  /// The decision logic runs for this opponent.
  bool canAction = true;
  /// Heading at the start of the current turn, as a move input (x, y, 0).
  Vec3 LastDirection;
  /// Heading the opponent wants, as a move input.
  Vec3 AiDirection;
  /// Aim offset in degrees used when a swing is near.
  float AttackDirationDiffer = 0;
  /// The node followed or attacked.
  NodeRef Target;
  /// A pending override, run once right after the next decision.
  std::function<void()> NextState = [] {};
  /// Current behaviour state.
  std::string State;
  /// Seconds left in the current state.
  float ActionTime = 0;
  /// Seconds left in the current turn.
  float RotateTime = 0;
  /// Length of the current turn.
  float RotateTimeLengh = 0;
  /// The behaviour table's names, in insertion order (weights in RateWeights).
  std::vector<std::string> RateStates;
  /// The weight of each name of RateStates.
  std::vector<int32_t> RateWeights;
  /// A stored rate.
  int32_t PowerfulModeRate = 0;
  /// Cumulative weights of the last roll.
  std::vector<int32_t> BaseRates;

  /// The node's unit, fetched on first use.
  UnitBase* Unit();
  /// The unit's hit points.
  int32_t Hp();
  /// The table's names in order.
  std::vector<std::string> RateStateArray() const { return RateStates; }
  /// Sum of the table's weights.
  int32_t RateFullNumber() const;

  /// Empties the table and adds each pack's name with its int as weight; stops at a repeated name.
  void SetRates(const std::vector<NumberPack>& RateStates_);
  /// The table's entry of that name, or ("", 0).
  std::pair<std::string, int32_t> GetRate(const std::string& RateName) const;
  /// A weighted roll among the given names (every name of the table when empty).
  std::string RollRate(const std::vector<std::string>& RateStateName);
  /// A weighted roll among packs, each weighted by its own int.
  std::string RollRate(const std::vector<NumberPack>& RateState);
  void SetPowerfulModeRate(int32_t value) { PowerfulModeRate = value; }
  /// Starts a turn from the unit's current heading toward Diration over _Time seconds.
  void SetDiretion(Vec3 Diration, float _Time);
  /// The next decision is overridden: State becomes unitState, then action runs.
  void SetNextState(const std::string& unitState, std::function<void()> action);
  /// Runs the pending override once.
  void RunNextState();
  /// Units hit by a 5-unit ray along the unit's heading, in hit order.
  std::vector<_2_UnitBase*> RayGetUnitList();

  void Reflect(Reflector& r) override;
};

}  // namespace morvane
