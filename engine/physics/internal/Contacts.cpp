// Contact and overlap events: the touching collider pairs after each step, compared with the pairs
// of the step before. Ends go out first, then begins, each in the order of the pairs' serials.
#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/WorldImpl.h"

namespace morvane::physics_internal {

namespace {

// Points of a manifold this close count as touching; Bullet keeps points a little farther off
// (its breaking threshold), which gives contacts some hysteresis.
constexpr btScalar kContactOffset = 0.01f;

// A receiver is gone once it, its node or an ancestor is being destroyed.
bool Gone(const Node* n) {
  for (; n; n = n->parent())
    if (n->IsDestroyPending()) return true;
  return false;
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
      scratch_.push_back({(uint64_t(a->serial) << 32) | b->serial, a->trigger || b->trigger, a, b});
    }
  }
  std::sort(scratch_.begin(), scratch_.end());
  scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());

  // Both lists are sorted: one merge finds what ended and what began.
  size_t i = 0, j = 0;
  for (; i < pairs_.size() || j < scratch_.size();) {
    if (j == scratch_.size() || (i < pairs_.size() && pairs_[i] < scratch_[j])) {
      Enqueue(pairs_[i].overlap ? kOverlapEnd : kHitEnd, pairs_[i].a, pairs_[i].b);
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
    Enqueue(scratch_[j].overlap ? kOverlapBegin : kHitBegin, scratch_[j].a, scratch_[j].b);
  }
  pairs_.swap(scratch_);
}

void WorldImpl::EndPairsOf(ColliderRecord* r) {
  size_t w = 0;
  for (size_t i = 0; i < pairs_.size(); ++i) {
    const Pair& p = pairs_[i];
    if (p.a == r || p.b == r)
      Enqueue(p.overlap ? kOverlapEnd : kHitEnd, p.a, p.b);
    else
      pairs_[w++] = p;
  }
  pairs_.resize(w);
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
        case kHitBegin: c->OnHitBegin(other); break;
        case kHitEnd: c->OnHitEnd(other); break;
        case kOverlapBegin: c->OnOverlapBegin(other); break;
        case kOverlapEnd: c->OnOverlapEnd(other); break;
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
