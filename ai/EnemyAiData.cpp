/*
 * Keeps one opponent's state, target and turn, and rolls its next state by weight. SetRates fills
 * two parallel lists, RollRate turns the weights it needs into running sums in BaseRates, and Pick
 * maps one random draw onto them. SetDiretion starts a turn that the decision logic then counts
 * down through RotateTime. An override stored by SetNextState changes nothing until RunNextState
 * is called.
 */
#include "ai/EnemyAiData.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "units/_2_UnitBase.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(EnemyAiData);

// While the ref is empty each call looks again, so a unit that joins the node later is still
// found.
UnitBase* EnemyAiData::Unit() {
  if (!_Unit) _Unit = node()->GetComponent<UnitBase>();
  return _Unit.Get();
}

int32_t EnemyAiData::Hp() {
  UnitBase* u = Unit();
  return u ? u->Hp : 0;
}

int32_t EnemyAiData::RateFullNumber() const {
  int32_t total = 0;
  for (int32_t w : RateWeights) total += w;
  return total;
}

void EnemyAiData::SetRates(const std::vector<NumberPack>& RateStates_) {
  RateStates.clear();
  RateWeights.clear();
  for (const NumberPack& p : RateStates_) {
    for (const std::string& name : RateStates)
      if (name == p.Name) return;  // names are unique; the entries before the repeat stay
    // Both lists grow together; GetRate and the reflected table pair them by index.
    RateStates.push_back(p.Name);
    RateWeights.push_back(p.intNumber);
  }
}

std::pair<std::string, int32_t> EnemyAiData::GetRate(const std::string& RateName) const {
  for (size_t i = 0; i < RateStates.size(); ++i)
    if (RateStates[i] == RateName) return {RateStates[i], RateWeights[i]};
  return {std::string(), 0};
}

namespace {
// The first index whose cumulative weight exceeds a draw below the total (the first when the
// total is 0).
size_t Pick(const std::vector<int32_t>& cumulative, Random& random) {
  // Weights 10, 30 and 60 arrive as 10, 40 and 100: a draw of 10 passes over the first sum, since
  // 10 is not above 10, and picks index 1. An entry of weight 0 adds no width, so it is picked
  // only as the first entry when the total is 0.
  const int32_t total = cumulative.empty() ? 0 : cumulative.back();
  const int32_t r = total > 0 ? random.Range(0, total) : 0;
  for (size_t i = 0; i < cumulative.size(); ++i)
    if (cumulative[i] > r) return i;
  return 0;
}
}  // namespace

std::string EnemyAiData::RollRate(const std::vector<std::string>& RateStateName) {
  const std::vector<std::string> names = RateStateName.empty() ? RateStateArray() : RateStateName;
  BaseRates.clear();
  if (names.empty()) return std::string();
  int32_t total = 0;
  for (const std::string& n : names) {
    // A name missing from the table counts as weight 0.
    total += GetRate(n).second;
    BaseRates.push_back(total);
  }
  return names[Pick(BaseRates, scene().random())];
}

std::string EnemyAiData::RollRate(const std::vector<NumberPack>& RateState) {
  BaseRates.clear();
  if (RateState.empty()) return std::string();
  int32_t total = 0;
  for (const NumberPack& p : RateState) {
    total += p.intNumber;
    BaseRates.push_back(total);
  }
  return RateState[Pick(BaseRates, scene().random())].Name;
}

void EnemyAiData::SetDiretion(Vec3 Diration, float _Time) {
  // The unit's Direction lies on the ground in x and z, while headings here are move inputs in x
  // and y, so z becomes y.
  if (UnitBase* u = Unit()) LastDirection = Vec3{u->Direction.x, u->Direction.z, 0};
  // A zero vector has no heading to normalize: the wanted heading stays as it was, though the turn
  // still restarts.
  if (Diration.Magnitude() > 0) AiDirection = Diration.Normalized();
  RotateTime = _Time;
  RotateTimeLengh = _Time;
}

void EnemyAiData::SetNextState(const std::string& unitState, std::function<void()> action) {
  NextState = [this, unitState, action = std::move(action)] {
    State = unitState;
    if (action) action();
  };
}

void EnemyAiData::RunNextState() {
  // A copy: the override may set a new pending state while it runs.
  std::function<void()> pending = NextState;
  if (pending) pending();
  NextState = [] {};
}

std::vector<_2_UnitBase*> EnemyAiData::RayGetUnitList() {
  std::vector<_2_UnitBase*> units;
  UnitBase* u = Unit();
  if (!u) return units;
  for (const RaycastHit& h : Physics::RaycastAll(u->scene(), u->node()->position(), u->Direction, 5.0f)) {
    if (!h.collider) continue;
    if (_2_UnitBase* b = h.collider->node()->GetComponent<_2_UnitBase>()) units.push_back(b);
  }
  return units;
}

void EnemyAiData::Reflect(Reflector& r) {
  r.Field("_Unit", _Unit);
  r.Field("canAction", canAction);
  r.Field("LastDirection", LastDirection);
  r.Field("AiDirection", AiDirection);
  r.Field("AttackDirationDiffer", AttackDirationDiffer);
  r.Field("Target", Target);
  r.Field("State", State);
  r.Field("ActionTime", ActionTime);
  r.Field("RotateTime", RotateTime);
  r.Field("RotateTimeLengh", RotateTimeLengh);
  r.Table("RateStates", RateStates, RateWeights);
  r.Field("PowerfulModeRate", PowerfulModeRate);
  r.Field("BaseRates", BaseRates);
}

}  // namespace morvane
