// A simulated body. Its colliders are those on its node and on descendants that have no nearer
// Rigidbody. Dynamic bodies move under gravity, velocity and contacts and write their pose back to
// the node after each step; kinematic bodies follow their node and push dynamic ones aside.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace morvane {

namespace physics_internal {
struct BodyRecord;
class WorldImpl;
}  // namespace physics_internal

/// Axis locks of a Rigidbody, combined as bits (the values of the engine the scenes come from).
namespace RigidbodyConstraints {
constexpr int32_t None = 0;
constexpr int32_t FreezePositionX = 1 << 1;
constexpr int32_t FreezePositionY = 1 << 2;
constexpr int32_t FreezePositionZ = 1 << 3;
constexpr int32_t FreezeRotationX = 1 << 4;
constexpr int32_t FreezeRotationY = 1 << 5;
constexpr int32_t FreezeRotationZ = 1 << 6;
constexpr int32_t FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
constexpr int32_t FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
constexpr int32_t FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

/// How AddForce applies its vector.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
  MORVANE_COMPONENT(Rigidbody)
 public:
  Rigidbody() = default;
  /// A copy (template instantiation) takes the settings, not the physics state.
  Rigidbody(const Rigidbody& o);
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float m);
  /// World velocity in units per second. Setting it replaces it (frozen axes stay 0).
  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  /// World angular velocity in radians per second.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 w);
  /// A kinematic body is not simulated: it goes where its node goes.
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool k);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool g);
  /// Linear damping: the velocity loses drag × its size per second (roughly).
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  /// RigidbodyConstraints bits.
  int32_t constraints() const { return constraints_; }
  void SetConstraints(int32_t c);

  /// Places the body (and its node) at p at the next step. A kinematic body gets there with the
  /// velocity that carries it, so it pushes what it meets; moving the node instead teleports.
  void MovePosition(Vec3 p);
  /// Turns the body (and its node) to q at the next step.
  void MoveRotation(Quat q);
  /// Adds a force (applied during the next step) or a velocity change (applied now).
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

  void OnEnabled() override;
  void OnDisabled() override;
  void Reflect(Reflector& r) override;

 private:
  friend class physics_internal::WorldImpl;
  Vec3 Masked(Vec3 v, int32_t firstBit) const;

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  int32_t constraints_ = RigidbodyConstraints::None;
  Vec3 velocity_;         // used while there is no simulated body
  Vec3 angularVelocity_;  // likewise
  Vec3 pendingForce_;     // forces added before the body exists
  bool hasMovePosition_ = false;
  bool hasMoveRotation_ = false;
  Vec3 movePosition_;
  Quat moveRotation_;
  physics_internal::BodyRecord* record_ = nullptr;
};

}  // namespace morvane
