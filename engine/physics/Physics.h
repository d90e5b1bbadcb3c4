// Physics of the engine, in one include: colliders, bodies, the world and scene-wide queries.
#pragma once

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace morvane {

/// Queries on the current scene's physics world (empty results without a current scene).
class Physics {
 public:
  static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction,
                                            float maxDistance = PhysicsWorld::kInfinity,
                                            uint32_t layerMask = Layers::kDefaultQueryMask,
                                            bool hitTriggers = true);
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
                      float maxDistance = PhysicsWorld::kInfinity,
                      uint32_t layerMask = Layers::kDefaultQueryMask, bool hitTriggers = true);
  static std::vector<Collider*> OverlapSphere(Vec3 center, float radius,
                                              uint32_t layerMask = PhysicsWorld::kAllLayers,
                                              bool hitTriggers = true);
  static std::vector<RaycastHit> BoxCastAll(Vec3 center, Vec3 halfExtents, Vec3 direction,
                                            Quat orientation = Quat::Identity(),
                                            float maxDistance = PhysicsWorld::kInfinity,
                                            uint32_t layerMask = Layers::kDefaultQueryMask,
                                            bool hitTriggers = true);
  /// The current scene's world (created on first use), or null without a current scene.
  static PhysicsWorld* World();
};

}  // namespace morvane
