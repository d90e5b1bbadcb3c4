/*
 * Steers an opponent's rider one frame at a time. AiLogic looks at ActionTime: once it has run
 * out, Decide rolls a state and sets its target, turn and duration; until then Behave carries the
 * state on and runs the times down. Follow and Upgrade share CloseCombat once the target is in
 * reach. FindTarget is a separate entry that changes only the target. All progress is kept in the
 * EnemyAiData passed in, so one logic object can serve many opponents.
 */
#include "ai/_2_AiLogic.h"

#include <cmath>

#include "ai/EnemyAiData.h"
#include "ai/_2_EnemyAiData.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "units/UnitHub.h"
#include "units/UnitJoint.h"
#include "units/_2_UnitController.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(_2_AiLogic);

std::function<const std::vector<Ref<_2_UnitController>>*()> _2_AiLogic::managerUnits;

namespace {

const std::vector<std::string> kStates = {"Idle", "RandomWalk", "Follow", "Upgrade"};
constexpr float kNearbyRadius = 3.0f;

Vec3 Blend(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * Clamp01(t);
}

// Flat offset from a point to a node, as a move input.
Vec3 FlatOffset(Vec3 from, Vec3 to) {
  return Vec3{to.x - from.x, to.z - from.z, 0};
}

// Unit() is not virtual and _2_EnemyAiData keeps a ref of its own, so the data is cast first to
// reach that one; plain data has its unit cast instead, giving null when it is no rider
// controller.
_2_UnitController* RiderOf(EnemyAiData* ai) {
  if (auto* d = dynamic_cast<_2_EnemyAiData*>(ai)) return d->Unit();
  return dynamic_cast<_2_UnitController*>(ai->Unit());
}

}  // namespace

// The returned pointer is dereferenced unchecked, so a set managerUnits must yield a list.
const std::vector<Ref<_2_UnitController>>& _2_AiLogic::RoundUnits() const {
  return managerUnits ? *managerUnits() : Units;
}

void _2_AiLogic::AiLogic(EnemyAiData* AiUnit) {
  if (!AiUnit) return;
  _2_UnitController* U = RiderOf(AiUnit);
  if (!U || !AiUnit->canAction || !U->canAction) return;
  // A frame that decides does not also move the rider; the new state first acts on the next call.
  if (AiUnit->ActionTime <= 0) {
    Decide(AiUnit, U);
  } else {
    Behave(AiUnit, U);
  }
}

// ---------------------------------------------------------------- decisions

Node* _2_AiLogic::NearestEnemyRider(_2_UnitController* U) const {
  Node* target = nullptr;
  float best = 0;
  const Vec3 p = U->node()->position();
  for (const Ref<_2_UnitController>& ref : RoundUnits()) {
    _2_UnitController* V = ref.Get();
    if (!V || V == U || V->Team == U->Team || !V->canAction) continue;
    const float d = Vec3::Distance(V->node()->position(), p);
    // The first candidate is taken whatever its distance, so best needs no large start value; on a
    // tie the earlier unit in the list stays.
    if (!target || (V->node() != target && d < best)) {
      target = V->node();
      best = d;
    }
  }
  return target;
}

Node* _2_AiLogic::RandomNearbyNode(_2_UnitController* U) {
  // Kept from call to call (nothing here calls back in): the lists stop allocating once grown.
  static std::vector<Collider*> found;
  static std::vector<Node*> active;
  Physics::World(U->scene())
      .OverlapSphere(U->node()->position(), kNearbyRadius, PhysicsWorld::kAllLayers, true, found);
  active.clear();
  for (Collider* c : found)
    if (c && c->node()->activeInHierarchy()) active.push_back(c->node());
  if (active.empty()) return nullptr;
  // The draw is over colliders, so a node with two of them in the sphere is twice as likely to be
  // picked.
  return active[static_cast<size_t>(scene().random().Range(0, static_cast<int>(active.size())))];
}

void _2_AiLogic::TurnToTarget(EnemyAiData* ai, _2_UnitController* U) {
  const Vec3 d = ai->Target->position() - U->node()->position();
  // Within 1 unit the heading and ActionTime stay untouched. Called from Decide, that leaves
  // ActionTime at or below 0, so the next frame decides again.
  if (d.Magnitude() <= 1) return;
  Random& rnd = scene().random();
  ai->SetDiretion(Vec3{d.x, d.z, 0}, rnd.Range(0.3f, 2.0f));
  ai->ActionTime = rnd.Range(1.0f, 8.0f);
}

void _2_AiLogic::Decide(EnemyAiData* ai, _2_UnitController* U) {
  Random& rnd = scene().random();
  // When none of these names has weight in the table, the roll falls to the first one, Idle.
  ai->State = ai->RollRate(kStates);
  ai->Target = nullptr;
  if (ai->State == "Idle") {
    ai->ActionTime = rnd.Range(0.1f, 1.0f);
  } else if (ai->State == "RandomWalk") {
    const float rx = rnd.Range(-1.0f, 1.0f);
    const float ry = rnd.Range(-1.0f, 1.0f);
    ai->SetDiretion(Vec3{rx, ry, 0}, rnd.Range(0.3f, 2.0f));
    ai->ActionTime = rnd.Range(1.0f, 5.0f);
  } else if (ai->State == "Follow") {
    ai->AttackDirationDiffer = rnd.Range(-30.0f, 30.0f);
    ai->Target = NearestEnemyRider(U);
    // Without a target ActionTime is not renewed, so the next frame rolls again.
    if (ai->Target) {
      TurnToTarget(ai, U);
      unit_hub::AddTimer(unit_hub::Key(U, "RollTime"), static_cast<float>(rnd.Range(2, 20)));
    }
  } else if (ai->State == "Upgrade") {
    ai->AttackDirationDiffer = 0;
    ai->Target = RandomNearbyNode(U);
    if (ai->Target) TurnToTarget(ai, U);
  }
  // Runs last so that the roll above cannot overwrite the override's state. Target and times
  // chosen for the rolled state remain unless the action changes them.
  ai->RunNextState();
}

// ---------------------------------------------------------------- behaviour

void _2_AiLogic::Behave(EnemyAiData* ai, _2_UnitController* U) {
  const float dt = scene().time().deltaTime();
  const std::string pulse = unit_hub::Key(U, "RollTime");
  // This stop does not end the frame: the state's step below may call Move again.
  if (unit_hub::GetTimer(pulse) <= 0) {
    unit_hub::GetTimer(pulse, 1);
    unit_hub::SetTimerState(pulse, false);
    U->StopMove();
  }

  // An unset turn (both times 0) gives a weight that is not a number; Move treats that as a stop.
  const float w = Clamp01(ai->RotateTime / ai->RotateTimeLengh);
  if (ai->State == "Idle") {
    U->StopMove();
    ai->ActionTime -= dt;
    return;
  }
  if (ai->State == "RandomWalk") {
    U->Move(Blend(ai->AiDirection, ai->LastDirection, w), 0, false);
  } else if (ai->State == "Follow") {
    if (!FollowStep(ai, U, w)) return;
  } else if (ai->State == "Upgrade") {
    if (!UpgradeStep(ai, U, w)) return;
  } else {
    // An override can name a state not handled here; neither time runs down then, so the state
    // lasts until something else changes it.
    return;
  }
  ai->RotateTime -= dt;
  ai->ActionTime -= dt;
}

bool _2_AiLogic::FollowStep(EnemyAiData* ai, _2_UnitController* U, float w) {
  Node* target = ai->Target.Get();
  if (!target) {
    // Ends the state, so the next frame decides anew.
    ai->ActionTime = 0;
    return false;
  }
  const float dist = Vec3::Distance(U->node()->position(), target->position());
  if (dist > 1.2f * U->AttackRange()) {
    // The offset is not normalized, so a distant target outweighs the old heading: at w 0.5,
    // offset (6, 0) and old heading (0, 1) blend to (3, 0.5).
    ai->AiDirection = FlatOffset(U->node()->position(), target->position());
    U->Move(Blend(ai->AiDirection, ai->LastDirection, w), 0, false);
    // Blending the next frame from the heading just reached makes the turn gradual instead of tied
    // to where it began.
    ai->LastDirection = U->DirectionXY();
  } else {
    CloseCombat(ai, U, dist);
  }
  if (!target->activeInHierarchy()) {
    _2_UnitController* t = target->GetComponent<_2_UnitController>();
    // An inactive target is kept only if it is a rider of another team that can act. Once dropped,
    // the next step finds no target and ends the state.
    if (!t || !t->canAction || t->Team == U->Team) ai->Target = nullptr;
  }
  return true;
}

bool _2_AiLogic::UpgradeStep(EnemyAiData* ai, _2_UnitController* U, float w) {
  Node* target = ai->Target.Get();
  if (!target) {
    ai->ActionTime = 0;
    return false;
  }
  const float dist = Vec3::Distance(U->node()->position(), target->position());
  if (dist > U->AttackRange()) {
    ai->AiDirection = FlatOffset(U->node()->position(), target->position());
    // Unlike FollowStep, LastDirection is left alone here, so the blend runs from the heading
    // stored when the turn began.
    U->Move(Blend(ai->AiDirection, ai->LastDirection, w), 0, false);
  } else {
    CloseCombat(ai, U, dist);
  }
  if (!target->activeInHierarchy()) {
    // With nothing else nearby the inactive target stays and the search repeats next frame.
    if (Node* next = RandomNearbyNode(U)) {
      ai->Target = next;
      TurnToTarget(ai, U);
    }
  }
  return true;
}

void _2_AiLogic::CloseCombat(EnemyAiData* ai, _2_UnitController* U, float dist) {
  // A mounted rider's approach line is measured from the horse's node, while dist still comes from
  // the rider's own. Callers have already checked that Target is set.
  const bool rides = !U->isHorse && U->HorseUnit;
  const Vec3 src = rides ? U->HorseUnit->node()->position() : U->node()->position();
  ai->AiDirection = FlatOffset(src, ai->Target->position());
  const float charge = unit_hub::GetTimer(unit_hub::Key(U, "Attack"));
  // While more than a fifth of the cooldown is left, the rider keeps its distance. With a range of
  // 4 it drifts in beyond 2 and eases away at 2 or less, the small weights keeping both turns
  // slow.
  if (charge > 0.2f * U->AttackCooldown) {
    if (dist > 0.5f * U->AttackRange()) {
      U->Move(Blend(U->DirectionXY(), ai->AiDirection, 0.1f), 0, false);
    } else {
      U->Move(Blend(U->DirectionXY(), -ai->AiDirection, 0.01f), 0, false);
    }
    // Stores the approach line that the aim below rotates once the swing is near.
    ai->LastDirection = ai->AiDirection;
    return;
  }
  // The swing is near: aim off the approach line by the state's offset (+x turns toward +y).
  const float a = ai->AttackDirationDiffer * kDeg2Rad;
  const Vec3 l = ai->LastDirection;
  // An offset of 30 degrees turns the line (2, 0) into about (1.73, 1); Upgrade's offset of 0
  // leaves it unchanged.
  const Vec3 aim{l.x * std::cos(a) - l.y * std::sin(a), l.x * std::sin(a) + l.y * std::cos(a), 0};
  U->Move(Blend(U->DirectionXY(), aim, 0.3f), 0, false);
}

// ---------------------------------------------------------------- retargeting

void _2_AiLogic::FindTarget(EnemyAiData* AiUnit) {
  if (!AiUnit) return;
  _2_UnitController* U = RiderOf(AiUnit);
  if (!U) return;
  // Kept from call to call (nothing here calls back in): the lists stop allocating once grown.
  static std::vector<RaycastHit> hits;
  static std::vector<UnitBase*> found;
  // Only riders' joints are looked at below: nothing else is swept (the ground, fragments, props).
  Physics::World(U->scene())
      .BoxCastAll(U->node()->position(), Vec3{1, 1, 1}, U->Direction, Quat::Identity(),
                  1.6f * U->AttackRange(), Layers::kDefaultQueryMask, true, hits, [](const Collider* c) {
                    const UnitJoint* j = c->node()->GetComponent<UnitJoint>();
                    return j && j->Unit.Get();
                  });
  found.clear();
  for (const RaycastHit& h : hits) {
    if (!h.collider) continue;
    UnitJoint* j = h.collider->node()->GetComponent<UnitJoint>();
    UnitBase* v = j ? j->Unit.Get() : nullptr;
    if (!v) continue;
    bool seen = false;
    // A rider can be hit through several joints, so each unit is listed once.
    for (UnitBase* f : found) seen = seen || f == v;
    if (!seen) found.push_back(v);
  }
  if (found.empty()) return;

  const Vec3 p = U->node()->position();
  for (UnitBase* V : found) {
    if (V == U || V->Team == U->Team || !V->canAction) continue;
    Node* target = AiUnit->Target.Get();
    // A current target is replaced only by a strictly nearer enemy, even if the sweep did not hit
    // that target.
    if (!target) {
      AiUnit->Target = V->node();
    } else if (V->node() != target &&
               Vec3::Distance(V->node()->position(), p) < Vec3::Distance(target->position(), p)) {
      AiUnit->Target = V->node();
    }
  }
}

}  // namespace morvane
