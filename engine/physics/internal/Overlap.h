// Yes-or-no overlap tests between Bullet shapes, for triggers and overlap queries: they need no
// contact points, and skipping the penetration solver makes deep overlaps cheap.
#pragma once

#include <LinearMath/btTransform.h>

class btCollisionShape;
class btConvexShape;

namespace morvane::physics_internal {

/// Whether two shapes overlap or touch. Convex shapes against each other or against a triangle
/// surface; two surfaces never overlap.
bool ShapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                   const btTransform& tb);

/// Whether two shapes are within gap of each other (overlapping counts), with the same pairings.
bool ShapesWithin(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                  const btTransform& tb, btScalar gap);

/// The general convex test (GJK) that the shortcuts for simple pairs must agree with.
bool ConvexShapesWithin(const btConvexShape* a, const btTransform& ta, const btConvexShape* b,
                        const btTransform& tb, btScalar gap);

}  // namespace morvane::physics_internal
