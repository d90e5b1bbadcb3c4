// Contact and overlap events: the touching collider pairs after each step, compared with the pairs
// of the step before. Ends go out first, then begins, each in the order of the pairs' serials.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Overlap.h"
#include "engine/physics/internal/WorldImpl.h"

namespace morvane::physics_internal {

namespace {

// Points of a manifold this close count as touching.
constexpr btScalar kContactOffset = 0.01f;
// A touching pair that lost its points stays touching while the shapes are this close: Bullet's
// box-box routine reports penetration only, so boxes at rest side by side would part every other
// step without it.
constexpr btScalar kKeepGap = 0.01f;

// A receiver is gone once it, its node or an ancestor is being destroyed.
bool Gone(const Node* n) {
  for (; n; n = n->parent())
    if (n->IsDestroyPending()) return true;
  return false;
}

// The last answer for a pair of standalone objects (a trigger and a static solid or another
// trigger), valid while neither has been placed anew. Most such pairs are scenery that never moves,
// and the broadphase visits every pair on every step. Bullet frees it with the pair, which ends a
// standing overlap.
class StandalonePairCache : public btCollisionAlgorithm {
 public:
  StandalonePairCache(const btCollisionAlgorithmConstructionInfo& ci, WorldImpl* w)
      : btCollisionAlgorithm(ci), world(w) {}
  ~StandalonePairCache() override {
    if (listed) world->SetStanding(a, b, false);
  }
  void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*,
                        const btDispatcherInfo&, btManifoldResult*) override {}
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray&) override {}

  WorldImpl* world;
  ColliderRecord* a = nullptr;  // as listed
  ColliderRecord* b = nullptr;
  uint32_t stamp0 = 0, stamp1 = 0;  // 0: nothing cached
  bool overlap = false;
  bool listed = false;  // in the world's standing overlaps
};

// Sorts touching pairs by key, then by overlap (false first), as their operator< does. Most of a
// step's pairs are the same scenery overlaps every step, several hundred of them: a stable
// counting sort on the bytes the serials use, least significant first, beats comparisons.
template <class P>
void SortPairs(std::vector<P>& v, std::vector<P>& tmp, uint32_t serialLimit) {
  if (v.size() < 64) {
    std::sort(v.begin(), v.end());
    return;
  }
  int bytes = 1;
  while (bytes < 4 && (serialLimit >> (8 * bytes)) != 0) ++bytes;
  tmp.resize(v.size());
  auto pass = [&](auto digit, size_t buckets) {
    size_t count[257] = {};
    for (const P& p : v) ++count[digit(p) + 1];
    for (size_t i = 1; i <= buckets; ++i) count[i] += count[i - 1];
    for (const P& p : v) tmp[count[digit(p)]++] = p;
    v.swap(tmp);
  };
  pass([](const P& p) { return size_t(p.overlap ? 1 : 0); }, 2);
  for (int half = 0; half < 2; ++half)  // the high serial (low 32 bits) first, then the low one
    for (int b = 0; b < bytes; ++b) {
      const int shift = 32 * half + 8 * b;
      pass([shift](const P& p) { return size_t((p.key >> shift) & 0xff); }, 256);
    }
}

}  // namespace

ColliderRecord* WorldImpl::TriggerOf(const btCollisionObject* o) {
  if (o->getUserIndex() != kTagCollider) return nullptr;
  auto* r = static_cast<ColliderRecord*>(o->getUserPointer());
  return r->trigger ? r : nullptr;
}

void WorldImpl::TriggerPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher) {
  auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // Make o0 the standalone one (a trigger is always standalone; the other may be a body).
  if (o0->getUserIndex() != kTagCollider) std::swap(o0, o1);
  auto* a = static_cast<ColliderRecord*>(o0->getUserPointer());
  const btCollisionShape* sa = o0->getCollisionShape();
  const btTransform& ta = o0->getWorldTransform();
  if (o1->getUserIndex() == kTagCollider) {
    auto* b = static_cast<ColliderRecord*>(o1->getUserPointer());
    if (!pair.m_algorithm) {
      btCollisionAlgorithmConstructionInfo ci(&dispatcher, 0);
      pair.m_algorithm = new (dispatcher.allocateCollisionAlgorithm(sizeof(StandalonePairCache)))
          StandalonePairCache(ci, this);
    }
    auto* cache = static_cast<StandalonePairCache*>(pair.m_algorithm);
    if (cache->stamp0 != a->poseStamp || cache->stamp1 != b->poseStamp) {
      cache->overlap = ShapesOverlap(sa, ta, o1->getCollisionShape(), o1->getWorldTransform());
      cache->stamp0 = a->poseStamp;
      cache->stamp1 = b->poseStamp;
      // Colliders of one body never pair up in the broadphase, and a collider that changes owner
      // leaves the world first: the owners cannot change under a listed pair.
      const bool stands = cache->overlap && !(a->body && a->body == b->body);
      if (stands != cache->listed) {
        SetStanding(a, b, stands);
        cache->listed = stands;
        cache->a = a;
        cache->b = b;
      }
    }
    return;
  }
  auto* b = static_cast<BodyRecord*>(o1->getUserPointer());
  if (!b->compound) return;
  btVector3 amin, amax;
  sa->getAabb(ta, amin, amax);
  const btTransform& tb = o1->getWorldTransform();
  for (int i = 0; i < b->compound->getNumChildShapes(); ++i) {
    ColliderRecord* c = i < static_cast<int>(b->children.size()) ? b->children[i] : nullptr;
    if (!c) continue;
    btTransform tc = tb * b->compound->getChildTransform(i);
    const btCollisionShape* sc = b->compound->getChildShape(i);
    btVector3 cmin, cmax;
    sc->getAabb(tc, cmin, cmax);
    if (!TestAabbAgainstAabb2(amin, amax, cmin, cmax)) continue;
    if (ShapesOverlap(sa, ta, sc, tc)) overlaps_.emplace_back(a, c);
  }
}

void WorldImpl::SetStanding(ColliderRecord* a, ColliderRecord* b, bool on) {
  if (a->serial > b->serial) std::swap(a, b);
  const Pair p{(uint64_t(a->serial) << 32) | b->serial, true, false, a, b};
  standingChanged_ = true;
  if (on) {
    standingAdded_.push_back(p);
    return;
  }
  // A pair is listed once at a time; one unlisted since the last gathering may be listed anew, in
  // the added ones. One whose collider left has been dropped already and is in neither.
  auto at = std::lower_bound(standing_.begin(), standing_.end(), p);
  if (at != standing_.end() && *at == p && at->a && !at->unlisted) {
    at->unlisted = true;
    standingGone_.push_back(p);
    return;
  }
  for (Pair& q : standingAdded_)
    if (q == p && !q.unlisted) {
      q.unlisted = true;
      return;
    }
}

void WorldImpl::GatherStanding() {
  standingEnds_.clear();
  standingBegins_.clear();
  if (!standingChanged_) return;
  standingChanged_ = false;
  if (standingDropped_) {
    standingDropped_ = false;
    standing_.erase(std::remove_if(standing_.begin(), standing_.end(), [](const Pair& p) { return !p.a; }),
                    standing_.end());
  }
  std::sort(standingAdded_.begin(), standingAdded_.end());
  if (standingGone_.size() + standingAdded_.size() <= kFewStandingChanges) {
    ChangeStandingInPlace();
  } else {
    MergeStanding();
  }
  standingGone_.clear();
  standingAdded_.clear();
  for (const Pair& p : standingEnds_) {
    --p.a->pairs;
    --p.b->pairs;
    standingWith_.Remove(p.a->standingWith, p.b);
    standingWith_.Remove(p.b->standingWith, p.a);
  }
  for (const Pair& p : standingBegins_) {
    ++p.a->pairs;
    ++p.b->pairs;
    standingWith_.Add(p.a->standingWith, p.b);
    standingWith_.Add(p.b->standingWith, p.a);
  }
}

void WorldImpl::ChangeStandingInPlace() {
  // A step mostly changes a few of several hundred: each is found by halving, and its removal or
  // insertion moves the rest in one go.
  std::sort(standingGone_.begin(), standingGone_.end());
  for (const Pair& g : standingGone_) {
    auto at = std::lower_bound(standing_.begin(), standing_.end(), g);
    if (at == standing_.end() || !(*at == g) || !at->unlisted) continue;  // dropped with its collider
    bool again = false;
    for (auto q = std::lower_bound(standingAdded_.begin(), standingAdded_.end(), g);
         q != standingAdded_.end() && *q == g; ++q)
      if (!q->unlisted) {
        again = true;
        q->unlisted = true;  // taken: not listed twice
      }
    if (again) {
      at->unlisted = false;
      continue;
    }
    standingEnds_.push_back(*at);
    standing_.erase(at);
  }
  for (const Pair& q : standingAdded_) {
    if (q.unlisted) continue;
    standing_.insert(std::lower_bound(standing_.begin(), standing_.end(), q), q);
    standingBegins_.push_back(q);
  }
}

void WorldImpl::MergeStanding() {
  // The listed overlaps as of the last gathering (some unlisted since) against those listed since
  // (some unlisted again): an overlap unlisted and listed anew stands on without events.
  merged_.clear();
  size_t i = 0, j = 0;
  const size_t n = standing_.size(), m = standingAdded_.size();
  while (i < n || j < m) {
    if (j == m || (i < n && standing_[i] < standingAdded_[j])) {
      const Pair& p = standing_[i++];
      (p.unlisted ? standingEnds_ : merged_).push_back(p);
    } else if (i == n || standingAdded_[j] < standing_[i]) {
      const Pair& q = standingAdded_[j++];
      if (q.unlisted) continue;
      merged_.push_back(q);
      standingBegins_.push_back(q);
    } else {
      Pair p = standing_[i++];
      bool again = false;
      for (; j < m && standingAdded_[j] == p; ++j) again = again || !standingAdded_[j].unlisted;
      if (!p.unlisted || again) {
        p.unlisted = false;
        merged_.push_back(p);
      } else {
        standingEnds_.push_back(p);
      }
    }
  }
  standing_.swap(merged_);
}

namespace {
// Takes the pairs in both sorted lists out of both: a pair that passed from one list to the other
// went on touching.
template <class P>
void DropCommon(std::vector<P>& x, std::vector<P>& y) {
  if (x.empty() || y.empty()) return;
  size_t i = 0, j = 0, wx = 0, wy = 0;
  while (i < x.size() && j < y.size()) {
    if (x[i] < y[j]) {
      x[wx++] = x[i++];
    } else if (y[j] < x[i]) {
      y[wy++] = y[j++];
    } else {
      ++i;
      ++j;
    }
  }
  while (i < x.size()) x[wx++] = x[i++];
  while (j < y.size()) y[wy++] = y[j++];
  x.resize(wx);
  y.resize(wy);
}
}  // namespace

void WorldImpl::GatherContacts() {
  scratch_.clear();
  const int n = dispatcher_.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() >= kContactOffset) continue;
      ColliderRecord* a = Map(o0, pt.m_index0);
      ColliderRecord* b = Map(o1, pt.m_index1);
      if (!a || !b || a == b || (a->body && a->body == b->body)) continue;
      if (a->serial > b->serial) std::swap(a, b);
      const Pair p{(uint64_t(a->serial) << 32) | b->serial, a->trigger || b->trigger, false, a, b};
      // A manifold's points mostly name one pair: the same pair twice running is kept once here
      // rather than sorted and then dropped.
      if (j > 0 && !scratch_.empty() && scratch_.back() == p) continue;
      scratch_.push_back(p);
    }
  }
  for (auto [a, b] : overlaps_) {
    if (a == b || (a->body && a->body == b->body)) continue;
    if (a->serial > b->serial) std::swap(a, b);
    scratch_.push_back({(uint64_t(a->serial) << 32) | b->serial, true, false, a, b});
  }
  SortPairs(scratch_, kept_, nextSerial_);
  scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());
  GatherStanding();

  // Both lists are sorted: one merge finds what ended and what began.
  kept_.clear();
  ends_.clear();
  begins_.clear();
  size_t i = 0, j = 0;
  for (; i < pairs_.size() || j < scratch_.size();) {
    if (j == scratch_.size() || (i < pairs_.size() && pairs_[i] < scratch_[j])) {
      if (!pairs_[i].overlap && StillTouching(pairs_[i].a, pairs_[i].b)) {
        kept_.push_back(pairs_[i]);
      } else {
        ends_.push_back(pairs_[i]);
        --pairs_[i].a->pairs;
        --pairs_[i].b->pairs;
      }
      ++i;
    } else if (i == pairs_.size() || scratch_[j] < pairs_[i]) {
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
  i = j = 0;
  for (; j < scratch_.size(); ++j) {
    while (i < pairs_.size() && pairs_[i] < scratch_[j]) ++i;
    if (i < pairs_.size() && pairs_[i] == scratch_[j]) continue;
    begins_.push_back(scratch_[j]);
    ++scratch_[j].a->pairs;
    ++scratch_[j].b->pairs;
  }
  // A collider turned from a body's solid into a trigger (or back) takes its overlaps from one list
  // to the other: they neither end nor begin. (The counts went down and up once each.)
  DropCommon(ends_, standingBegins_);
  DropCommon(standingEnds_, begins_);
  // Ends first, then begins, each in the order of the pairs whichever list they come from.
  EnqueueInOrder(ends_, standingEnds_, true);
  EnqueueInOrder(begins_, standingBegins_, false);
  if (!kept_.empty()) {  // both sorted, and no pair is in both
    // Merged into a kept list rather than in place, which would take a buffer every time.
    merged_.clear();
    std::merge(scratch_.begin(), scratch_.end(), kept_.begin(), kept_.end(), std::back_inserter(merged_));
    scratch_.swap(merged_);
  }
  // Only the pairs that ended or began changed their colliders' counts (counted above).
  pairs_.swap(scratch_);
}

void WorldImpl::EnqueueInOrder(const std::vector<Pair>& x, const std::vector<Pair>& y, bool ends) {
  size_t i = 0, j = 0;
  while (i < x.size() || j < y.size()) {
    const Pair& p = j == y.size() || (i < x.size() && x[i] < y[j]) ? x[i++] : y[j++];
    Enqueue(ends ? (p.overlap ? kOverlapEnd : kHitEnd) : (p.overlap ? kOverlapBegin : kHitBegin), p.a, p.b);
  }
}

const btCollisionObject* WorldImpl::ObjectOf(const ColliderRecord* r) const {
  if (r->object) return r->object.get();
  if (r->childIndex >= 0 && r->body && r->body->inWorld) return r->body->body.get();
  return nullptr;
}

btTransform WorldImpl::ShapeTransform(const ColliderRecord* r) const {
  if (r->object) return r->object->getWorldTransform();
  return r->body->body->getWorldTransform() * r->body->compound->getChildTransform(r->childIndex);
}

bool WorldImpl::StillTouching(const ColliderRecord* a, const ColliderRecord* b) {
  if (!a->built || !b->built || a->trigger || b->trigger || (a->body && a->body == b->body)) return false;
  const btCollisionObject* oa = ObjectOf(a);
  const btCollisionObject* ob = ObjectOf(b);
  // No broadphase pair: apart, or a pair that may not collide any more (say, a body turned kinematic).
  if (!oa || !ob || !oa->getBroadphaseHandle() || !ob->getBroadphaseHandle() ||
      !world_.getPairCache()->findPair(const_cast<btBroadphaseProxy*>(oa->getBroadphaseHandle()),
                                       const_cast<btBroadphaseProxy*>(ob->getBroadphaseHandle())))
    return false;
  return ShapesWithin(a->shape.get(), ShapeTransform(a), b->shape.get(), ShapeTransform(b), kKeepGap);
}

void WorldImpl::EndPairsOf(ColliderRecord* r) {
  DropPairsOf(r, true);
}

void WorldImpl::ForgetPairsOf(ColliderRecord* r) {
  DropPairsOf(r, false);
}

void WorldImpl::DropPairsOf(ColliderRecord* r, bool tellEnd) {
  // Most colliders that go (pooled effects, a body's hidden parts) touch nothing.
  if (r->pairs == 0) return;
  // Whoever drops a collider's pairs takes it out of Bullet's world next, which frees its standing
  // overlaps' pairs: they are not listed again.
  dropped_.clear();
  TakePairsOf(r, pairs_, dropped_);
  const size_t fromPairs = dropped_.size();
  TakeStandingOf(r, dropped_);
  std::inplace_merge(dropped_.begin(), dropped_.begin() + static_cast<std::ptrdiff_t>(fromPairs),
                     dropped_.end());
  if (tellEnd)
    for (const Pair& p : dropped_) Enqueue(p.overlap ? kOverlapEnd : kHitEnd, p.a, p.b);
}

void WorldImpl::TakeStandingOf(ColliderRecord* r, std::vector<Pair>& out) {
  // Found through the partners: a collider's standing overlaps lie all over the list.
  const size_t from = out.size();
  standingWith_.ForEach(r->standingWith, [&](ColliderRecord* other) {
    ColliderRecord* a = r->serial < other->serial ? r : other;
    ColliderRecord* b = a == r ? other : r;
    const Pair p{(uint64_t(a->serial) << 32) | b->serial, true, false, a, b};
    auto at = std::lower_bound(standing_.begin(), standing_.end(), p);
    if (at == standing_.end() || !(*at == p) || !at->a) return;
    out.push_back(*at);
    at->a = nullptr;  // taken out at the next gathering, in one pass for all
    standingDropped_ = true;
    standingChanged_ = true;
    --a->pairs;
    --b->pairs;
    standingWith_.Remove(other->standingWith, r);
  });
  standingWith_.Clear(r->standingWith);
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
}

void WorldImpl::TakePairsOf(ColliderRecord* r, std::vector<Pair>& list, std::vector<Pair>& out) {
  // The pairs before r's first stay where they are, and those after its last move up in one go:
  // its count says when none is left.
  if (r->pairs == 0) return;
  const size_t n = list.size();
  size_t i = 0;
  while (i < n && list[i].a != r && list[i].b != r) ++i;
  size_t w = i;
  for (; i < n && r->pairs > 0; ++i) {
    const Pair p = list[i];
    if (p.a == r || p.b == r) {
      --p.a->pairs;
      --p.b->pairs;
      out.push_back(p);
    } else {
      list[w++] = p;
    }
  }
  if (w != i)
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(w), list.begin() + static_cast<std::ptrdiff_t>(i));
}

void WorldImpl::Enqueue(EventType type, ColliderRecord* a, ColliderRecord* b) {
  Event e;
  e.type = type;
  e.a = a->collider;
  e.b = b->collider;
  if (a->body) e.aBody = a->body->rb->node();
  if (b->body) e.bBody = b->body->rb->node();
  queue_.push_back(e);
}

void WorldImpl::Drain() {
  if (delivering_) return;  // the delivery under way reaches the new events too
  delivering_ = true;
  for (size_t i = 0; i < queue_.size(); ++i) {
    Event e = queue_[i];  // a copy: handlers may queue more and move the storage
    Deliver(e);
  }
  queue_.clear();
  delivering_ = false;
}

void WorldImpl::Deliver(const Event& e) {
  Collider* a = e.a.Get();
  Collider* b = e.b.Get();
  if (!a || !b) return;
  auto toNode = [&e](Node* n, Collider* other) {
    if (!n || Gone(n)) return;
    Handle h = n->handle();
    for (size_t i = 0; h.Get() && i < n->components().size(); ++i) {
      Component* c = n->components()[i].get();
      if (c->IsDestroyPending()) continue;
      switch (e.type) {
        case kHitBegin:
          c->OnHitBegin(other);
          break;
        case kHitEnd:
          c->OnHitEnd(other);
          break;
        case kOverlapBegin:
          c->OnOverlapBegin(other);
          break;
        case kOverlapEnd:
          c->OnOverlapEnd(other);
          break;
      }
    }
  };
  auto toSide = [&](Collider* self, Node* body, Collider* other) {
    Node* n = self->node();
    toNode(n, other);
    if (body && body != n) toNode(body, other);
  };
  toSide(a, e.aBody.Get(), b);
  if (e.a.Get() && e.b.Get()) toSide(b, e.bBody.Get(), a);
}

}  // namespace morvane::physics_internal
