/*
 * Keeps a body's settings and motion in step with its Bullet body. While a simulated body exists,
 * velocities are read from it and written to it at once; otherwise the members stand in. Changes
 * of mass, damping, gravity use and constraints only flag the record for the world to apply later,
 * and a kinematic switch flags a rebuild.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/WorldImpl.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

using physics_internal::FromBt;
using physics_internal::ToBt;

namespace {
// The simulated Bullet body behind a component, when it exists and moves by itself.
btRigidBody* Simulated(physics_internal::BodyRecord* r) {
  // Tests how the Bullet body was built, not isKinematic_, because the two differ between
  // SetKinematic and the rebuild.
  return r && r->body && r->inWorld && !r->builtKinematic ? r->body.get() : nullptr;
}
}  // namespace

// Velocities go through the getters, so a copy of a moving body starts with its live velocity. The
// record, pending force and move targets start at their defaults.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      useGravity_(o.useGravity_),
      isKinematic_(o.isKinematic_),
      constraints_(o.constraints_),
      velocity_(o.velocity()),
      angularVelocity_(o.angularVelocity()) {}

Rigidbody::~Rigidbody() {
  if (record_) record_->world->UnregisterBody(this);
}

// firstBit is 1 for position locks and 4 for rotation locks. With FreezePositionY (1 << 2) and
// firstBit 1, i = 1 matches and y becomes 0.
Vec3 Rigidbody::Masked(Vec3 v, int32_t firstBit) const {
  for (int i = 0; i < 3; ++i)
    if (constraints_ & (1 << (firstBit + i))) v[i] = 0;
  return v;
}

void Rigidbody::SetMass(float m) {
  mass_ = m;
  if (record_) record_->propsDirty = true;
}

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = Simulated(record_)) return FromBt(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  velocity_ = Masked(v, 1);
  if (btRigidBody* b = Simulated(record_)) {
    b->setLinearVelocity(ToBt(velocity_));
    // A zero velocity does not wake the body, so stopping one that sleeps leaves it asleep.
    if (velocity_.SqrMagnitude() > 0) b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = Simulated(record_)) return FromBt(b->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  angularVelocity_ = Masked(w, 4);
  if (btRigidBody* b = Simulated(record_)) {
    b->setAngularVelocity(ToBt(angularVelocity_));
    if (angularVelocity_.SqrMagnitude() > 0) b->activate(true);
  }
}

void Rigidbody::SetKinematic(bool k) {
  if (k == isKinematic_) return;
  // Saves the live velocities first: the members may be older, and they are what the getters
  // return once the body is kinematic.
  if (btRigidBody* b = Simulated(record_)) {
    velocity_ = FromBt(b->getLinearVelocity());
    angularVelocity_ = FromBt(b->getAngularVelocity());
  }
  isKinematic_ = k;
  if (record_) record_->structureDirty = true;  // another broadphase group: the body is re-added
}

void Rigidbody::SetUseGravity(bool g) {
  useGravity_ = g;
  if (record_) record_->propsDirty = true;
}

void Rigidbody::SetDrag(float d) {
  drag_ = d;
  if (record_) record_->propsDirty = true;
}

void Rigidbody::SetAngularDrag(float d) {
  angularDrag_ = d;
  if (record_) record_->propsDirty = true;
}

void Rigidbody::SetConstraints(int32_t c) {
  constraints_ = c;
  velocity_ = Masked(velocity_, 1);
  angularVelocity_ = Masked(angularVelocity_, 4);
  if (record_) record_->propsDirty = true;
}

// Only stores the target; a later call before the step replaces it. The flag is needed because any
// position, zero included, is a valid target.
void Rigidbody::MovePosition(Vec3 p) {
  movePosition_ = p;
  hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(Quat q) {
  moveRotation_ = q;
  hasMoveRotation_ = true;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (isKinematic_) return;
  // The floor keeps the impulse division finite for a zero mass. With mass 2, an impulse of 4 adds
  // 2 to the velocity, and an acceleration of 3 becomes a force of 6.
  float m = mass_ > 1e-4f ? mass_ : 1e-4f;
  switch (mode) {
    case ForceMode::Force:
      break;
    case ForceMode::Acceleration:
      force = force * m;
      break;
    case ForceMode::Impulse:
      SetVelocity(velocity() + force / m);
      return;
    case ForceMode::VelocityChange:
      SetVelocity(velocity() + force);
      return;
  }
  if (btRigidBody* b = Simulated(record_)) {
    b->applyCentralForce(ToBt(Masked(force, 1)));
    b->activate(true);
  } else {
    // Without a simulated body the forces add up here instead of being lost.
    pendingForce_ += Masked(force, 1);
  }
}

void Rigidbody::OnEnabled() {
  scene().System<PhysicsWorld>().impl().RegisterBody(this);
}

void Rigidbody::OnDisabled() {
  if (record_) record_->world->UnregisterBody(this);
}

// Velocities are left out: they are running state, not settings.
void Rigidbody::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("mass", mass_);
  r.Field("drag", drag_);
  r.Field("angularDrag", angularDrag_);
  r.Field("useGravity", useGravity_);
  r.Field("isKinematic", isKinematic_);
  r.Field("constraints", constraints_);
}

MORVANE_REGISTER_COMPONENT(Rigidbody);

}  // namespace morvane
