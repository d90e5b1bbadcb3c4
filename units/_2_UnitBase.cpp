/*
 * Gives scenery and riders their common base: hit points, an Animator bound on demand, ground
 * contact and the keeper chain. Init binds and stores, while the contact hooks turn collisions
 * into a flag or an event. Events go through unit_hub, with this unit as the target.
 */
#include "units/_2_UnitBase.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "framework/Public.h"
#include "units/UnitHub.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(_2_UnitBase);

Animator* _2_UnitBase::_An() {
  if (!An) An = node()->GetComponent<Animator>();
  return An.Get();
}

void _2_UnitBase::Init(int Hp_) {
  An = node()->GetComponent<Animator>();
  Hp = Hp_;
}

void _2_UnitBase::Init(int Hp_, bool isGround_) {
  Init(Hp_);
  isGround = isGround_;
}

_2_UnitBase* _2_UnitBase::GetMaster(_2_UnitBase* TargetUnit) {
  // Climbs until a unit has no Keeper: for a mount held by another mount that a rider holds, the
  // result is the rider. Null gives null. The links must not form a ring, or the loop would not
  // end.
  _2_UnitBase* u = TargetUnit;
  while (u && u->Keeper) u = u->Keeper.Get();
  return u;
}

void _2_UnitBase::OnFirstFrame() {
  if (Public::Instance) unit_hub::Raise("InitCreat", this, this);
}

void _2_UnitBase::OnHitBegin(Collider* other) {
  if (other && other->node()->CompareTag("Floor")) isGround = true;
}

void _2_UnitBase::OnOverlapBegin(Collider* other) {
  if (!other || !isInital) return;
  if (UnitBase* u = other->node()->GetComponent<UnitBase>()) unit_hub::Raise("InitalTouch", this, u);
}

void _2_UnitBase::Reflect(Reflector& r) {
  UnitBase::Reflect(r);
  r.Field("Sign", Sign);
  r.Field("unitType", unitType);
  r.Field("Defence", Defence);
  r.Field("Score", Score);
  r.Field("An", An);
  r.Field("crossSectionMaterial", crossSectionMaterial);
  r.Field("isInital", isInital);
  r.Field("isGround", isGround);
  r.Field("Keeper", Keeper);
}

}  // namespace morvane
