/*
 * Keeps a Bullet world in line with the scene's nodes. Registering, moving or editing things
 * leaves marks on records, and Sync acts on them in a fixed order: lists are compacted, body poses
 * read, collider owners checked, shapes rebuilt, and bodies rebuilt or moved last. Step then runs
 * Bullet, and Pull writes the moved bodies back to their nodes. A body's solid colliders become
 * children of one compound; triggers and colliders without a body are objects of their own. Each
 * Bullet object carries a tag and a record pointer that lead back from filters and hits.
 */
#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"

namespace morvane::physics_internal {

namespace {

// Bullet treats a mass of 0 as static, so a dynamic body must stay above it.
constexpr float kMinMass = 1e-4f;

// Static and kinematic objects do not look for each other, as neither would give way. Both sides
// must accept a pair, so the other groups can ask for everything.
int MaskOf(int group) {
  switch (group) {
    case kGroupStatic:
    case kGroupKinematic:
      return kGroupDynamic | kGroupTrigger;
    default:
      return kGroupAll;
  }
}

// Bullet damps by (1 - d)^dt; the engine the scenes come from by 1 / (1 + drag * dt) per step.
float BulletDamping(float drag) {
  if (drag <= 0) return 0;
  const float dt = Time::kFixedDeltaTime;
  float perStep = 1.0f / (1.0f + drag * dt);
  // Solves (1 - d)^dt = perStep for d. With drag 1 and a dt of 0.02, perStep is 0.980, its 50th
  // power is 0.372, and d comes out at 0.628.
  return Clamp01(1.0f - std::pow(perStep, 1.0f / dt));
}

// Bullet multiplies forces and impulses by this factor per axis, so a 0 freezes that axis.
btVector3 LinearFactor(int32_t c) {
  using namespace RigidbodyConstraints;
  return btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1);
}
btVector3 AngularFactor(int32_t c) {
  using namespace RigidbodyConstraints;
  return btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1);
}

}  // namespace

bool SameBodyFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  // A filter callback replaces Bullet's own group and mask test, so that test has to be repeated
  // here.
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  BodyRecord* ba = WorldImpl::OwnerOf(static_cast<const btCollisionObject*>(a->m_clientObject));
  BodyRecord* bb = WorldImpl::OwnerOf(static_cast<const btCollisionObject*>(b->m_clientObject));
  // Keeps a trigger from pairing with the body it belongs to. Two colliders without a body both
  // have a null owner and must still be allowed to meet, hence the check of ba.
  return !(ba && ba == bb);
}

// Fills at_ with the places of the proxy's pairs in the pair array, in ascending order. They hold
// only until a pair is added or removed.
void PairCache::Places(btBroadphaseProxy* proxy) {
  btBroadphasePairArray& pairs = getOverlappingPairArray();
  at_.clear();
  bool lost = false;
  partners_.ForEach(ListOf(proxy), [&](btBroadphaseProxy* other) {
    const btBroadphasePair* p = findPair(proxy, other);
    if (p)
      at_.push_back(static_cast<int>(p - &pairs[0]));
    else
      lost = true;
  });
  if (lost) {  // every pair comes and goes through this cache; should one not have, walk them all
    at_.clear();
    for (int i = 0; i < pairs.size(); ++i)
      if (pairs[i].m_pProxy0 == proxy || pairs[i].m_pProxy1 == proxy) at_.push_back(i);
    return;
  }
  // Partner lists lose their order when entries are removed, while the walks that use at_ count on
  // lowest first.
  std::sort(at_.begin(), at_.end());
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  // The object's pairs, lowest place first, as Bullet's walk over every pair meets them.
  Places(proxy);
  btBroadphasePairArray& pairs = getOverlappingPairArray();
  for (int i : at_) cleanOverlappingPair(pairs[i], dispatcher);
  // Notes whose places at_ holds and at which change count, so that removing the same object right
  // after cleaning need not look them up again. Any add or remove in between raises changes_ and
  // voids the note.
  cleaned_ = proxy;
  cleanedAt_ = changes_;
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  if (proxy != cleaned_ || cleanedAt_ != changes_) Places(proxy);
  // The walk below uses the places up, so they must not be taken for valid again.
  cleaned_ = nullptr;
  // Bullet's walk stops at each of the object's pairs, lowest place first, and looks at the same
  // place again after removing it, as the last pair has moved there. at_ holds the places still
  // to visit, in order; only the last one can be the pair that moves.
  btBroadphasePairArray& pairs = getOverlappingPairArray();
  size_t first = 0;
  // With pairs 0 to 6 and at_ = {1, 4, 6}, removing 1 moves 6 into its place: 6 is dropped from
  // at_ and 1 is visited again. Now 5 is last and not ours, so the walk goes on to 4, which is
  // last by then.
  while (first < at_.size()) {
    const int i = at_[first];
    const int last = pairs.size() - 1;
    const btBroadphasePair& p = pairs[i];
    removeOverlappingPair(p.m_pProxy0, p.m_pProxy1, dispatcher);
    if (i != last && at_.back() == last && at_.size() - first > 1) {
      at_.pop_back();  // the moved pair is one of ours, now at i: visited next
    } else {
      ++first;
    }
  }
  // The object is on its way out: its list goes with it.
  partners_.Clear(ListOf(proxy));
}

// Lists are found by the proxy's unique id, and the table at least doubles when it grows. Growing
// moves the entries, so a returned reference is good only until the next call.
int32_t& PairCache::ListOf(btBroadphaseProxy* p) {
  const auto id = static_cast<size_t>(p->m_uniqueId);
  if (id >= lists_.size()) lists_.resize(std::max(id + 1, lists_.size() * 2), -1);
  return lists_[id];
}

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
  ++changes_;
  const int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
  // The base class returns the existing pair for a duplicate and null for a pair the filter
  // refuses. Only a changed count proves that a pair was added, and partners_ must match the array
  // exactly.
  if (getNumOverlappingPairs() != before) {
    // Stored in both directions, so either proxy can find its pairs without a walk over all of
    // them.
    partners_.Add(ListOf(proxy0), proxy1);
    partners_.Add(ListOf(proxy1), proxy0);
  }
  return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                       btDispatcher* dispatcher) {
  ++changes_;
  const int before = getNumOverlappingPairs();
  void* info = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
  // Removing a pair that is not there leaves the count alone, and then the lists must stay as they
  // are too.
  if (getNumOverlappingPairs() != before) {
    partners_.Remove(ListOf(proxy0), proxy1);
    partners_.Remove(ListOf(proxy1), proxy0);
  }
  return info;
}

namespace {
// Pairs with a trigger go to the world's own handling instead of Bullet's contact generation. The
// cast holds because the Dispatcher constructor installs this callback on itself.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (WorldImpl::TriggerOf(o0) || WorldImpl::TriggerOf(o1))
    static_cast<Dispatcher&>(dispatcher).world->TriggerPair(pair, dispatcher);
  else
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}
}  // namespace

Dispatcher::Dispatcher(btCollisionConfiguration* config, WorldImpl* w)
    : btCollisionDispatcher(config), world(w) {
  setNearCallback(&NearCallback);
}

WorldImpl::WorldImpl(Scene& scene)
    : scene_(scene), dispatcher_(&config_, this), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
  world_.setGravity(btVector3(0, -9.81f, 0));
  // Only what moved gets new bounds; we refresh static and moved objects ourselves.
  world_.setForceUpdateAllAabbs(false);
  // The filter is asked when a pair is about to be added, not again for pairs that exist. A
  // collider that changes owner is therefore taken out of the world and added anew.
  world_.getPairCache()->setOverlapFilterCallback(&filter_);
}

WorldImpl::~WorldImpl() {
  // Components outlive nothing here: the scene destroys its nodes before its systems. Whatever is
  // still registered (a world torn down on its own) is unhooked without events.
  for (BodyRecord* b : bodies_)
    if (b && b->inWorld) world_.removeRigidBody(b->body.get());
  // Bodies have left the world by now, so the shapes their compounds point at can go along with
  // the collider records.
  for (ColliderRecord* r : colliders_) {
    if (!r) continue;
    if (r->object) world_.removeCollisionObject(r->object.get());
    // With record_ null, a later unregister call from the component returns at once instead of
    // using a deleted record.
    r->collider->record_ = nullptr;
    delete r;
  }
  for (BodyRecord* b : bodies_) {
    if (!b) continue;
    b->rb->record_ = nullptr;
    delete b;
  }
}

// ---------------------------------------------------------------- ownership

BodyRecord* WorldImpl::FindOwner(ColliderRecord* r) {
  // Walks up from the collider's own node to the nearest one with a registered body. The parents
  // passed on the way go into chain for ChainValid: a collider two nodes below its body records
  // two, one on the body's node none.
  const Node* n = r->collider->node();
  r->chainLength = 0;
  r->chainOverflow = false;
  for (const Node* x = n; x;) {
    auto it = bodyByNode_.find(x);
    if (it != bodyByNode_.end()) return it->second;
    const Node* p = x->parent();
    if (r->chainLength < r->chain.size())
      r->chain[r->chainLength++] = p;
    else
      r->chainOverflow = true;
    x = p;
  }
  return nullptr;
}

// Repeats the recorded walk without any map lookups and fails once a parent differs. A chain too
// long to record counts as changed, so its owner is looked up again. Bodies added or removed along
// the way are handled by RegisterBody and UnregisterBody, not here.
bool WorldImpl::ChainValid(const ColliderRecord* r) const {
  if (r->chainOverflow) return false;
  const Node* x = r->collider->node();
  for (uint8_t i = 0; i < r->chainLength; ++i) {
    const Node* p = x->parent();
    if (p != r->chain[i]) return false;
    x = p;
  }
  return true;
}

void WorldImpl::SetOwner(ColliderRecord* r, BodyRecord* owner) {
  // Returning early for the same owner makes it cheap to resolve whole subtrees again.
  if (owner == r->body) return;
  // Contacts are heard by the collider's body too: a new owner starts them afresh.
  if (!scene_.tearingDown()) EndPairsOf(r);
  // Must run while r->body is still the old owner, because it empties the slot in that body's
  // children and marks it for rebuilding.
  DetachFromWorld(r);
  if (r->body) {
    auto& m = r->body->members;
    m.erase(std::find(m.begin(), m.end(), r));
  }
  r->body = owner;
  if (owner) owner->members.push_back(r);
  MarkDirty(r);
}

void WorldImpl::MarkDirty(ColliderRecord* r) {
  // dirty asks for a rebuild and listedDirty says the record is in dirty_. They are separate so
  // that a mark set during a rebuild does not list the record twice.
  r->dirty = true;
  if (r->listedDirty) return;
  r->listedDirty = true;
  dirty_.push_back(r);
}

void WorldImpl::Reresolve(ColliderRecord* r) {
  SetOwner(r, FindOwner(r));
}

// ---------------------------------------------------------------- registration

void WorldImpl::RegisterCollider(Collider* c) {
  if (c->record_) return;
  auto* r = new ColliderRecord;
  r->world = this;
  r->collider = c;
  r->serial = nextSerial_++;
  // index is the place in both colliders_ and watch_, which grow together and must stay parallel.
  r->index = colliders_.size();
  colliders_.push_back(r);
  watch_.push_back({c->node(), 0});
  c->record_ = r;
  if (dynamic_cast<MeshCollider*>(c)) meshColliders_.push_back(r);
  BodyRecord* owner = FindOwner(r);
  // Set directly and not through SetOwner: a new record has no pairs to end and nothing in the
  // world to detach.
  r->body = owner;
  if (owner) owner->members.push_back(r);
  MarkDirty(r);
}

void WorldImpl::UnregisterCollider(Collider* c, bool deliverEnds) {
  ColliderRecord* r = c->record_;
  if (!r) return;
  // During teardown the pairs are dropped without events, whatever the caller asked for.
  deliverEnds = deliverEnds && !scene_.tearingDown();
  if (deliverEnds) {
    EndPairsOf(r);
  } else {
    ForgetPairsOf(r);
  }
  DetachFromWorld(r);
  if (r->body) {
    auto& m = r->body->members;
    m.erase(std::find(m.begin(), m.end(), r));
  }
  // The slot is emptied rather than erased, so the indices of all other records hold until
  // Compact.
  colliders_[r->index] = nullptr;
  needsCompact_ = true;
  // Has to come after DetachFromWorld, which puts the record on the dirty list itself; a pointer
  // left there would dangle at the next sync.
  if (r->listedDirty) dirty_.erase(std::find(dirty_.begin(), dirty_.end(), r));
  if (auto it = std::find(meshColliders_.begin(), meshColliders_.end(), r); it != meshColliders_.end())
    meshColliders_.erase(it);
  c->record_ = nullptr;
  delete r;
  if (deliverEnds) Drain();
}

void WorldImpl::RegisterBody(Rigidbody* rb) {
  // A second call does nothing. A second Rigidbody on the same node keeps a null record_, so
  // unregistering it later does nothing either.
  if (rb->record_) return;
  Node* n = rb->node();
  if (bodyByNode_.count(n)) {
    Log::Warning(
        Log::Format("%s has two Rigidbody components; the second one takes no part", n->Path().c_str()));
    return;
  }
  auto* b = new BodyRecord;
  b->world = this;
  b->rb = rb;
  b->serial = nextSerial_++;
  b->index = bodies_.size();
  bodies_.push_back(b);
  bodyByNode_[n] = b;
  rb->record_ = b;
  // Colliders below that have no nearer body belong to this one from now on.
  n->VisitPreOrder([this](Node* x) {
    for (auto& comp : x->components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->record_) Reresolve(c->record_);
  });
  Drain();
}

void WorldImpl::UnregisterBody(Rigidbody* rb) {
  BodyRecord* b = rb->record_;
  if (!b) return;
  // Saves the running velocities in the component, from where RebuildBody takes them if the body
  // is registered again.
  if (b->body && !b->builtKinematic) {
    rb->velocity_ = FromBt(b->body->getLinearVelocity());
    rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
  }
  const bool tearingDown = scene_.tearingDown();
  if (!tearingDown)
    for (ColliderRecord* m : b->members) EndPairsOf(m);
  // The body leaves the world before it is freed, and both body and compound go before the
  // members' shapes they point at.
  if (b->inWorld) world_.removeRigidBody(b->body.get());
  b->inWorld = false;
  b->body.reset();
  b->compound.reset();  // nothing points at its children's shapes any more
  // Erased before the members are resolved again, or FindOwner would hand them back to this body.
  bodyByNode_.erase(rb->node());
  bodies_[b->index] = nullptr;
  needsCompact_ = true;
  rb->record_ = nullptr;
  std::vector<ColliderRecord*> members;
  members.swap(b->members);
  for (ColliderRecord* m : members) {
    // With childIndex at -1 and no body, DetachFromWorld frees the shape at once instead of
    // retiring it. The explicit detach is needed because Reresolve does nothing when the new owner
    // is null as well.
    m->childIndex = -1;
    m->body = nullptr;
    DetachFromWorld(m);  // triggers too: their pair filter depends on the owner
    if (!tearingDown) Reresolve(m);
  }
  delete b;
  if (!tearingDown) Drain();
}

void WorldImpl::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  // Closes the gaps in place and keeps the order: of [a, null, c], c moves from index 1 + 1 to 1.
  // The watch entry moves with its record, since both are found by the same index.
  size_t w = 0;
  for (size_t i = 0; i < colliders_.size(); ++i)
    if (ColliderRecord* r = colliders_[i]) {
      r->index = w;
      watch_[w] = watch_[i];
      colliders_[w++] = r;
    }
  colliders_.resize(w);
  watch_.resize(w);
  w = 0;
  for (BodyRecord* b : bodies_)
    if (b) {
      b->index = w;
      bodies_[w++] = b;
    }
  bodies_.resize(w);
}

// ---------------------------------------------------------------- building

void WorldImpl::DetachFromWorld(ColliderRecord* r) {
  // Three cases: an object of its own, a child of a body's compound, or a shape in neither. In the
  // first, the object leaves the world before its shape is freed, as Bullet holds a plain pointer
  // to it.
  if (r->object) {
    world_.removeCollisionObject(r->object.get());
    r->object.reset();
    r->shape.reset();
  } else if (r->childIndex >= 0) {
    // The body's compound still points at the shape until it is rebuilt at the next sync.
    BodyRecord* b = r->body;
    if (b && r->childIndex < static_cast<int>(b->children.size())) b->children[r->childIndex] = nullptr;
    if (b) b->structureDirty = true;
    if (r->shape) retired_.push_back(std::move(r->shape));
    r->childIndex = -1;
  } else {
    r->shape.reset();
  }
  // Comes after the shape, because a triangle shape points into this data.
  r->meshData.reset();
  r->built = false;
  MarkDirty(r);
}

// Node scale moves the centre through TransformPoint, but the pose itself has only rotation and
// position: size scaling is already in the shape. A mesh sits at the node's origin.
btTransform WorldImpl::ColliderPose(const ColliderRecord* r) const {
  const Node* n = r->collider->node();
  ColliderShape d = r->collider->shape();
  return MakeTransform(n->TransformPoint(d.kind == ColliderShape::kMesh ? Vec3{} : d.center), n->rotation());
}

// A body's frame sits at its centre of mass, not at the node. With com (0, 1, 0) on an unrotated
// node at the origin, a collider at (0, 3, 0) has the local position (0, 2, 0).
btTransform WorldImpl::PoseInBody(const BodyRecord* b, const btTransform& world) const {
  btTransform frame(ToBt(b->nodeRot.Normalized()), ToBt(b->nodePos + b->nodeRot * b->com));
  return frame.inverse() * world;
}

void WorldImpl::Rebuild(ColliderRecord* r) {
  DetachFromWorld(r);
  Collider* c = r->collider;
  Node* n = c->node();
  ColliderShape desc = c->shape();
  MeshRef mesh;
  if (desc.kind == ColliderShape::kMesh)
    if (auto* mc = dynamic_cast<MeshCollider*>(c)) mesh = mc->mesh();
  Vec3 scale = n->lossyScale();
  BuiltShape s = BuildShape(desc, mesh, scale, r->body != nullptr, meshes_);
  // Scale, mesh version and node version are stored even when no shape results, so an empty
  // collider is not tried again at each sync but only after a change.
  r->builtScale = scale;
  r->mesh = mesh;
  r->meshVersion = mesh ? mesh->version : 0;
  // Has to follow DetachFromWorld, which sets the mark.
  r->dirty = false;
  n->localToWorld();
  watch_[r->index].version = n->transformVersion();
  if (!s.shape) return;  // nothing to collide with (a mesh collider without triangles)
  r->shape = std::move(s.shape);
  r->meshData = std::move(s.mesh);
  r->volume = s.volume;
  r->trigger = c->isTrigger();
  r->built = true;
  btTransform pose = ColliderPose(r);
  if (r->body && !r->trigger) {
    // Solid colliders of a body are children of its compound, which the body pass rebuilds.
    r->pose = pose;
    r->body->structureDirty = true;
    return;
  }
  r->pose = pose;
  r->poseStamp = ++poseClock_;
  r->object = std::make_unique<btCollisionObject>();
  btCollisionObject* o = r->object.get();
  o->setCollisionShape(r->shape.get());
  o->setWorldTransform(pose);
  o->setInterpolationWorldTransform(pose);
  o->setUserPointer(r);
  o->setUserIndex(kTagCollider);
  int group;
  if (r->trigger) {
    // NO_CONTACT_RESPONSE keeps the solver from pushing anything off a trigger.
    o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    group = kGroupTrigger;
  } else {
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    group = kGroupStatic;
  }
  world_.addCollisionObject(o, group, MaskOf(group));
  // Standalone objects move only when we place them, and UpdatePose refreshes their bounds then:
  // asleep, the step skips them and the broadphase keeps them in its tree of resting objects.
  o->forceActivationState(ISLAND_SLEEPING);
}

// Moves a collider without rebuilding its shape, which is valid only while the scale is the one it
// was built with; Sync checks that first.
void WorldImpl::UpdatePose(ColliderRecord* r) {
  Node* n = r->collider->node();
  btTransform pose = ColliderPose(r);
  watch_[r->index].version = n->transformVersion();
  if (!r->built) return;
  if (r->object) {
    if (SameTransform(pose, r->pose)) return;
    r->pose = pose;
    r->poseStamp = ++poseClock_;
    r->object->setWorldTransform(pose);
    r->object->setInterpolationWorldTransform(pose);
    world_.updateSingleAabb(r->object.get());  // asleep: the step leaves its bounds alone
    return;
  }
  r->pose = pose;
  BodyRecord* b = r->body;
  // A body waiting for its rebuild takes the pose stored above, and its child index may not fit
  // the compound any more.
  if (!b || r->childIndex < 0 || b->structureDirty) return;
  btTransform local = PoseInBody(b, pose);
  // When a whole body moves, its colliders' nodes move along and their local poses change by
  // rounding alone. The tolerance keeps that from counting as a moved child and waking the body.
  if (NearTransform(local, b->compound->getChildTransform(r->childIndex))) return;
  // Passing false puts off the compound's bounds: Sync recalculates them once, however many
  // children moved.
  b->compound->updateChildTransform(r->childIndex, local, false);
  b->childrenMoved = true;
}

void WorldImpl::RefreshNodePose(BodyRecord* b) {
  Node* n = b->rb->node();
  b->nodePos = n->position();
  b->nodeRot = n->rotation();
  // Remembering the version marks the pose as seen, so Sync reacts only to later changes.
  b->nodeVersion = n->transformVersion();
}

void WorldImpl::RebuildBody(BodyRecord* b) {
  Rigidbody* rb = b->rb;
  // ApplyProps below starts from the component's velocities, so the current ones are saved first
  // and a rebuild does not stop a moving body.
  if (b->body && !b->builtKinematic) {
    rb->velocity_ = FromBt(b->body->getLinearVelocity());
    rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
  }
  if (b->inWorld) world_.removeRigidBody(b->body.get());
  b->inWorld = false;
  // The Bullet body still points at the old compound until it gets its new shape, so the old one
  // is kept until the end of Sync.
  if (b->compound) retiredCompounds_.push_back(std::move(b->compound));

  // Solid members in registration order make the compound; the centre of mass is their
  // volume-weighted centre (the node's origin when there are none).
  std::vector<ColliderRecord*> solid;
  for (ColliderRecord* m : b->members)
    if (m->built && !m->trigger && !m->dirty) solid.push_back(m);
  std::sort(solid.begin(), solid.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
  b->com = Vec3{};
  b->children.clear();
  btCollisionShape* shape = &b->empty;
  if (!solid.empty()) {
    b->com = Vec3{};
    float total = 0;
    btTransform node(ToBt(b->nodeRot.Normalized()), ToBt(b->nodePos));
    btTransform nodeInv = node.inverse();
    Vec3 sum;
    for (ColliderRecord* m : solid) {
      // Weighs each collider's origin in node space: volumes 1 at x = 0 and 3 at x = 4 put the
      // centre at x = 3.
      Vec3 p = FromBt((nodeInv * m->pose).getOrigin());
      sum += p * m->volume;
      total += m->volume;
    }
    if (total > 0) b->com = sum / total;
    b->compound = std::make_unique<btCompoundShape>(false, static_cast<int>(solid.size()));
    for (ColliderRecord* m : solid) {
      // The child index must equal the place in the compound, because Map and UpdatePose go from
      // one to the other by it.
      m->childIndex = static_cast<int>(b->children.size());
      b->children.push_back(m);
      b->compound->addChildShape(PoseInBody(b, m->pose), m->shape.get());
    }
    shape = b->compound.get();
  }
  for (ColliderRecord* m : b->members)
    if (std::find(solid.begin(), solid.end(), m) == solid.end() && !m->object) m->childIndex = -1;

  btTransform t(ToBt(b->nodeRot.Normalized()), ToBt(b->nodePos + b->nodeRot * b->com));
  if (!b->body) {
    // The mass of 1 is a placeholder that ApplyProps replaces. There is no motion state; Pull
    // reads the body's transform directly.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape);
    info.m_startWorldTransform = t;
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(b);
    b->body->setUserIndex(kTagBody);
  } else {
    b->body->setCollisionShape(shape);
  }
  btRigidBody* body = b->body.get();
  body->setWorldTransform(t);
  body->setInterpolationWorldTransform(t);
  // lastSet is what both sides last agreed on; PushBodyPose and Pull compare with it to skip poses
  // that did not change.
  b->lastSet = t;
  b->builtKinematic = rb->isKinematic_;
  int group = b->builtKinematic ? kGroupKinematic : kGroupDynamic;
  // Without solid colliders the body still moves, but mask 0 keeps its empty shape out of all
  // pairs.
  int mask = solid.empty() ? 0 : MaskOf(group);
  ApplyProps(b, true);  // before adding: the flags decide how the world files the body
  world_.addRigidBody(body, group, mask);
  b->inWorld = true;
  b->structureDirty = false;
  b->childrenMoved = false;
  b->poseDirty = false;
}

// fresh means the component holds the velocities to start with; otherwise the running body's own
// are kept, so that changing the drag, say, does not reset its motion.
void WorldImpl::ApplyProps(BodyRecord* b, bool fresh) {
  Rigidbody* rb = b->rb;
  btRigidBody* body = b->body.get();
  b->propsDirty = false;
  if (!body) return;
  if (b->builtKinematic) {
    // Zero mass marks a body static; the kinematic flag must win, or Bullet would let it sleep.
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
    // Bullet works out a kinematic body's velocity from its change of pose during the step, so
    // nothing may be left over from when it was dynamic.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // Setting a mass above zero also clears the static flag in Bullet.
    float mass = std::max(rb->mass_, kMinMass);
    btVector3 inertia(0, 0, 0);
    if (b->compound)
      b->compound->calculateLocalInertia(mass, inertia);
    else
      inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a body without solid colliders: a small ball
    body->setMassProps(mass, inertia);
    body->setLinearFactor(LinearFactor(rb->constraints_));
    body->setAngularFactor(AngularFactor(rb->constraints_));
    body->updateInertiaTensor();
    body->setDamping(BulletDamping(rb->drag_), BulletDamping(rb->angularDrag_));
    Vec3 v = fresh ? rb->velocity_ : FromBt(body->getLinearVelocity());
    Vec3 w = fresh ? rb->angularVelocity_ : FromBt(body->getAngularVelocity());
    body->setLinearVelocity(ToBt(rb->Masked(v, 1)));
    body->setAngularVelocity(ToBt(rb->Masked(w, 4)));
    // A body that was kinematic before still carries DISABLE_DEACTIVATION and would never fall
    // asleep.
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
  }
  // addRigidBody gives a dynamic body the world's gravity unless this flag is set, so zero gravity
  // alone would be lost at the next rebuild.
  int bf = body->getFlags();
  if (rb->useGravity_ && !b->builtKinematic) {
    body->setFlags(bf & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(world_.getGravity());
  } else {
    body->setFlags(bf | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  // Applied after the linear factor is set, as Bullet scales the force by it, and cleared so that
  // it acts once. On a kinematic body it stays pending.
  if (rb->pendingForce_.SqrMagnitude() > 0 && !b->builtKinematic) {
    body->applyCentralForce(ToBt(rb->pendingForce_));
    rb->pendingForce_ = Vec3{};
  }
}

void WorldImpl::PushBodyPose(BodyRecord* b) {
  b->poseDirty = false;
  if (!b->body) return;
  btTransform t(ToBt(b->nodeRot.Normalized()), ToBt(b->nodePos + b->nodeRot * b->com));
  // Writing an unchanged pose would wake a sleeping body for nothing.
  if (SameTransform(t, b->lastSet)) return;
  b->lastSet = t;
  btRigidBody* body = b->body.get();
  body->setWorldTransform(t);
  // A kinematic MovePosition keeps the previous pose as the start of the step, so Bullet gives
  // the body the velocity that carries it there and it pushes what it meets; node moves teleport.
  if (!(b->builtKinematic && b->sweptMove)) body->setInterpolationWorldTransform(t);
  b->sweptMove = false;
  if (!b->builtKinematic) body->activate(true);
  b->aabbDirty = true;
}

// ---------------------------------------------------------------- the step

void WorldImpl::Sync(bool forStep) {
  forStep_ = forStep;
  // Goes first: the loops after it use bodies_ and colliders_ without null checks and count on
  // watch_ being parallel.
  Compact();
  for (BodyRecord* b : bodies_) {
    Rigidbody* rb = b->rb;
    Node* n = rb->node();
    // Only a step uses up the move targets, so a query before it sees the body where it still is.
    if (forStep && (rb->hasMovePosition_ || rb->hasMoveRotation_)) {
      if (rb->hasMoveRotation_) n->SetRotation(rb->moveRotation_);
      if (rb->hasMovePosition_) n->SetPosition(rb->movePosition_);
      rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
      b->sweptMove = true;
    }
    // Catches both outside node changes and the moves made just above.
    if (n->transformVersion() != b->nodeVersion) {
      RefreshNodePose(b);
      b->poseDirty = true;
    }
  }
  // Runs after the bodies' moves, so that colliders on and below those nodes are seen at their new
  // places. Unmoved nodes cost one comparison.
  for (size_t i = 0; i < watch_.size(); ++i) {
    const Watch& w = watch_[i];
    if (w.node->transformVersion() == w.version) continue;
    ColliderRecord* r = colliders_[i];
    if (!ChainValid(r)) Reresolve(r);
    // Scale is built into the shape, so a new one needs a rebuild, while a move only needs a new
    // pose.
    if (!r->dirty && !(w.node->lossyScale() == r->builtScale)) MarkDirty(r);
    if (!r->dirty) UpdatePose(r);  // a rebuild below places it anyway
  }
  // Editing a mesh does not change the node's version, so mesh versions are compared separately.
  for (ColliderRecord* r : meshColliders_)
    if (r->mesh && r->mesh->version != r->meshVersion) MarkDirty(r);
  // Shapes come before bodies, because RebuildBody leaves out dirty members. Records stay listed
  // during their rebuild, so the list does not grow under the loop.
  for (size_t i = 0; i < dirty_.size(); ++i) {
    ColliderRecord* r = dirty_[i];
    if (r->dirty) Rebuild(r);
    r->listedDirty = false;
  }
  dirty_.clear();
  for (BodyRecord* b : bodies_) {
    if (!b) continue;
    // A rebuild also applies properties and pose, so the smaller updates below are skipped.
    if (b->structureDirty) {
      RebuildBody(b);
      b->sweptMove = false;
      continue;
    }
    if (b->propsDirty) ApplyProps(b, false);
    if (b->poseDirty) PushBodyPose(b);
    if (b->childrenMoved) {
      b->childrenMoved = false;
      b->compound->recalculateLocalAabb();
      if (!b->builtKinematic) b->body->activate(true);
      b->aabbDirty = true;
    }
    // A step refreshes the bounds of active bodies itself, so only sleeping ones are done here; a
    // query has no step behind it and needs them all.
    if (b->aabbDirty && b->inWorld && (!forStep_ || !b->body->isActive()))
      world_.updateSingleAabb(b->body.get());
    b->aabbDirty = false;
    b->sweptMove = false;
  }
  // By now each body with a changed structure has a new compound, so nothing points at the retired
  // shapes any more.
  retired_.clear();
  retiredCompounds_.clear();
}

void WorldImpl::Step(float dt) {
  overlaps_.clear();
  // One sub-step of exactly dt: no interpolation, no accumulated remainder.
  world_.stepSimulation(dt, 0);
}

void WorldImpl::Pull() {
  for (BodyRecord* b : bodies_) {
    // Kinematic bodies follow their nodes and are never read back.
    if (!b || !b->inWorld || b->builtKinematic) continue;
    btRigidBody* body = b->body.get();
    if (!body->isActive()) continue;
    const btTransform& t = body->getWorldTransform();
    if (SameTransform(t, b->lastSet)) continue;
    b->lastSet = t;
    Quat q = FromBt(t.getRotation());
    // Goes from the centre of mass back to the node's origin: with com (0, 1, 0) and no rotation,
    // a body at (0, 5, 0) puts its node at (0, 4, 0).
    Vec3 p = FromBt(t.getOrigin()) - q * b->com;
    Node* n = b->rb->node();
    n->SetRotation(q);
    n->SetPosition(p);
    n->localToWorld();
    // Takes over the version of our own write, or the next Sync would treat it as a node move and
    // push the pose back.
    RefreshNodePose(b);
  }
}

// ---------------------------------------------------------------- mapping

BodyRecord* WorldImpl::OwnerOf(const btCollisionObject* o) {
  if (!o) return nullptr;
  if (o->getUserIndex() == kTagBody) return static_cast<BodyRecord*>(o->getUserPointer());
  // A collider's object leads to the body it belongs to, or to null when it stands alone.
  if (o->getUserIndex() == kTagCollider) return static_cast<ColliderRecord*>(o->getUserPointer())->body;
  return nullptr;
}

ColliderRecord* WorldImpl::Map(const btCollisionObject* o, int index) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kTagCollider) return static_cast<ColliderRecord*>(o->getUserPointer());
  if (o->getUserIndex() == kTagBody) {
    auto* b = static_cast<BodyRecord*>(o->getUserPointer());
    // An index of -1, or one past the children, gives null, and so does an emptied slot; callers
    // have to allow for it.
    if (index >= 0 && index < static_cast<int>(b->children.size())) return b->children[index];
  }
  return nullptr;
}

}  // namespace morvane::physics_internal
