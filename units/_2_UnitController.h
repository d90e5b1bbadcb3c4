// The rider: the player's unit and every computer-controlled opponent. A rider that is knocked
// down becomes a crawling mount that other riders can ride; mounts a rider captures follow it in
// a chain. Walking charges the swing; standing still with the roll spent makes a rider on foot roll.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/ObjectDatas.h"
#include "framework/ObjectGroup.h"
#include "framework/Steper.h"
#include "units/_2_UnitBase.h"

namespace morvane {

class _2_WeaponController;
class Collider;
class Rigidbody;
class AnimationCurve;

/// A rider or a mount.
class _2_UnitController : public _2_UnitBase {
  MORVANE_COMPONENT(_2_UnitController)
 public:
  using _2_UnitBase::Init;

  /// Last value computed by unitStateType().
  _2_UnitStateType _unitStateType = _2_UnitStateType::None;
  /// Uniform scale of the unit (or of its mount while riding); a factor of its speed.
  float BodySize = 1;
  /// Walking speed per second at body size 1.
  float Speed = 1;
  /// Speed factor: 1.5 after Init and falling, raised for a while after mounting.
  float SpeedBuff = 1;
  /// Speed factor of a rewarded bonus (the player's unit).
  float RewardSpeedBuff = 1;
  /// The unit's weapon.
  Ref<_2_WeaponController> Weapon;
  /// World scale of the weapon node at weapon size 1.
  Vec3 WeaponInitSize;
  /// Current weapon size.
  float WeaponSize = 0;
  /// Seconds of walking that charge a swing.
  float AttackCooldown = 0;
  /// Seconds of walking before the next roll.
  float RollCooldown = 0;
  /// Length of a roll.
  float RollDistance = 2;
  /// Duration of a roll in seconds.
  float RollTime = 0.5f;
  /// The body material (read when units are spawned).
  std::shared_ptr<Material> skinMaterial;
  /// Charge progress (0..1) to the animation float "WalkToAttack".
  std::shared_ptr<AnimationCurve> erectCurve;
  /// Part of the walking condition.
  bool canMove = true;
  /// A forced move is under way; set it through _isRealMove(v).
  bool isRealMove = false;
  /// Walking.
  bool isMove = false;
  /// A swing is under way.
  bool isAttack = false;
  /// Hits do not register.
  bool isInvincible = false;
  /// Turn toward Direction while walking.
  bool FaceToDirection = true;
  /// The named body parts.
  ObjectGroup Joints;
  /// A rider's mount, or a mount's follower.
  Ref<_2_UnitController> HorseUnit;
  /// The unit is a mount (crawls on all fours).
  bool isHorse = false;
  /// The unit's own markers ("Roll", ID + "RunToNextHorse").
  Steper steper;
  /// Walls in solid contact.
  std::vector<Ref<Collider>> TouchWall;
  /// The node's physics body.
  Ref<Rigidbody> rigibody;

  // --- derived state ---
  /// Dead, Climb, Slave, BeRidden, Ride or Normal; also stored in _unitStateType.
  _2_UnitStateType unitStateType();
  float _BodySize() const { return BodySize; }
  /// Speed x BodySize x SpeedBuff x RewardSpeedBuff.
  float RealSpeed() const { return Speed * BodySize * SpeedBuff * RewardSpeedBuff; }
  /// The heading in the plane of move inputs: (Direction.x, Direction.z, 0).
  Vec3 DirectionXY() const { return {Direction.x, Direction.z, 0}; }
  /// WeaponSize x 2.4.
  float AttackRange() const { return WeaponSize * 2.4f; }
  /// Sets canAction; false restarts the roll cooldown.
  void _canAction(bool v);
  bool _isRealMove() const { return isRealMove; }
  /// Sets isRealMove and the joint colliders' trigger flag.
  void _isRealMove(bool v);
  bool _isMove() const { return isMove; }
  /// Keeper as a rider controller, or null.
  _2_UnitController* MasterUnit() const;
  /// The seat a follower walks to: one unit right of "Body", on the ground.
  Vec3 GetHugPosition();
  /// "Head" on the ground.
  Vec3 GetHeadPosition();

  // --- core ---
  /// Resets the unit for a new life; Score_ is not used (Score becomes 0.1).
  void Init(int Hp_, bool isHorse_, Vec3 Direction_, float Defence_, float Score_);
  /// Per-frame upkeep.
  void Life();
  /// One frame of walking; direction is a stick input (x, y) for world (x, 0, y); speed 0 picks
  /// RealSpeed; isTrue forces the move.
  void Move(Vec3 direction, float speed, bool isTrue) override;
  void StopMove() override;
  /// Enables every collider on the node and its active descendants.
  void StartMove();
  void SetBodySize(float Size);
  void SetBodySize() { SetBodySize(BodySize); }
  /// Moves the unit, or its mount while riding.
  void SetPos(Vec3 p);
  /// Rebinds the physics body, weapon, animation controller and joints.
  void ResetAllBodyData();

  // --- attack and weapons ---
  /// Starts a swing; the strike comes 0.12 s later.
  void Attack() override;
  /// Raises "BeAttacked" unless invincible or hit by itself.
  void BeAttacked(_2_UnitController* SourceUnit, int Damage);
  /// Kills the unit.
  void Dead(_2_UnitController* Source);
  /// Takes a mount chain apart from its tail.
  static void Dissolution(_2_UnitController* SourceUnit);
  /// Hits do not register for time seconds.
  void Invincible(float time);
  /// Deactivates the weapon node.
  void LoseWeapon();
  /// Sets the weapon size, with events.
  void SetWeapon(float Size);
  /// Reapplies WeaponSize to the weapon node and its box, without events.
  void SetWeapon();
  /// Exchanges the weapon model and sets the size.
  void SetWeapon(const ObjectData& WeaponData, float Size, bool isRight);

  // --- riding, rolling, falling ---
  /// Mounts H (a rider) or takes it as a follower (a mount).
  void RideHorse(_2_UnitController* H, bool isOneWay);
  /// Records M as this mount's holder.
  void BeRidden(_2_UnitController* M, bool isOneWay);
  /// Gets off the mount, or lets go of the follower.
  void FallHorse();
  /// Knocked down: becomes a mount.
  void Fall();
  /// A dash of distance over time seconds along Direction.
  void Roll(float distance, float time);
  /// Stops the rolling motion and completes the charge.
  void StopRoll();

  // --- hooks ---
  void OnCreated() override;
  void OnDisabled() override;
  void OnHitBegin(Collider* other) override;
  void OnHitEnd(Collider* other) override;
  void OnOverlapBegin(Collider* other) override;
  void Reflect(Reflector& r) override;

  /// Key of a per-unit timer, task or marker: decimal ID followed by word.
  std::string Key(const char* word) const;

 private:
  void SetJointTriggers(bool trigger);
  void ApplyWeaponScale(float size);
  void SetWeaponBoxThickness();
  void SetTrailTime(float time);
  Node* JointNode(const std::string& name);
};

}  // namespace morvane
