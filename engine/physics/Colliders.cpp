/*
 * Connects the collider components to the scene's physics world. Enabling registers a collider
 * there, and disabling or destroying it takes it out again through the world kept in its record.
 * While a record exists, setters that change a value mark it dirty, and the world later reads the
 * current settings through shape(). Without a record the setters just store the value, so a
 * collider can be set up before it is enabled.
 */
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/internal/WorldImpl.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

// ---------------------------------------------------------------- Collider

Collider::Collider(const Collider& o) : Component(o), isTrigger_(o.isTrigger_) {}

// Covers a collider that is still registered when it dies. The world is reached through the
// record, so the destructor does not need the scene.
Collider::~Collider() {
  if (record_) record_->world->UnregisterCollider(this, false);
}

// Shares the dirty path of the shape setters, though the geometry itself stays the same.
void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

// Null in two cases: the collider has no record, or its record has no body because it is static.
Rigidbody* Collider::attachedRigidbody() const {
  return record_ && record_->body ? record_->body->rb : nullptr;
}

void Collider::ShapeChanged() {
  if (record_) record_->world->MarkDirty(record_);
}

void Collider::OnEnabled() {
  scene().System<PhysicsWorld>().impl().RegisterCollider(this);
}

void Collider::OnDisabled() {
  if (record_) record_->world->UnregisterCollider(this, true);
}

void Collider::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("isTrigger", isTrigger_);
}

// ---------------------------------------------------------------- shapes

void BoxCollider::SetCenter(Vec3 c) {
  // The early return in this and the other setters spares a rebuild when the same value is
  // assigned again, for instance every frame.
  if (c == center_) return;
  center_ = c;
  ShapeChanged();
}
void BoxCollider::SetSize(Vec3 s) {
  if (s == size_) return;
  size_ = s;
  ShapeChanged();
}
// Fills just the fields a box uses; radius, height and the others keep the defaults of
// ColliderShape. The other simple shapes work the same way.
ColliderShape BoxCollider::shape() const {
  ColliderShape d;
  d.kind = ColliderShape::kBox;
  d.center = center_;
  d.size = size_;
  return d;
}
void BoxCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("center", center_);
  r.Field("size", size_);
}

void SphereCollider::SetCenter(Vec3 c) {
  if (c == center_) return;
  center_ = c;
  ShapeChanged();
}
void SphereCollider::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  ShapeChanged();
}
ColliderShape SphereCollider::shape() const {
  ColliderShape d;
  d.kind = ColliderShape::kSphere;
  d.center = center_;
  d.radius = radius_;
  return d;
}
void SphereCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("center", center_);
  r.Field("radius", radius_);
}

void CapsuleCollider::SetCenter(Vec3 c) {
  if (c == center_) return;
  center_ = c;
  ShapeChanged();
}
void CapsuleCollider::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
  if (h == height_) return;
  height_ = h;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
  if (axis == direction_) return;
  direction_ = axis;
  ShapeChanged();
}
ColliderShape CapsuleCollider::shape() const {
  ColliderShape d;
  d.kind = ColliderShape::kCapsule;
  d.center = center_;
  d.radius = radius_;
  d.height = height_;
  d.direction = direction_;
  return d;
}
void CapsuleCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("center", center_);
  r.Field("radius", radius_);
  r.Field("height", height_);
  r.Field("direction", direction_);
}

void MeshCollider::SetMesh(MeshRef m) {
  if (m == mesh_) return;
  mesh_ = std::move(m);
  ShapeChanged();
}
void MeshCollider::SetConvex(bool c) {
  if (c == convex_) return;
  convex_ = c;
  ShapeChanged();
}
ColliderShape MeshCollider::shape() const {
  ColliderShape d;
  d.kind = ColliderShape::kMesh;
  // A borrowed pointer: mesh_ keeps the reference, so the description must not be used after the
  // collider has let go of the mesh.
  d.mesh = mesh_.get();
  d.convex = convex_;
  return d;
}
void MeshCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("mesh", mesh_);
  r.Field("convex", convex_);
}

// Only the four concrete types are registered; Collider is abstract, as its shape() is pure
// virtual.
MORVANE_REGISTER_COMPONENT(BoxCollider);
MORVANE_REGISTER_COMPONENT(SphereCollider);
MORVANE_REGISTER_COMPONENT(CapsuleCollider);
MORVANE_REGISTER_COMPONENT(MeshCollider);

}  // namespace morvane
