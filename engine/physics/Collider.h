// The base of every collider shape. A collider belongs to the nearest Rigidbody on its node or on
// an ancestor; without one it is static. Its shape follows the node's world (lossy) scale.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace morvane {

class Mesh;
class Rigidbody;

namespace physics_internal {
struct ColliderRecord;
class WorldImpl;
}  // namespace physics_internal

/// What a collider is made of, in its node's local space before the node's scale.
struct ColliderShape {
  enum Kind : uint8_t { kBox, kSphere, kCapsule, kMesh };
  Kind kind = kBox;
  Vec3 center;
  Vec3 size{1, 1, 1};   ///< box
  float radius = 0.5f;  ///< sphere, capsule
  float height = 2.0f;  ///< capsule, caps included
  int direction = 1;    ///< capsule axis: 0 x, 1 y, 2 z
  const Mesh* mesh = nullptr;
  bool convex = false;
};

/// Base of BoxCollider, SphereCollider, CapsuleCollider and MeshCollider.
class Collider : public Component {
  MORVANE_ABSTRACT_COMPONENT(Collider)
 public:
  Collider() = default;
  /// A copy (template instantiation) takes the settings, not the physics state.
  Collider(const Collider& o);
  ~Collider() override;

  /// Triggers report overlaps instead of colliding.
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  /// The body this collider belongs to, or null when it is static (or not active).
  Rigidbody* attachedRigidbody() const;
  /// The shape as the physics world builds it.
  virtual ColliderShape shape() const = 0;

  void OnEnabled() override;
  void OnDisabled() override;
  void Reflect(Reflector& r) override;

 protected:
  /// Tells the world that the shape changed; it is rebuilt before the next step or query.
  void ShapeChanged();

 private:
  friend class physics_internal::WorldImpl;
  bool isTrigger_ = false;
  physics_internal::ColliderRecord* record_ = nullptr;
};

}  // namespace morvane
