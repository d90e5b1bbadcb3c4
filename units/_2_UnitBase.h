// The unit of the shipped game: scenery things are plain _2_UnitBase units, riders derive from it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Reflect.h"
#include "units/UnitBase.h"
#include "units/UnitTypes.h"

namespace morvane {

class Animator;
class Material;

/// A unit with a kind, scores, an animation controller and a keeper link.
class _2_UnitBase : public UnitBase {
  MORVANE_COMPONENT(_2_UnitBase)
 public:
  /// A label the rules test on scenery things ("Grass", "Universe").
  std::string Sign;
  /// Kind of unit.
  _2_UnitType unitType = _2_UnitType::Thing;
  /// Passed through Init and kept when a model is exchanged.
  float Defence = 0;
  /// Score weight of the unit when it is chopped.
  float Score = 0;
  /// The unit's animation controller; read it through _An().
  Ref<Animator> An;
  /// Material of the cut faces when the unit is sliced.
  std::shared_ptr<Material> crossSectionMaterial;
  /// A thing still in its initial placement; an overlap with another unit raises "InitalTouch".
  bool isInital = false;
  /// Set by Init(Hp, isGround) and when the node touches the floor.
  bool isGround = false;
  /// The unit that holds this one (a mount's rider or the mount it follows).
  Ref<_2_UnitBase> Keeper;

  /// The animation controller, fetched from the node first if it is not bound.
  Animator* _An();

  /// Binds the animation controller and stores Hp.
  void Init(int Hp_) override;
  /// The same, and stores isGround.
  void Init(int Hp_, bool isGround_);
  void Move(Vec3 direction, float speed, bool isTrue) override {
    (void)direction;
    (void)speed;
    (void)isTrue;
  }
  void StopMove() override {}
  void Attack() override {}

  /// The top of TargetUnit's keeper chain (TargetUnit itself when it has no keeper).
  static _2_UnitBase* GetMaster(_2_UnitBase* TargetUnit);

  /// Raises "InitCreat" (unit, unit).
  void OnFirstFrame() override;
  /// Touching a node tagged "Floor" sets isGround.
  void OnHitBegin(Collider* other) override;
  /// While isInital, an overlap with another unit raises "InitalTouch".
  void OnOverlapBegin(Collider* other) override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
