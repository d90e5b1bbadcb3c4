#include "units/_2_WeaponController.h"

#include "engine/physics/Collider.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "units/UnitHub.h"
#include "units/UnitJoint.h"
#include "units/_2_UnitController.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(_2_WeaponController);

namespace {
// A rider is struck only in a 90-degree wedge ahead of the attacker, scenery in a 240-degree one.
constexpr float kHumanHalfArc = 45.0f;
constexpr float kThingHalfArc = 120.0f;
constexpr float kReachPerRange = 3.0f;
}  // namespace

void _2_WeaponController::Init(_2_UnitController* UnitController, float Size) {
  Keeper = UnitController;
  node()->SetLocalScale(Vec3{Size, Size, Size});
  TouchUnits.clear();
}

bool _2_WeaponController::Listed(const _2_UnitBase* u) const {
  for (const auto& t : TouchUnits)
    if (t.Get() == u) return true;
  return false;
}

void _2_WeaponController::RemoveTouchUnit(_2_UnitBase* Unit) {
  for (size_t i = 0; i < TouchUnits.size(); ++i) {
    if (TouchUnits[i].Get() == Unit) {
      TouchUnits.erase(TouchUnits.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void _2_WeaponController::Attack() {
  _2_UnitController* A = Keeper.Get();
  if (!A) return;
  int32_t count = 0;
  const Vec3 origin = A->node()->position();
  const float reach = kReachPerRange * A->AttackRange();

  // From the last entry to the first. A "Kill" handler may drop entries (the one struck, or its
  // mount further up the list), so the walk goes over a copy and skips what is no longer listed:
  // walking the live list by position would strike a unit twice once an earlier entry is gone.
  const std::vector<Ref<_2_UnitBase>> entries = TouchUnits;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    _2_UnitBase* U = it->Get();
    bool listed = false;
    for (const auto& t : TouchUnits) listed = listed || t == *it;
    if (!listed) continue;
    if (!U) {
      std::erase_if(TouchUnits, [](const Ref<_2_UnitBase>& t) { return !t; });
      continue;
    }
    if (U == A || !U->node()->activeInHierarchy() || U->unitType == _2_UnitType::Air ||
        (U->Keeper && Listed(U->Keeper.Get()))) {
      RemoveTouchUnit(U);
      continue;
    }
    const Vec3 offset = U->node()->position() - origin;
    if (offset.Magnitude() > reach) {
      RemoveTouchUnit(U);
      continue;
    }
    if (U->unitType == _2_UnitType::Thing || U->unitType == _2_UnitType::Human) {
      const float halfArc = U->unitType == _2_UnitType::Thing ? kThingHalfArc : kHumanHalfArc;
      if (Vec3::Angle(offset, A->Direction) > halfArc) {
        RemoveTouchUnit(U);
        continue;
      }
    }
    if (U->Team.empty() || U->Team != A->Team) {
      unit_hub::Raise("Kill", U, A, count);
      ++count;
    }
  }
  unit_hub::Raise("AfterKill", A, A, count);

  for (const auto& e : ExitUnits) RemoveTouchUnit(e.Get());
  ExitUnits.clear();
}

void _2_WeaponController::Collect(_2_UnitBase* u) {
  if (!u || u == Keeper.Get() || Listed(u)) return;
  TouchUnits.push_back(Ref<_2_UnitBase>(u));
}

void _2_WeaponController::Release(_2_UnitBase* u, bool swinging) {
  if (!u || !Listed(u)) return;
  if (swinging) {
    ExitUnits.push_back(Ref<_2_UnitBase>(u));
  } else {
    RemoveTouchUnit(u);
  }
}

namespace {
_2_UnitBase* JointUnit(Node* n) {
  UnitJoint* j = n->GetComponent<UnitJoint>();
  return j ? dynamic_cast<_2_UnitBase*>(j->Unit.Get()) : nullptr;
}
}  // namespace

void _2_WeaponController::OnOverlapBegin(Collider* other) {
  if (!other) return;
  Node* n = other->node();
  Collect(n->GetComponent<_2_UnitBase>());
  if (n->GetComponent<UnitJoint>()) Collect(JointUnit(n));
}

void _2_WeaponController::OnOverlapEnd(Collider* other) {
  if (!other) return;
  Node* n = other->node();
  const bool swinging = Keeper && Keeper->isAttack;
  Release(n->GetComponent<_2_UnitBase>(), swinging);
  Release(JointUnit(n), swinging);
}

void _2_WeaponController::Reflect(Reflector& r) {
  r.Field("Keeper", Keeper);
  r.Field("TouchUnits", TouchUnits);
  r.Field("ExitUnits", ExitUnits);
}

}  // namespace morvane
