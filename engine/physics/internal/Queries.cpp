// Ray, sphere and box-sweep queries. Each collider appears once, at its nearest hit.

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/Overlap.h"
#include "engine/physics/internal/WorldImpl.h"

namespace morvane::physics_internal {

namespace {

// Rays and sweeps without a limit stop this far away.
constexpr float kFarAway = 1e4f;

using RawHit = QueryHit;

// Keeps one hit per collider, the nearest, using the records' query stamps.
void AddHit(std::vector<RawHit>& hits, uint32_t stamp, const RawHit& h) {
  ColliderRecord* r = h.r;
  // querySlot means something only while queryStamp equals the stamp of the running query, so no
  // record has to be reset between queries. Two hits on one collider at 0.6 and then 0.3 leave a
  // single entry at 0.3; an equal fraction keeps the earlier hit.
  if (r->queryStamp == stamp) {
    RawHit& old = hits[r->querySlot];
    if (h.fraction < old.fraction) old = h;
    return;
  }
  r->queryStamp = stamp;
  r->querySlot = hits.size();
  hits.push_back(h);
}

// Equal fractions fall back to the registration serial, since std::sort is not stable and ties
// would otherwise come out in varying order. Sorting moves the entries, so querySlot no longer
// fits afterwards: call it only when the last AddHit is done.
void SortHits(std::vector<RawHit>& hits) {
  std::sort(hits.begin(), hits.end(), [](const RawHit& x, const RawHit& y) {
    return x.fraction != y.fraction ? x.fraction < y.fraction : x.r->serial < y.r->serial;
  });
}

struct RayCollector : public btCollisionWorld::RayResultCallback {
  const WorldImpl* w;
  uint32_t mask;
  bool triggers;
  uint32_t stamp;
  btVector3 from, to;
  std::vector<RawHit>* hits;
  // A coarse test per object: a body passes as soon as it has children, so addSingleResult has to
  // filter again by collider.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return w->AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& rr, bool normalInWorld) override {
    // On a body the reported index is the child's place in the compound, which Map looks up in
    // children; for a standalone collider Map ignores the index.
    ColliderRecord* r =
        w->Map(rr.m_collisionObject, rr.m_localShapeInfo ? rr.m_localShapeInfo->m_triangleIndex : -1);
    // Returning the unchanged fraction keeps a rejected hit from shortening the ray for the
    // colliders behind it. Accept also takes the null that Map may return.
    if (!w->Accept(r, mask, triggers)) return m_closestHitFraction;
    btVector3 n = normalInWorld ? rr.m_hitNormalLocal
                                : rr.m_collisionObject->getWorldTransform().getBasis() * rr.m_hitNormalLocal;
    btVector3 p;
    p.setInterpolate3(from, to, rr.m_hitFraction);
    AddHit(*hits, stamp, {r, rr.m_hitFraction, p, n.safeNormalize()});
    m_collisionObject = rr.m_collisionObject;
    return m_closestHitFraction;  // stays 1: every hit along the ray is wanted
  }
};

// Bounds are looser than shapes, so what is gathered here are candidates that still need an exact
// test.
struct AabbCollector : public btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*>* out;
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

struct SweepCollector : public btCollisionWorld::ConvexResultCallback {
  const WorldImpl* w;
  uint32_t mask;
  bool triggers;
  uint32_t stamp;
  std::vector<RawHit>* hits;
  bool (*keep)(const Collider*) = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!w->AcceptObject(o, mask, triggers)) return false;
    if (!keep) return true;
    // Each object is swept on its own (the closest fraction stays 1), so one left out changes
    // nothing for the rest; a body stays in while any of its colliders is wanted.
    if (o->getUserIndex() == kTagCollider)
      return keep(static_cast<const ColliderRecord*>(o->getUserPointer())->collider);
    // A slot is null when its collider has left the body and the compound has not been rebuilt
    // since.
    for (const ColliderRecord* c : static_cast<const BodyRecord*>(o->getUserPointer())->children)
      if (c && w->Accept(c, mask, triggers) && keep(c->collider)) return true;
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& cr, bool normalInWorld) override {
    ColliderRecord* r =
        w->Map(cr.m_hitCollisionObject, cr.m_localShapeInfo ? cr.m_localShapeInfo->m_triangleIndex : -1);
    // keep is asked again here, because a body let through for one wanted collider also reports
    // hits on its others.
    if (!w->Accept(r, mask, triggers) || (keep && !keep(r->collider))) return m_closestHitFraction;
    btVector3 n = normalInWorld
                      ? cr.m_hitNormalLocal
                      : cr.m_hitCollisionObject->getWorldTransform().getBasis() * cr.m_hitNormalLocal;
    // The hit point is used as it comes, in world space; only the normal may need turning out of
    // the object's frame.
    AddHit(*hits, stamp, {r, cr.m_hitFraction, cr.m_hitPointLocal, n.safeNormalize()});
    return m_closestHitFraction;  // stays 1: every hit along the sweep is wanted
  }
};

// Infinity and NaN become the far limit, 50000 is cut to 10000 and 25 stays 25. A negative limit
// passes through, and the callers return no hits for it.
float Limit(float maxDistance) {
  return std::isfinite(maxDistance) ? std::min(maxDistance, kFarAway) : kFarAway;
}

}  // namespace

bool WorldImpl::Accept(const ColliderRecord* r, uint32_t mask, bool triggers) const {
  if (!r || !r->built) return false;
  if (r->trigger && !triggers) return false;
  int layer = r->collider->node()->layer();
  // The range check comes before the shift, as shifting a 32-bit value by 32 or more is undefined.
  // A collider on layer 3 needs bit 8 in the mask.
  return layer >= 0 && layer < 32 && (mask & (1u << layer));
}

bool WorldImpl::AcceptObject(const btCollisionObject* o, uint32_t mask, bool triggers) const {
  if (o->getUserIndex() == kTagCollider)
    return Accept(static_cast<const ColliderRecord*>(o->getUserPointer()), mask, triggers);
  // For a body this says only that some collider may match; layer and trigger state are checked
  // per child later.
  return o->getUserIndex() == kTagBody &&
         !static_cast<const BodyRecord*>(o->getUserPointer())->children.empty();
}

void WorldImpl::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, bool triggers,
                           std::vector<RaycastHit>& out) {
  out.clear();
  // With a unit direction, the hit fraction times length is the distance: 0.3 of a 50 long ray is
  // 15.
  Vec3 dir = direction.Normalized();
  float length = Limit(maxDistance);
  if (dir.SqrMagnitude() == 0 || !(length > 0)) return;
  // Brings moved nodes and changed colliders into the Bullet world first. Passing false leaves
  // pending MovePosition targets for the next step.
  Sync(false);
  // hits_ is one buffer shared with BoxCastAll, so a query has to be done with it before the next
  // one starts.
  std::vector<RawHit>& hits = hits_;
  hits.clear();
  RayCollector cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.stamp = ++queryStamp_;
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + dir * length);
  cb.hits = &hits;
  // Both sides of a triangle surface stop rays: the meshes' winding is not the physics' business.
  world_.rayTest(cb.from, cb.to, cb);
  SortHits(hits);
  out.reserve(hits.size());
  for (const RawHit& h : hits)
    out.push_back({h.r->collider, FromBt(h.point), FromBt(h.normal), h.fraction * length});
}

void WorldImpl::OverlapShape(const btCollisionShape* shape, const btTransform& t, uint32_t mask,
                             bool triggers, uint32_t stamp, std::vector<ColliderRecord*>& out) {
  btVector3 mn, mx;
  // Appends to out without clearing it, and leaves querySlot alone. The caller must have synced
  // and must pass a fresh stamp, which keeps each collider from being added twice.
  shape->getAabb(t, mn, mx);
  candidates_.clear();
  AabbCollector cb;
  cb.out = &candidates_;
  broadphase_.aabbTest(mn, mx, cb);
  auto take = [&](ColliderRecord* r) {
    if (r->queryStamp == stamp) return;
    r->queryStamp = stamp;
    out.push_back(r);
  };
  for (const btCollisionObject* o : candidates_) {
    if (!AcceptObject(o, mask, triggers)) continue;
    if (o->getUserIndex() == kTagCollider) {
      if (ShapesOverlap(shape, t, o->getCollisionShape(), o->getWorldTransform()))
        take(static_cast<ColliderRecord*>(o->getUserPointer()));
      continue;
    }
    auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
    // A body without solid colliders has no compound and so nothing to overlap.
    if (!b->compound) continue;
    for (int i = 0; i < b->compound->getNumChildShapes(); ++i) {
      // RebuildBody fills children and the compound side by side, so index i names the same
      // collider in both.
      ColliderRecord* c = i < static_cast<int>(b->children.size()) ? b->children[i] : nullptr;
      if (!c || c->queryStamp == stamp || !Accept(c, mask, triggers)) continue;
      // Child transforms are relative to the body's frame, so the body's pose goes on the left.
      btTransform tc = o->getWorldTransform() * b->compound->getChildTransform(i);
      if (ShapesOverlap(shape, t, b->compound->getChildShape(i), tc)) take(c);
    }
  }
}

void WorldImpl::OverlapSphere(Vec3 center, float radius, uint32_t mask, bool triggers,
                              std::vector<Collider*>& out) {
  out.clear();
  // Written this way round, the test also turns away NaN. A radius of 0 passes and is tested as a
  // sphere of 1e-4.
  if (!(radius >= 0)) return;
  Sync(false);
  btSphereShape sphere(std::max(radius, 1e-4f));
  std::vector<ColliderRecord*>& found = found_;
  found.clear();
  OverlapShape(&sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), mask, triggers, ++queryStamp_,
               found);
  // Candidates come in broadphase order; sorting by serial gives callers registration order
  // instead.
  std::sort(found.begin(), found.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
  out.reserve(found.size());
  for (ColliderRecord* r : found) out.push_back(r->collider);
}

void WorldImpl::BoxCastAll(Vec3 center, Vec3 halfExtents, Vec3 direction, Quat orientation, float maxDistance,
                           uint32_t mask, bool triggers, std::vector<RaycastHit>& out,
                           bool (*keep)(const Collider*)) {
  out.clear();
  Vec3 dir = direction.Normalized();
  float length = Limit(maxDistance);
  // Unlike a ray, a cast of length 0 is allowed: it reports just the overlaps at the start.
  if (dir.SqrMagnitude() == 0 || !(length >= 0)) return;
  Sync(false);
  Vec3 h = Vec3::Max({std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)},
                     {1e-4f, 1e-4f, 1e-4f});
  btBoxShape box(ToBt(h));
  btTransform from = MakeTransform(center, orientation);
  btTransform to = MakeTransform(center + dir * length, orientation);
  std::vector<RawHit>& hits = hits_;
  hits.clear();
  // Both phases share this stamp, so a sweep hit on a collider already found at the start meets
  // its entry at fraction 0 and cannot replace it.
  uint32_t stamp = ++queryStamp_;

  // What the box overlaps where it starts: distance 0.
  std::vector<ColliderRecord*>& start = start_;
  start.clear();
  OverlapShape(&box, from, mask, triggers, stamp, start);
  for (ColliderRecord* r : start) {
    if (keep && !keep(r->collider)) {
      r->queryStamp = 0;  // not taken: its record is free for the sweep's own test
      continue;
    }
    // OverlapShape has stamped the record but set no slot. Without this line AddHit would compare
    // the sweep's hit with some other collider's entry.
    r->querySlot = hits.size();
    // An overlap has no single contact point, so the point is zero and the normal faces back along
    // the cast.
    hits.push_back({r, 0, btVector3(0, 0, 0), -ToBt(dir)});
  }

  if (length > 0) {
    SweepCollector sweep;
    sweep.w = this;
    sweep.mask = mask;
    sweep.triggers = triggers;
    sweep.stamp = stamp;
    sweep.hits = &hits;
    sweep.keep = keep;
    world_.convexSweepTest(&box, from, to, sweep);
  }
  SortHits(hits);
  out.reserve(hits.size());
  for (const RawHit& x : hits)
    out.push_back({x.r->collider, FromBt(x.point), FromBt(x.normal), x.fraction * length});
}

}  // namespace morvane::physics_internal
