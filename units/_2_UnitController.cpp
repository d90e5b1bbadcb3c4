// The rider's data, derived state, per-frame upkeep, walking, body size and contact hooks.
#include "units/_2_UnitController.h"

#include <cmath>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "framework/Public.h"
#include "units/UnitHub.h"
#include "units/UnitJoint.h"
#include "units/_2_WeaponController.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(_2_UnitController);

using unit_hub::AddTimer;
using unit_hub::GetTimer;
using unit_hub::Raise;
using unit_hub::SetTimerState;
using unit_hub::StopIE;

std::string _2_UnitController::Key(const char* word) const {
  return unit_hub::Key(this, word);
}

// ---------------------------------------------------------------- derived state

_2_UnitStateType _2_UnitController::unitStateType() {
  _2_UnitStateType s;
  // Hit points are tested first, so a dead mount reads Dead and not Climb; 0 does not count as
  // dead. If rider R keeps mount A and A keeps mount B, then A is BeRidden, because R has no
  // master, and B is Slave, because A has one.
  if (Hp < 0) {
    s = _2_UnitStateType::Dead;
  } else if (isHorse) {
    _2_UnitController* master = MasterUnit();
    if (!master) {
      s = _2_UnitStateType::Climb;
    } else {
      s = master->MasterUnit() ? _2_UnitStateType::Slave : _2_UnitStateType::BeRidden;
    }
  } else {
    s = HorseUnit ? _2_UnitStateType::Ride : _2_UnitStateType::Normal;
  }
  _unitStateType = s;
  return s;
}

_2_UnitController* _2_UnitController::MasterUnit() const {
  // A keeper that is not a rider controller gives null, so a mount held by one counts as having no
  // master.
  return dynamic_cast<_2_UnitController*>(Keeper.Get());
}

Node* _2_UnitController::JointNode(const std::string& name) {
  ObjectPack* p = Joints.Get(name);
  return p ? p->gameObject.Get() : nullptr;
}

Vec3 _2_UnitController::GetHugPosition() {
  Node* body = JointNode("Body");
  if (!body) return node()->position();
  Vec3 p = body->position() + body->right() * 1.0f;
  p.y = 0;
  return p;
}

Vec3 _2_UnitController::GetHeadPosition() {
  Node* head = JointNode("Head");
  Vec3 p = head ? head->position() : node()->position();
  p.y = 0;
  return p;
}

void _2_UnitController::_canAction(bool v) {
  if (!v) GetTimer(Key("Roll"), RollCooldown);
  canAction = v;
}

void _2_UnitController::_isRealMove(bool v) {
  isRealMove = v;
  SetJointTriggers(v);
}

void _2_UnitController::SetJointTriggers(bool trigger) {
  for (ObjectPack& p : Joints.objectPacks) {
    Node* n = p.gameObject.Get();
    // An entry can hold no node: ResetAllBodyData stores null for "WeaponEffect" when the weapon
    // has no such child.
    if (!n) continue;
    if (Collider* c = n->GetComponent<Collider>()) c->SetTrigger(trigger);
  }
}

void _2_UnitController::SetTrailTime(float time) {
  Node* effect = JointNode("WeaponEffect");
  if (!effect) return;
  if (TrailRenderer* trail = effect->GetComponent<TrailRenderer>()) trail->time = time;
}

// ---------------------------------------------------------------- life cycle

void _2_UnitController::ResetAllBodyData() {
  // Binding stops at the first missing part. Without a Rigidbody the weapon, animator and joints
  // keep their old bindings; without an Animator the joints do; without a weapon the trail step is
  // skipped.
  rigibody = node()->GetComponent<Rigidbody>();
  if (!rigibody) return;
  rigibody->SetVelocity(Vec3::Zero());

  Weapon = Public::GetChild<_2_WeaponController>(node(), "Weapon");

  An = node()->GetComponent<Animator>();
  if (!An) return;
  An->Rebind();

  // Depth first, inactive parts included, so a fallen rider's hidden weapon keeps its joints.
  node()->VisitPreOrder([this](Node* n) {
    std::vector<UnitJoint*> joints;
    n->GetComponents<UnitJoint>(joints);
    for (UnitJoint* j : joints) {
      // A known name keeps its entry and just gets the new node, so rebinding the same body does
      // not grow the list. If two parts share a name, the one visited last wins.
      if (ObjectPack* p = Joints.Get(j->Name)) {
        p->gameObject = n;
      } else {
        Joints.Add(j->Name, n, {});
      }
      j->Unit = this;
    }
  });

  if (!Weapon) return;
  Node* effect = Weapon->node()->Find("WeaponEffect");
  // A null effect also overwrites the entry, so the trail of an earlier weapon model is not kept.
  if (ObjectPack* p = Joints.Get("WeaponEffect")) {
    p->gameObject = effect;
  } else if (effect) {
    Joints.Add("WeaponEffect", effect, {});
  } else {
    return;
  }
  // SetTrailTime finds the trail through the entry written above, so it has to come after it.
  SetTrailTime(0);
}

void _2_UnitController::Init(int Hp_, bool isHorse_, Vec3 Direction_, float Defence_, float Score_) {
  (void)Score_;
  // Rebinding comes before the rest because later steps use its results: _isRealMove(false) walks
  // the joints, and the pose needs the animator.
  ResetAllBodyData();
  unitType = _2_UnitType::Human;
  SpeedBuff = 1.5f;
  // The unit's own ID as team name puts it on a team of its own.
  Team = std::to_string(ID());
  isInvincible = false;
  _2_UnitBase::Init(Hp_);
  Defence = Defence_;
  Score = 0.1f;
  canMove = true;
  isAttack = false;
  isMove = false;
  _isRealMove(false);
  // Has to be set before the Attack timer call below takes it as its time; Move also divides by
  // it.
  AttackCooldown = 1;
  Direction = Direction_;
  canAction = true;
  GetTimer(Key("Roll"), RollCooldown);
  if (Animator* an = _An()) {
    an->SetBool("Defence", true);
    an->Play("Defence");
  }
  // ResetAllBodyData returns before its weapon lookup when there is no Rigidbody, so the lookup is
  // repeated here.
  if (!Weapon) Weapon = Public::GetChild<_2_WeaponController>(node(), "Weapon");
  if (Weapon) {
    // LoseWeapon deactivates this node, so a unit starting a new life has to get it back.
    Weapon->node()->SetActive(true);
    Weapon->Init(this, 1);
  }
  Keeper = nullptr;
  HorseUnit = nullptr;
  isHorse = isHorse_;
  GetTimer(Key("Attack"), AttackCooldown);
  // Keys are built from the ID, which stays the same in a new life, so tasks and markers left from
  // the last one would otherwise act on the fresh unit.
  steper.RemoveSteper(Key("RunToNextHorse"));
  StopIE(Key("FollowMaster"), ToDoType::KeepTrueToDo);
  StopIE(Key("Escape"), ToDoType::KeepTimeToDO);
  StopIE(Key("Invincible"), ToDoType::KeepTimeToDO);
}

void _2_UnitController::Life() {
  if (!rigibody) return;
  const Vec3 v = rigibody->velocity();
  // Takes a fifth off the velocity per call: 10 becomes 8, then 6.4.
  if (v != Vec3::Zero()) rigibody->SetVelocity(Vec3::Lerp(v, Vec3::Zero(), 0.2f));

  if (!isMove) {
    if (HorseUnit || isHorse) return;
    const std::string roll = Key("Roll");
    // Paused while standing and resumed in the walking branch below, so the cooldown counts
    // walking time. Once it is spent, the next stop starts a roll.
    SetTimerState(roll, false);
    if (GetTimer(roll) > 0) return;
    Roll(RollDistance, RollTime);
    GetTimer(roll, RollCooldown);
    return;
  }

  if (!isHorse && !isAttack) {
    if (canAction && GetTimer(Key("Attack")) <= 0) {
      // The marker goes before the swing, so that an overlap during it is not taken for a roll hit
      // and does not call Attack again.
      steper.RemoveSteper("Roll");
      Attack();
    }
    if (GetTimer(Key("Roll")) > 0) SetTimerState(Key("Roll"), true);
  }

  if (isHorse && HorseUnit) {
    _2_UnitController* F = HorseUnit.Get();
    const Vec3 seat = GetHugPosition();
    const Vec3 d = (seat - F->node()->position()).Normalized();
    // Move takes a stick input, so world z goes into y; Move maps it back.
    const Vec3 input{d.x, d.z, 0};
    const float gap = Vec3::Distance(F->GetHeadPosition(), seat);
    // A walking mount tows its follower F to the seat. If F stands and its heading is 45 degrees
    // or more off, it waits until the gap exceeds 1.5; otherwise it stops within 0.5 and walks
    // beyond that. At a gap of 1.2, a standing F that is 90 degrees off stays put, while one 30
    // degrees off sets out.
    if (!F->isMove && Vec3::Angle(Direction, F->Direction) >= 45.0f) {
      if (gap > 1.5f) F->Move(input, 0, false);
    } else if (gap <= 0.5f) {
      F->StopMove();
    } else {
      F->Move(input, 0, false);
    }
  }
}

// ---------------------------------------------------------------- walking

void _2_UnitController::Move(Vec3 direction, float speed, bool isTrue) {
  // Walking lets the charge run and StopMove pauses it, so standing still does not charge a swing.
  SetTimerState(Key("Attack"), true);
  if (isTrue) {
    StopIE(Key("Roll"), ToDoType::None);
    // Only the first call of a forced move switches the joints and adds the timers; the flag keeps
    // the following frames from adding them again.
    if (!isRealMove) {
      _isRealMove(true);
      AddTimer(Key("Attack"), AttackCooldown);
      AddTimer(Key("Roll"), RollCooldown);
    }
  }

  // An input blended from an unset turn is not a number: it stops the unit like a released stick.
  const float length = direction.Magnitude();
  // NaN compares false with everything, so the length test alone would let it through into the
  // position.
  if (std::isnan(length) || length < 0.1f) {
    StopMove();
    return;
  }
  // An input of (3, 4) has length 5 and gives Direction (0.6, 0, 0.8). The length decides whether
  // to walk, not how fast.
  const Vec3 n = direction / length;
  Direction = Vec3{n.x, 0, n.y};

  // Direction is already updated here, so a unit whose move is refused still takes the new
  // heading.
  if (!((canAction && canMove && !isRealMove) || isTrue)) {
    StopMove();
    return;
  }

  if (!isMove) {
    // Ends the pulling task that StopMove started for the follower, since Life tows it while this
    // unit walks.
    if (HorseUnit) StopIE(unit_hub::Key(HorseUnit.Get(), "FollowMaster"), ToDoType::KeepTrueToDo);
    isMove = true;
    StartMove();
  }

  Animator* an = _An();
  if (an) an->SetBool("Defence", false);
  if (!isAttack && an && erectCurve) {
    // The curve gets the share of the cooldown still left: 0.25 s of 1 s gives 0.25. Clamp01
    // covers timers outside that range.
    an->SetFloat("WalkToAttack", erectCurve->Evaluate(Clamp01(GetTimer(Key("Attack")) / AttackCooldown)));
  }

  if (!HorseUnit || isHorse) {
    if (rigibody) rigibody->SetVelocity(Vec3::Zero());
    // A given speed replaces the unit's own speed and size but is still multiplied by SpeedBuff.
    const float step = speed != 0 ? SpeedBuff * speed : RealSpeed();
    const Vec3 p = node()->position();
    // The target lies one unit ahead, which caps a single step at one unit. At 4.5 per second and
    // a 0.02 s frame the unit moves 0.09.
    node()->SetPosition(Vec3::MoveTowards(p, p + Direction, step * scene().time().deltaTime()));
    // Keeping 0.6 of the old facing spreads a turn over several frames; during a swing the facing
    // is left alone.
    if (!isAttack && FaceToDirection) node()->SetForward(node()->forward() * 0.6f + Direction * 0.4f);
    if (an) {
      if (isHorse) {
        an->speed = 1;
        an->Play("Climb");
      } else {
        an->Play("WalkToAttack");
      }
    }
    return;
  }

  // Riding: the rider sits in the mount's tree and only turns with it; the mount walks.
  _2_UnitController* mount = HorseUnit.Get();
  node()->SetRotation(Quat::Euler(0, mount->node()->eulerAngles().y, 0));
  // The mount multiplies this by its own SpeedBuff. A rider with Speed 2, BodySize 1 and SpeedBuff
  // 1.5 passes 3, and a mount with SpeedBuff 1.5 then walks at 4.5.
  mount->Move(direction, Speed * BodySize * SpeedBuff, false);
}

void _2_UnitController::StopMove() {
  // While canAction is off, the call changes nothing, not even isMove.
  if (!canAction) return;
  if (isMove) {
    SetTimerState(Key("Attack"), false);
    isMove = false;
  }
  // During a swing the walking flag is cleared above, but velocity, canMove and animation are left
  // as they are.
  if (isAttack) return;
  if (rigibody) rigibody->SetVelocity(Vec3::Zero());
  canMove = true;
  Animator* an = _An();
  if (!steper.FindSteper("Roll")) {
    GetTimer(Key("Attack"), AttackCooldown);
    SetTimerState(Key("Attack"), false);
    if (an) {
      an->SetFloat("WalkToAttack", 1);
      an->SetBool("Defence", true);
    }
  }
  if (isHorse && an) an->Play("Idle_Climb");
  if (!HorseUnit) return;

  // Kept from call to call, as a key this long would go on the heap every time. A nested
  // StopMove (below) writes it too, but only once this call has no more use for it.
  static std::string follow;
  unit_hub::KeyInto(follow, HorseUnit.Get(), "FollowMaster");
  StopIE(follow, ToDoType::KeepTrueToDo);
  // A rider hands the stop down to its mount, whose own call may then start the pulling task for
  // its follower.
  if (!isHorse) {
    HorseUnit->StopMove();
    return;
  }
  if (!Public::Instance) return;
  // A stopped mount keeps pulling its follower to the seat beside it.
  Ref<_2_UnitController> self(this);
  // The task outlives this call, so it holds a Ref and reads the links again on each run: the unit
  // may be gone or may have let go of its follower.
  Public::Instance->keepTrueDoing(
      follow,
      [self]() -> bool {
        _2_UnitController* M = self.Get();
        if (!M || !M->HorseUnit) return false;
        _2_UnitController* F = M->HorseUnit.Get();
        const Vec3 seat = M->GetHugPosition();
        const Vec3 d = (seat - F->node()->position()).Normalized();
        const Vec3 head = F->GetHeadPosition();
        // Pulling goes on only while the head is both more than 0.8 from the seat and more than
        // 1.0 from the mount. A head 0.9 from the seat but 0.7 from the mount ends it.
        if (Vec3::Distance(head, seat) > 0.8f && Vec3::Distance(head, M->node()->position()) > 1.0f) {
          // Bends the old heading by at most 0.8 toward the seat: from (1, 0) toward (0, 1) the
          // input is about (0.43, 0.57), which Move then normalizes.
          F->Move(Vec3::MoveTowards(F->DirectionXY(), Vec3{d.x, d.z, 0}, 0.8f), 0, false);
          return true;
        }
        F->StopMove();
        return false;
      },
      nullptr);
}

void _2_UnitController::StartMove() {
  std::vector<Collider*> colliders;
  node()->GetComponentsInChildren<Collider>(colliders, false);
  for (Collider* c : colliders) c->SetEnabled(true);
}

void _2_UnitController::SetBodySize(float Size) {
  BodySize = Size;
  // A rider sits in its mount's tree and inherits its scale, so its own is set to one; size 2 on
  // both would show the rider at 4.
  if (!HorseUnit) {
    node()->SetLocalScale(Vec3{Size, Size, Size});
  } else {
    HorseUnit->node()->SetLocalScale(Vec3{Size, Size, Size});
    node()->SetLocalScale(Vec3::One());
  }
  SetWeapon();
}

void _2_UnitController::SetPos(Vec3 p) {
  // Moving the mount carries the rider along. The call also refreshes _unitStateType.
  if (unitStateType() == _2_UnitStateType::Ride) {
    HorseUnit->node()->SetPosition(p);
  } else {
    node()->SetPosition(p);
  }
}

// ---------------------------------------------------------------- hooks

void _2_UnitController::OnCreated() {
  if (Weapon) return;
  if (Node* weapon = Public::GetChild(node(), "Weapon")) WeaponInitSize = weapon->localScale();
}

void _2_UnitController::OnDisabled() {
  if (!Public::Instance) return;
  // These tasks run on the hub, not on this node, so disabling the unit would not end them.
  StopIE(Key("FollowMaster"), ToDoType::KeepTrueToDo);
  StopIE(Key("Roll"), ToDoType::None);
  StopIE(Key("Attacking"), ToDoType::KeepTrueToDo);
  steper.RemoveSteper(Key("RunToNextHorse"));
}

void _2_UnitController::OnHitBegin(Collider* other) {
  if (!other || !other->node()->CompareTag("Wall")) return;
  // A wall is listed once however often its contact is reported, so the single erase in OnHitEnd
  // removes it.
  for (const Ref<Collider>& c : TouchWall)
    if (c == other) return;
  TouchWall.push_back(Ref<Collider>(other));
}

void _2_UnitController::OnHitEnd(Collider* other) {
  if (!other || !other->node()->CompareTag("Wall")) return;
  for (size_t i = 0; i < TouchWall.size(); ++i) {
    if (TouchWall[i] == other) {
      TouchWall.erase(TouchWall.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void _2_UnitController::OnOverlapBegin(Collider* other) {
  if (!other) return;
  _2_UnitBase* u = other->node()->GetComponent<_2_UnitBase>();
  if (!u || u == this) return;
  Raise("Touch", u, this);
  // A roll that touches another unit turns into a swing. Removing the marker keeps further
  // overlaps of the same roll from calling Attack again.
  if (steper.FindSteper("Roll")) {
    Attack();
    steper.RemoveSteper("Roll");
  }
}

void _2_UnitController::Reflect(Reflector& r) {
  _2_UnitBase::Reflect(r);
  r.Field("_unitStateType", _unitStateType);
  r.Field("BodySize", BodySize);
  r.Field("Speed", Speed);
  r.Field("SpeedBuff", SpeedBuff);
  r.Field("RewardSpeedBuff", RewardSpeedBuff);
  r.Field("Weapon", Weapon);
  r.Field("WeaponInitSize", WeaponInitSize);
  r.Field("WeaponSize", WeaponSize);
  r.Field("AttackCooldown", AttackCooldown);
  r.Field("RollCooldown", RollCooldown);
  r.Field("RollDistance", RollDistance);
  r.Field("RollTime", RollTime);
  r.Field("skinMaterial", skinMaterial);
  r.Field("erectCurve", erectCurve);
  r.Field("canMove", canMove);
  r.Field("isRealMove", isRealMove);
  r.Field("isMove", isMove);
  r.Field("isAttack", isAttack);
  r.Field("isInvincible", isInvincible);
  r.Field("FaceToDirection", FaceToDirection);
  r.Field("Joints", Joints);
  r.Field("HorseUnit", HorseUnit);
  r.Field("isHorse", isHorse);
  r.Field("steper", steper);
  r.Field("TouchWall", TouchWall);
  r.Field("rigibody", rigibody);
}

}  // namespace morvane
