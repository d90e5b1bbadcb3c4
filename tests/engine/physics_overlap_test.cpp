#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/internal/Overlap.h"
#include "engine/physics/internal/WorldImpl.h"

namespace morvane {
namespace {

using physics_internal::ConvexShapesWithin;
using physics_internal::PairCache;
using physics_internal::ShapesWithin;

btTransform RandomPose(Random& rng, float spread) {
  btQuaternion q(rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f),
                 rng.Range(-1.0f, 1.0f));
  if (q.length2() < 1e-4f) q = btQuaternion::getIdentity();
  q.normalize();
  return btTransform(
      q, btVector3(rng.Range(-spread, spread), rng.Range(-spread, spread), rng.Range(-spread, spread)));
}

// The box-capsule shortcut answers as the general convex test does, in either order and with or
// without a gap, over poses spread around the touching distance: crossing, grazing a face, an
// edge or a corner, and apart.
TEST(ShapeOverlap, BoxAgainstCapsuleAgreesWithTheGeneralTest) {
  Random rng(7);
  int touching = 0, apart = 0;
  for (int i = 0; i < 20000; ++i) {
    btBoxShape box(btVector3(rng.Range(0.05f, 1.5f), rng.Range(0.05f, 1.5f), rng.Range(0.05f, 1.5f)));
    btCapsuleShape cap(rng.Range(0.05f, 0.6f), rng.Range(0.0f, 2.0f));
    const btTransform tb = RandomPose(rng, 0.5f);
    const btTransform tc = RandomPose(rng, 2.5f);
    const btScalar gap = (i % 3 == 0) ? 0.01f : 0.0f;
    const bool general = ConvexShapesWithin(&box, tb, &cap, tc, gap);
    ASSERT_EQ(ShapesWithin(&box, tb, &cap, tc, gap), general) << i;
    ASSERT_EQ(ShapesWithin(&cap, tc, &box, tb, gap), general) << i;
    (general ? touching : apart)++;
  }
  // Both answers come up often, so neither side of the boundary goes untested.
  EXPECT_GT(touching, 2000);
  EXPECT_GT(apart, 2000);
  // Capsules running through the box or just skimming inside a face: the shortcut that answers
  // "inside" without the general test must never claim a pair the general test finds apart.
  for (int i = 0; i < 20000; ++i) {
    btBoxShape box(btVector3(rng.Range(0.002f, 1.5f), rng.Range(0.002f, 1.5f), rng.Range(0.002f, 1.5f)));
    btCapsuleShape cap(rng.Range(0.01f, 0.6f), rng.Range(0.0f, 2.0f));
    const btTransform tb = RandomPose(rng, 0.2f);
    const btTransform tc = RandomPose(rng, 1.0f);
    const bool general = ConvexShapesWithin(&box, tb, &cap, tc, 0);
    ASSERT_EQ(ShapesWithin(&box, tb, &cap, tc, 0), general) << i;
    ASSERT_EQ(ShapesWithin(&cap, tc, &box, tb, 0), general) << i;
  }
}

// Cases picked by hand: a capsule through a box with both ends outside, one lying along a face
// just within and just beyond its reach, and one whose end nears a corner.
TEST(ShapeOverlap, BoxAgainstCapsuleByHand) {
  btBoxShape box(btVector3(1, 1, 1));
  const btScalar reach = box.getMargin();  // plus the capsule's radius
  btCapsuleShape cap(0.25f, 1.0f);         // up axis y, half height 0.5
  const btTransform id = btTransform::getIdentity();
  const btQuaternion sideways(btVector3(0, 0, 1), SIMD_HALF_PI);  // lies along x
  struct Case {
    const char* what;
    btTransform pose;
    bool within;
  };
  const btScalar inner = 1 - box.getMargin();  // the box without its margin
  const Case cases[] = {
      {"through, ends outside", btTransform(sideways, btVector3(0, 0, 0)), true},
      {"along the top, just within", btTransform(sideways, btVector3(0, inner + reach + 0.25f - 0.01f, 0)),
       true},
      {"along the top, just beyond", btTransform(sideways, btVector3(0, inner + reach + 0.25f + 0.01f, 0)),
       false},
      {"end near a corner, apart", btTransform(btQuaternion::getIdentity(), btVector3(1.4f, 2.0f, 1.4f)),
       false},
      {"end near a corner, touching", btTransform(btQuaternion::getIdentity(), btVector3(1.1f, 1.6f, 1.1f)),
       true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShapesWithin(&box, id, &cap, c.pose, 0), c.within) << c.what;
    EXPECT_EQ(ConvexShapesWithin(&box, id, &cap, c.pose, 0), c.within) << c.what;
  }
}

// What a removal leaves in the pair cache decides the order Bullet visits pairs in, and so the
// step's results: the world's cache must clean and remove exactly as Bullet's own does. Both get
// the same pairs, then lose the same objects one by one, and must agree on every pair, in order,
// with the same pairs still holding their algorithm.
TEST(PairCache, RemovesAndCleansLikeBulletsOwnCache) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  struct Marker : btCollisionAlgorithm {
    explicit Marker(const btCollisionAlgorithmConstructionInfo& ci) : btCollisionAlgorithm(ci) {}
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*,
                          const btDispatcherInfo&, btManifoldResult*) override {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
      return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}
  };
  constexpr int kProxies = 60;
  std::vector<btBroadphaseProxy> proxies(kProxies);
  for (int i = 0; i < kProxies; ++i) {
    proxies[i].m_uniqueId = i + 1;
    proxies[i].m_collisionFilterGroup = proxies[i].m_collisionFilterMask = -1;
  }
  auto ours = std::make_unique<PairCache>();
  auto bullets = std::make_unique<btHashedOverlappingPairCache>();
  btOverlappingPairCache* caches[] = {ours.get(), bullets.get()};
  Random rng(3);
  for (int n = 0; n < 600; ++n) {
    int a = rng.Range(0, kProxies), b = rng.Range(0, kProxies);
    if (a == b) continue;
    const bool withAlgorithm = rng.Range(0, 2) == 1;
    for (btOverlappingPairCache* c : caches) {
      btBroadphasePair* p = c->addOverlappingPair(&proxies[a], &proxies[b]);
      if (p && withAlgorithm && !p->m_algorithm) {
        btCollisionAlgorithmConstructionInfo ci(&dispatcher, 0);
        p->m_algorithm = new (dispatcher.allocateCollisionAlgorithm(sizeof(Marker))) Marker(ci);
      }
    }
  }
  auto same = [&] {
    const btBroadphasePairArray& x = ours->getOverlappingPairArray();
    const btBroadphasePairArray& y = bullets->getOverlappingPairArray();
    if (x.size() != y.size()) return false;
    for (int i = 0; i < x.size(); ++i)
      if (x[i].m_pProxy0->m_uniqueId != y[i].m_pProxy0->m_uniqueId ||
          x[i].m_pProxy1->m_uniqueId != y[i].m_pProxy1->m_uniqueId ||
          (x[i].m_algorithm == nullptr) != (y[i].m_algorithm == nullptr))
        return false;
    return true;
  };
  ASSERT_GT(ours->getNumOverlappingPairs(), 300);
  ASSERT_TRUE(same());
  for (int k = 0; k < kProxies; k += 3) {
    btBroadphaseProxy* gone = &proxies[(k * 7) % kProxies];
    // As the world removes an object: its pairs' algorithms are freed, then the pairs go. Now and
    // then a pair is added in between, or the cleaning is left out, as nothing in the world does.
    if (k % 4 != 1)
      for (btOverlappingPairCache* c : caches) c->cleanProxyFromPairs(gone, &dispatcher);
    ASSERT_TRUE(same()) << "clean " << k;
    if (k % 5 == 2)
      for (btOverlappingPairCache* c : caches) c->addOverlappingPair(gone, &proxies[(k + 1) % kProxies]);
    for (btOverlappingPairCache* c : caches) c->removeOverlappingPairsContainingProxy(gone, &dispatcher);
    ASSERT_TRUE(same()) << "remove " << k;
    for (int i = 0; i < ours->getNumOverlappingPairs(); ++i) {
      const btBroadphasePair& p = ours->getOverlappingPairArray()[i];
      ASSERT_TRUE(p.m_pProxy0 != gone && p.m_pProxy1 != gone);
    }
  }
  EXPECT_GT(ours->getNumOverlappingPairs(), 20);  // some are left to compare to the end
  for (btOverlappingPairCache* c : caches)
    for (btBroadphaseProxy& p : proxies) c->cleanProxyFromPairs(&p, &dispatcher);
}

}  // namespace
}  // namespace morvane
