// Mounting, dismounting, being knocked down and rolling.
#include <memory>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/Public.h"
#include "units/UnitHub.h"
#include "units/_2_UnitController.h"
#include "units/_2_WeaponController.h"

namespace morvane {

using unit_hub::AddTimer;
using unit_hub::GetTimer;
using unit_hub::Raise;
using unit_hub::StopIE;

namespace {
void PlayState(_2_UnitController* u, const char* state) {
  if (Animator* an = u->_An()) an->Play(state);
}
}  // namespace

// Either side can start the pairing: a two-way call here runs BeRidden one-way, and a two-way
// BeRidden calls back one-way, so the two halves do not recurse. A null H, or one whose MasterUnit
// is another unit, is turned away before any state changes.
void _2_UnitController::RideHorse(_2_UnitController* H, bool isOneWay) {
  if (!H) return;
  if (_2_UnitController* holder = H->MasterUnit(); holder && holder != this) return;
  if (!isOneWay) H->BeRidden(this, true);
  canMove = true;
  HorseUnit = H;

  // A unit flagged isHorse gets the link but is not seated: its parent, position, physics and pose
  // stay as they are.
  if (!isHorse) {
    StopMove();
    GetTimer(Key("Attack"), AttackCooldown);
    steper.RemoveSteper(Key("RunToNextHorse"));
    GetTimer(Key("Roll"), RollCooldown);
    StopIE(Key("Roll"), ToDoType::None);
    canAction = true;

    Node* waist = H->JointNode("Waist");
    node()->SetParent(waist, true);
    if (waist) node()->SetPosition(waist->position());

    // The turn comes slightly later, so it holds weak references and gives up if either unit is
    // gone by then. Only the mount's yaw is taken, which keeps the rider upright.
    if (Public::Instance) {
      Ref<_2_UnitController> self(this), horse(H);
      Public::Instance->WaitTimeToDo(0.01f, "", [self, horse] {
        if (!self || !horse) return;
        self->node()->SetRotation(Quat::Euler(0, horse->node()->eulerAngles().y, 0));
      });
    }
    // While the rider hangs from the waist node its body must not answer to forces or gravity;
    // FallHorse makes it dynamic again.
    if (rigibody) {
      rigibody->SetVelocity(Vec3::Zero());
      rigibody->SetKinematic(true);
    }
    PlayState(this, "RideAndAttack");
    SetJointTriggers(true);
  }

  SetBodySize(BodySize);
  Raise("RideHorse", H, this);
}

void _2_UnitController::BeRidden(_2_UnitController* M, bool isOneWay) {
  if (!M) return;
  Keeper = M;
  // The team comes from the master found for M, not from M itself, so a mount joining a longer
  // chain sides with its head.
  _2_UnitBase* top = GetMaster(M);
  isAttack = false;
  canMove = true;
  PlayState(this, "Idle_Climb");
  StartMove();
  Team = top->Team;
  if (!isOneWay) M->RideHorse(this, true);
}

void _2_UnitController::FallHorse() {
  _2_UnitController* H = HorseUnit.Get();
  if (!H) return;

  isInvincible = true;
  canAction = true;
  if (Public::Instance) {
    Ref<_2_UnitController> self(this);
    Public::Instance->WaitTimeToDo(0.5f, "", [self] {
      if (self) self->isInvincible = false;
    });
  }
  GetTimer(Key("Roll"), RollCooldown);
  StopIE(Key("Roll"), ToDoType::None);
  StopIE(unit_hub::Key(H, "FollowMaster"), ToDoType::KeepTrueToDo);
  // Raised while HorseUnit is still set, so handlers can still reach the mount from its rider; the
  // link is cut further down.
  Raise("FallHorse", H, this);
  // Its own ID as team sets the mount apart from its former rider, so a weapon strike no longer
  // passes it over as a team mate.
  H->Team = std::to_string(H->ID());

  if (!isHorse) {
    node()->SetParent(H->node()->parent(), true);
    Node* neck = H->JointNode("Neck");
    // The offset is along world axes and does not turn with the mount. The height is then dropped
    // to 0: a neck at (2, 1.5, 3) puts the rider at (1, 0, 2.8).
    const Vec3 p = (neck ? neck->position() : H->node()->position()) + Vec3{-1.0f, -0.2f, -0.2f};
    node()->SetPosition(Vec3{p.x, 0, p.z});
    node()->SetForward(H->node()->forward());
    if (rigibody) rigibody->SetKinematic(false);
    PlayState(this, "WalkToAttack");
    SetJointTriggers(false);
  }

  StopMove();
  StopIE(unit_hub::Key(H, "Attacking"), ToDoType::KeepTrueToDo);
  H->isAttack = false;
  H->Keeper = nullptr;
  H->StopMove();
  HorseUnit = nullptr;
  SetBodySize(BodySize);
}

// Dismounting has to come before isHorse is set: FallHorse skips unparenting, placing and the
// return to dynamic physics for a unit with that flag. The choice of pose also reads the old
// value.
void _2_UnitController::Fall() {
  if (HorseUnit) FallHorse();
  canAction = true;
  steper.RemoveSteper(Key("RunToNextHorse"));
  StopIE(Key("Roll"), ToDoType::None);
  StopIE(Key("Attacking"), ToDoType::KeepTrueToDo);
  SpeedBuff = 1.5f;
  isAttack = false;
  PlayState(this, isHorse ? "Idle_Climb" : "Fall");
  Raise("Fall", this, this);
  isHorse = true;
  LoseWeapon();
  if (Weapon && Weapon->Keeper) Weapon->Keeper->AttackCooldown += 0.1f;
  GetTimer(Key("Roll"), RollCooldown);
}

void _2_UnitController::Roll(float distance, float time) {
  _canAction(false);
  steper.AddSteper("Roll", 0, false);
  const Vec3 target = node()->position() + Direction.Normalized() * distance;

  if (Public::Instance) {
    // The motion's own state: start point, full duration, time left and the pose at the start.
    struct Motion {
      bool started = false;
      Vec3 start;
      float full = 0, left = 0, p0 = 0;
    };
    // Shared, because the callable may be copied and each copy must advance the same motion.
    auto m = std::make_shared<Motion>();
    Ref<_2_UnitController> self(this);
    Public::Instance->StartIE(Key("Roll"), [self, m, target, time](float dt) -> bool {
      _2_UnitController* u = self.Get();
      if (!u) return false;
      Node* n = u->node();
      Animator* an = u->_An();
      if (!m->started) {
        m->started = true;
        m->start = n->position();
        m->full = time;
        m->left = time;
        m->p0 = an ? an->GetFloat("WalkToAttack") : 0.0f;
      }
      // Each step is placed from the start point, not from the last position, so rounding does not
      // pile up. With time 0.4, after 0.1 s t is 0.25: a quarter of the way, and a starting pose
      // value of 0.8 feeds the curve 0.6. A time of 0 gives t = 1 and lands on the target in one
      // step.
      if (Vec3::Distance(n->position(), target) > 0.1f) {
        m->left -= dt;
        const float t = m->full > 0 ? Clamp01((m->full - m->left) / m->full) : 1.0f;
        if (an && u->erectCurve) an->SetFloat("WalkToAttack", u->erectCurve->Evaluate(m->p0 * (1 - t)));
        n->SetPosition(m->start + (target - m->start) * t);
        // Checked after the move, so a roll that begins against a wall still takes one step before
        // it ends.
        if (u->TouchWall.empty() && !u->isAttack) return true;
      }
      u->canAction = true;
      if (u->isMove) {
        u->StopMove();
      } else {
        AddTimer(u->Key("Attack"), 0);
        u->steper.RemoveSteper("Roll");
      }
      u->StopMove();
      return false;
    });
  }

  AddTimer(Key("Attack"), 0);
  if (Animator* an = _An()) {
    an->Play("WalkToAttack");
    an->SetBool("Defence", false);
  }
}

void _2_UnitController::StopRoll() {
  StopIE(Key("Roll"), ToDoType::None);
  AddTimer(Key("Attack"), 0);
}

}  // namespace morvane
