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

/// Queries on a scene's physics world (made on first use).
class Physics {
 public:
  // Returns a new list on each call, nearest hit first and one hit per collider. The default mask
  // is the query mask of Layers, not every layer.
  static std::vector<RaycastHit> RaycastAll(Scene& scene, Vec3 origin, Vec3 direction,
                                            float maxDistance = PhysicsWorld::kInfinity,
                                            uint32_t layerMask = Layers::kDefaultQueryMask,
                                            bool hitTriggers = true);
  // Returns true and fills `hit` with the nearest hit; on a miss it returns false and leaves `hit`
  // as it was, so check the result before reading it.
  static bool Raycast(Scene& scene, Vec3 origin, Vec3 direction, RaycastHit& hit,
                      float maxDistance = PhysicsWorld::kInfinity,
                      uint32_t layerMask = Layers::kDefaultQueryMask, bool hitTriggers = true);
  // Unlike the other queries here, the default mask takes every layer.
  static std::vector<Collider*> OverlapSphere(Scene& scene, Vec3 center, float radius,
                                              uint32_t layerMask = PhysicsWorld::kAllLayers,
                                              bool hitTriggers = true);
  // Colliders the box already overlaps at the start lead the list with distance 0 and a zero
  // point, so do not use the point of such a hit as a position.
  static std::vector<RaycastHit> BoxCastAll(Scene& scene, Vec3 center, Vec3 halfExtents, Vec3 direction,
                                            Quat orientation = Quat::Identity(),
                                            float maxDistance = PhysicsWorld::kInfinity,
                                            uint32_t layerMask = Layers::kDefaultQueryMask,
                                            bool hitTriggers = true);
  /// The scene's world (made on first use).
  static PhysicsWorld& World(Scene& scene);
};

}  // namespace morvane
