/*
 * Thin public layer over WorldImpl, which does the Bullet work. RunStage maps the frame stages of
 * a fixed step to its calls: sync the nodes in, step, pull the poses back, then gather and deliver
 * contacts. The queries pass their arguments on and differ in who owns the result list: some
 * return a new one, others fill the caller's. The static Physics functions find the scene's world
 * and forward to the same queries.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/Physics.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/BulletMemory.h"
#include "engine/physics/internal/WorldImpl.h"

namespace morvane {

using physics_internal::FromBt;
using physics_internal::ToBt;

// Asks the collider when called, so it gives the body the collider has now, not the one it had
// when the hit was made. A hit without a collider gives null.
Rigidbody* RaycastHit::rigidbody() const {
  return collider ? collider->attachedRigidbody() : nullptr;
}
Node* RaycastHit::node() const {
  return collider ? collider->node() : nullptr;
}

namespace {
// Before the world's first Bullet object is made, so that everything Bullet frees came from the pool.
physics_internal::WorldImpl* MakeWorld(Scene& scene) {
  physics_internal::UseBulletPool();
  return new physics_internal::WorldImpl(scene);
}
}  // namespace

// impl_ is built in the initializer list, so the pool has to be set up inside MakeWorld; the
// constructor body would run too late.
PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(MakeWorld(scene)) {}
// Defined here because unique_ptr needs the complete WorldImpl to delete it, and the header only
// declares the class.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::RunStage(FrameStage stage, float dt) {
  switch (stage) {
    case FrameStage::PushTransforms:
      // True is passed for the sync that belongs to a fixed step; SyncTransforms passes false for
      // one asked for outside the stages.
      impl_->Sync(true);
      break;
    case FrameStage::PhysicsStep:
      impl_->Step(dt);
      break;
    case FrameStage::PullTransforms:
      impl_->Pull();
      break;
    case FrameStage::ContactEvents:
      // Gathering comes before Drain so that the events of this step are there to be delivered in
      // the same stage.
      impl_->GatherContacts();
      impl_->Drain();
      break;
    // Stages that are not about physics are ignored.
    default:
      break;
  }
}

Vec3 PhysicsWorld::gravity() const {
  return FromBt(impl_->world().getGravity());
}

void PhysicsWorld::SetGravity(Vec3 g) {
  auto& w = impl_->world();
  w.setGravity(ToBt(g));
  // Bodies copy the world's gravity when they are added; hand the new one to those that use it.
  auto& objects = w.getCollisionObjectArray();
  // The array holds every kind of collision object; upcast gives null for those that are not rigid
  // bodies. Bodies flagged to ignore world gravity keep their own.
  for (int i = 0; i < objects.size(); ++i)
    if (auto* body = btRigidBody::upcast(objects[i]);
        body && !(body->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
      // Bullet takes an acceleration here and multiplies it by the body's mass itself.
      body->setGravity(ToBt(g));
      // Bullet does not move sleeping bodies, so without this a resting one would ignore the new
      // gravity until something else woke it.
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
  // Collects all hits and takes the first, which relies on the list being sorted by distance: with
  // hits at 5 and 2, front() is the one at 2. It costs as much as RaycastAll.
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

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask, bool hitTriggers,
                                 std::vector<Collider*>& out) {
  impl_->OverlapSphere(center, radius, layerMask, hitTriggers, out);
}

void PhysicsWorld::BoxCastAll(Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation,
                              float maxDistance, uint32_t layerMask, bool hitTriggers,
                              std::vector<RaycastHit>& out) {
  impl_->BoxCastAll(center, halfExtents, direction, orientation, maxDistance, layerMask, hitTriggers, out);
}

// keep is a plain function pointer, so a lambda that captures cannot be passed; the test has to
// work from the collider alone or from static data.
void PhysicsWorld::BoxCastAll(Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation,
                              float maxDistance, uint32_t layerMask, bool hitTriggers,
                              std::vector<RaycastHit>& out, bool (*keep)(const Collider*)) {
  impl_->BoxCastAll(center, halfExtents, direction, orientation, maxDistance, layerMask, hitTriggers, out,
                    keep);
}

void PhysicsWorld::SyncTransforms() {
  impl_->Sync(false);
}

// ---------------------------------------------------------------- Physics

PhysicsWorld& Physics::World(Scene& scene) {
  // The one lookup behind all the static queries below. Even a query can therefore create the
  // world of a scene that had none.
  return scene.System<PhysicsWorld>();
}

std::vector<RaycastHit> Physics::RaycastAll(Scene& scene, Vec3 origin, Vec3 direction, float maxDistance,
                                            uint32_t layerMask, bool hitTriggers) {
  return World(scene).RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers);
}

bool Physics::Raycast(Scene& scene, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, bool hitTriggers) {
  return World(scene).Raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}

std::vector<Collider*> Physics::OverlapSphere(Scene& scene, Vec3 center, float radius, uint32_t layerMask,
                                              bool hitTriggers) {
  return World(scene).OverlapSphere(center, radius, layerMask, hitTriggers);
}

std::vector<RaycastHit> Physics::BoxCastAll(Scene& scene, Vec3 center, Vec3 halfExtents, Vec3 direction,
                                            Quat orientation, float maxDistance, uint32_t layerMask,
                                            bool hitTriggers) {
  // Uses the overload that returns a list; callers that ask every frame can go through World() and
  // pass a vector they keep.
  return World(scene).BoxCastAll(center, halfExtents, direction, orientation, maxDistance, layerMask,
                                 hitTriggers);
}

}  // namespace morvane
