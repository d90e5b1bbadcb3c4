// The rider's swing, being hit, death, invincibility and the weapon's size and model.
#include <cmath>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/Public.h"
#include "units/UnitHub.h"
#include "units/_2_UnitController.h"
#include "units/_2_WeaponController.h"

namespace morvane {

using unit_hub::GetTimer;
using unit_hub::Raise;
using unit_hub::StopIE;

namespace {
constexpr float kSwingTime = 0.12f;
// The weapon box keeps this thickness (in units of the weapon's initial scale) whatever its size.
constexpr float kBoxThickness = 0.1f;
}  // namespace

void _2_UnitController::Attack() {
  if (Hp <= 0) return;
  isAttack = true;
  const std::string attacking = Key("Attacking");
  unit_hub::AddTimer(attacking, kSwingTime);
  Raise("Attack", this, this);
  if (Joints.Find("WeaponEffect")) SetTrailTime(0.5f);
  if (HorseUnit) HorseUnit->isAttack = true;
  if (!Public::Instance) return;

  Ref<_2_UnitController> self(this);
  Public::Instance->keepTrueDoing(
      attacking,
      [self, attacking]() -> bool {
        _2_UnitController* u = self.Get();
        if (!u) return false;
        const float left = GetTimer(attacking);
        if (left > 0) {
          Animator* an = u->_An();
          if (an && u->erectCurve) {
            an->SetFloat("WalkToAttack", u->erectCurve->Evaluate(1.0f - Clamp01(left / kSwingTime)));
          }
          return true;
        }
        Raise("AfterAttack", u, u);
        if (u->Weapon) u->Weapon->Attack();
        u->isAttack = false;
        if (u->HorseUnit) u->HorseUnit->isAttack = false;
        if (u->Joints.Find("WeaponEffect")) u->SetTrailTime(0);
        GetTimer(u->Key("Attack"), u->AttackCooldown);
        if (!u->isMove) u->StopMove();
        return false;
      },
      nullptr);
}

void _2_UnitController::BeAttacked(_2_UnitController* SourceUnit, int Damage) {
  (void)Damage;
  if (isInvincible || SourceUnit == this) return;
  Raise("BeAttacked", this, SourceUnit);
}

void _2_UnitController::Dead(_2_UnitController* Source) {
  StopIE(Key("Roll"), ToDoType::None);
  StopIE(Key("Attacking"), ToDoType::KeepTrueToDo);
  steper.RemoveSteper(Key("RunToNextHorse"));
  StopIE(Key("FollowMaster"), ToDoType::KeepTrueToDo);

  if (_2_UnitController* master = MasterUnit()) master->FallHorse();
  if (_2_UnitController* horse = HorseUnit.Get()) {
    StopIE(unit_hub::Key(horse, "FollowMaster"), ToDoType::KeepTrueToDo);
    FallHorse();
    Dissolution(horse);
  }

  _canAction(false);
  Hp = -1;
  node()->SetActive(false);
  Raise("Dead", this, Source);
  GetTimer(Key("Roll"), RollCooldown);
}

void _2_UnitController::Dissolution(_2_UnitController* SourceUnit) {
  if (!SourceUnit) return;
  if (SourceUnit->HorseUnit) Dissolution(SourceUnit->HorseUnit.Get());
  SourceUnit->FallHorse();
}

void _2_UnitController::Invincible(float time) {
  isInvincible = true;
  if (!Public::Instance) return;
  Ref<_2_UnitController> self(this);
  Public::Instance->keepTimeDoing(
      time, Key("Invincible"), [](float) {},
      [self] {
        if (self) self->isInvincible = false;
      });
}

void _2_UnitController::LoseWeapon() {
  if (Weapon) Weapon->node()->SetActive(false);
}

// The weapon's world scale is WeaponInitSize x size whatever the body's size. Dividing by the
// parent's world scale gives the same placement as detaching and re-attaching the node, without
// re-parenting it (which would reorder its siblings and re-run activation hooks).
void _2_UnitController::ApplyWeaponScale(float size) {
  Node* w = Weapon->node();
  const Vec3 world = WeaponInitSize * size;
  Vec3 parentScale = w->parent() ? w->parent()->lossyScale() : Vec3::One();
  auto safe = [](float s) { return s == 0 ? 1.0f : s; };
  w->SetLocalScale(
      Vec3{world.x / safe(parentScale.x), world.y / safe(parentScale.y), world.z / safe(parentScale.z)});
}

void _2_UnitController::SetWeaponBoxThickness() {
  BoxCollider* box = Weapon->node()->GetComponent<BoxCollider>();
  if (!box) return;
  Vec3 s = box->size();
  s.x = WeaponSize == 0 ? kBoxThickness : kBoxThickness / WeaponSize;
  box->SetSize(s);
}

void _2_UnitController::SetWeapon(float Size) {
  Raise("BeforWeaponSizeChange", this, this, Size);
  if (!Weapon) return;
  ApplyWeaponScale(Size);
  WeaponSize = Size;
  Raise("WeaponSizeChange", this, this);
  if (Weapon) SetWeaponBoxThickness();
}

void _2_UnitController::SetWeapon() {
  if (!Weapon) return;
  ApplyWeaponScale(WeaponSize);
  SetWeaponBoxThickness();
}

// Weapon models run along their own +x from the grip at their origin (edge along +z, thin along y).
// The quarter turn about z below lays +x along the weapon node's +y, the blade axis the rider clips
// swing and the axis the trigger box grows along. A model flagged isRight is authored the other way
// round and comes back by the mirror.
void _2_UnitController::SetWeapon(const ObjectData& WeaponData, float Size, bool isRight) {
  if (!Weapon || !Public::Instance) return;
  Node* weaponNode = Weapon->node();
  Node* holder = Public::Instance->Event("SceneObject", "WeaponsPoint");

  // Snapshot: moving an old model away changes the child list.
  std::vector<Node*> children;
  for (const auto& c : weaponNode->children()) children.push_back(c.get());
  for (Node* c : children) {
    if (c->name() == "WeaponEffect") {
      Joints.Add("WeaponEffect", c, {});
    } else if (c->name() != "WeaponTop") {
      c->SetParent(holder, true);
      c->SetPosition((holder ? holder->position() : Vec3::Zero()) + Vec3{0, 0, 0.15f});
      c->SetActive(false);
    }
  }

  Raise("BeforWeaponSizeChange", this, this, Size);
  SetWeapon(1.0f);
  Node* model = Public::Instance->Creat("Weapon", WeaponData.Name, WeaponData.Obejct.Get(),
                                        weaponNode->position(), false, 0, weaponNode, [isRight](Node* n) {
                                          if (!isRight) return;
                                          Vec3 s = n->localScale();
                                          s.x = -std::fabs(s.x);
                                          n->SetLocalScale(s);
                                        });
  if (model) model->SetLocalRotation(Quat::Euler(0, 0, 90));
  SetWeapon(Size);
  Raise("WeaponSizeChange", this, this);
  if (Weapon) SetWeaponBoxThickness();
}

}  // namespace morvane
