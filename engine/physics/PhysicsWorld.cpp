#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/Physics.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/WorldImpl.h"

namespace morvane {

using physics_internal::FromBt;
using physics_internal::ToBt;

Rigidbody* RaycastHit::rigidbody() const {
  return collider ? collider->attachedRigidbody() : nullptr;
}
Node* RaycastHit::node() const {
  return collider ? collider->node() : nullptr;
}

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<physics_internal::WorldImpl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) {
  impl_->Sync(true);
  impl_->Step(dt);
  impl_->Pull();
  impl_->GatherContacts();
  impl_->Drain();
}

Vec3 PhysicsWorld::gravity() const {
  return FromBt(impl_->world().getGravity());
}

void PhysicsWorld::SetGravity(Vec3 g) {
  auto& w = impl_->world();
  w.setGravity(ToBt(g));
  // Bodies copy the world's gravity when they are added; hand the new one to those that use it.
  auto& objects = w.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    if (auto* body = btRigidBody::upcast(objects[i]);
        body && !(body->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
      body->setGravity(ToBt(g));
      body->activate(true);
    }
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask, bool hitTriggers) {
  std::vector<RaycastHit> out;
  impl_->RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers, out);
  return out;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, bool hitTriggers) {
  std::vector<RaycastHit> all = RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers);
  if (all.empty()) return false;
  hit = all.front();
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                   bool hitTriggers) {
  std::vector<Collider*> out;
  impl_->OverlapSphere(center, radius, layerMask, hitTriggers, out);
  return out;
}

std::vector<RaycastHit> PhysicsWorld::BoxCastAll(Vec3 center, Vec3 halfExtents, Vec3 direction,
                                                 Quat orientation, float maxDistance, uint32_t layerMask,
                                                 bool hitTriggers) {
  std::vector<RaycastHit> out;
  impl_->BoxCastAll(center, halfExtents, direction, orientation, maxDistance, layerMask, hitTriggers, out);
  return out;
}

void PhysicsWorld::SyncTransforms() {
  impl_->Sync(false);
}

// ---------------------------------------------------------------- Physics

PhysicsWorld* Physics::World() {
  Scene* s = Scene::Current();
  return s ? &s->System<PhysicsWorld>() : nullptr;
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                            uint32_t layerMask, bool hitTriggers) {
  PhysicsWorld* w = World();
  return w ? w->RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers)
           : std::vector<RaycastHit>{};
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      bool hitTriggers) {
  PhysicsWorld* w = World();
  return w && w->Raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                              bool hitTriggers) {
  PhysicsWorld* w = World();
  return w ? w->OverlapSphere(center, radius, layerMask, hitTriggers) : std::vector<Collider*>{};
}

std::vector<RaycastHit> Physics::BoxCastAll(Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation,
                                            float maxDistance, uint32_t layerMask, bool hitTriggers) {
  PhysicsWorld* w = World();
  return w ? w->BoxCastAll(center, halfExtents, direction, orientation, maxDistance, layerMask, hitTriggers)
           : std::vector<RaycastHit>{};
}

}  // namespace morvane
