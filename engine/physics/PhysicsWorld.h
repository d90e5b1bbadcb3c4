// The scene's physics: a Bullet world stepped at the fixed rate, with contact events and queries.
//
// Each fixed step: the nodes that changed since the last step are pushed (kinematic bodies, moved
// static colliders and triggers, teleported dynamic bodies, new scales and shapes), the world steps
// once by the fixed time, dynamic bodies write their pose back to their nodes, then the contact and
// overlap events of the step go out: ends first, then begins, each in the order the colliders were
// enabled.
//
// Events. Two solid colliders give OnHitBegin/OnHitEnd; a pair with a trigger gives
// OnOverlapBegin/OnOverlapEnd. Solid pairs need a dynamic body on one side (static and kinematic
// solids ignore each other); triggers overlap everything, static colliders included. Colliders of
// one body never meet each other. Each event reaches every component on the collider's node and on
// its body's node (once when that is the same node), enabled or not, with the other collider as
// argument. Disabling, deactivating or destroying a collider, or moving it to another body, ends
// its contacts at once (right after the event being delivered, when that happens in a handler);
// components being destroyed hear nothing more.
//
// Queries see every enabled collider on an active node where its node is now, triggers included
// by default (as in the engine the game's scenes come from).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/FrameStages.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace morvane {

class Collider;
class Rigidbody;

namespace physics_internal {
class WorldImpl;
}

/// One hit of a ray or a sweep. The pointers are valid for the current call only.
struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  /// The collider's body, or null for a static collider.
  Rigidbody* rigidbody() const;
  /// The collider's node.
  Node* node() const;
};

class PhysicsWorld : public SceneSystem {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  /// Every layer, the default of OverlapSphere.
  static constexpr uint32_t kAllLayers = ~0u;

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  /// Its four fixed-step stages: PushTransforms, PhysicsStep (by dt), PullTransforms, ContactEvents.
  void RunStage(FrameStage stage, float dt) override;

  Vec3 gravity() const;
  void SetGravity(Vec3 g);

  /// Every collider the ray meets within maxDistance, nearest first (one hit per collider).
  std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                     uint32_t layerMask = Layers::kDefaultQueryMask, bool hitTriggers = true);
  /// The nearest hit of the ray, if any.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
               uint32_t layerMask = Layers::kDefaultQueryMask, bool hitTriggers = true);
  /// Every collider touching or inside the sphere, in a fixed order.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                       bool hitTriggers = true);
  /// Every collider a box meets when swept from center along direction, nearest first. Colliders
  /// the box overlaps at the start come first with distance 0, point zero and normal -direction.
  std::vector<RaycastHit> BoxCastAll(Vec3 center, Vec3 halfExtents, Vec3 direction,
                                     Quat orientation = Quat::Identity(), float maxDistance = kInfinity,
                                     uint32_t layerMask = Layers::kDefaultQueryMask, bool hitTriggers = true);
  /// OverlapSphere and BoxCastAll into a list the caller keeps (cleared first), so that a query
  /// asked every frame allocates nothing once the list has grown.
  void OverlapSphere(Vec3 center, float radius, uint32_t layerMask, bool hitTriggers,
                     std::vector<Collider*>& out);
  void BoxCastAll(Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation, float maxDistance,
                  uint32_t layerMask, bool hitTriggers, std::vector<RaycastHit>& out);
  /// The hits of the list above on the colliders keep takes; the others are not swept at all.
  void BoxCastAll(Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation, float maxDistance,
                  uint32_t layerMask, bool hitTriggers, std::vector<RaycastHit>& out,
                  bool (*keep)(const Collider*));
  /// Pushes node and collider changes to the world now (steps and queries do it themselves).
  void SyncTransforms();

  physics_internal::WorldImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<physics_internal::WorldImpl> impl_;
};

}  // namespace morvane
