#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/physics/internal/Overlap.h"

namespace morvane {
namespace {

using physics_internal::ConvexShapesWithin;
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

}  // namespace
}  // namespace morvane
