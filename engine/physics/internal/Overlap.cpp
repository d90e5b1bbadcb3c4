#include "engine/physics/internal/Overlap.h"

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace morvane::physics_internal {

namespace {

// Separating axes of two oriented boxes (the 15 axes of the classic test).
bool BoxBox(const btVector3& ea, const btTransform& A, const btVector3& eb, const btTransform& B) {
  const btMatrix3x3& ra = A.getBasis();
  btMatrix3x3 r = ra.transposeTimes(B.getBasis());     // b's axes in a's frame
  btVector3 t = (B.getOrigin() - A.getOrigin()) * ra;  // the offset in a's frame
  btScalar ar[3][3];
  const btScalar eps = 1e-6f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ar[i][j] = std::fabs(r[i][j]) + eps;
  for (int i = 0; i < 3; ++i) {
    btScalar rb = eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    btScalar ra2 = ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j];
    btScalar d = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(d) > ra2 + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      btScalar ra2 = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
      btScalar rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
      btScalar d = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(d) > ra2 + rb) return false;
    }
  }
  return true;
}

btScalar PointBoxDistance2(const btVector3& p, const btVector3& e, const btTransform& box) {
  btVector3 local = box.invXform(p);
  btVector3 d(0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    if (local[i] > e[i]) d[i] = local[i] - e[i];
    if (local[i] < -e[i]) d[i] = local[i] + e[i];
  }
  return d.length2();
}

btScalar PointSegmentDistance2(const btVector3& p, const btVector3& a, const btVector3& b) {
  btVector3 ab = b - a;
  btScalar len2 = ab.length2();
  btScalar t = len2 > 0 ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : btScalar(0);
  return (a + ab * t - p).length2();
}

btScalar SegmentSegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                                 const btVector3& q2) {
  btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  btScalar s = 0, t = 0;
  if (a <= SIMD_EPSILON && e <= SIMD_EPSILON) return r.length2();
  if (a <= SIMD_EPSILON) {
    t = btClamped(f / e, btScalar(0), btScalar(1));
  } else {
    btScalar c = d1.dot(r);
    if (e <= SIMD_EPSILON) {
      s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else {
      btScalar b = d1.dot(d2), denom = a * e - b * b;
      s = denom != 0 ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : btScalar(0);
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = btClamped((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

struct Segment {
  btVector3 a, b;
  btScalar radius;
};
Segment CapsuleSegment(const btCapsuleShape* c, const btTransform& t) {
  btVector3 up(0, 0, 0);
  up[c->getUpAxis()] = c->getHalfHeight();
  return {t * -up, t * up, c->getRadius()};
}

bool ConvexWithin(const btConvexShape* a, const btTransform& ta, const btConvexShape* b,
                  const btTransform& tb, btScalar gap) {
  btGjkEpaSolver2::sResults res;
  btVector3 guess = tb.getOrigin() - ta.getOrigin();
  if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
  // Distance works on the shapes without their margins; inside or failing means touching.
  if (!btGjkEpaSolver2::Distance(a, ta, b, tb, guess, res)) return true;
  return res.distance <= a->getMargin() + b->getMargin() + gap;
}

// The squared distance from the segment p + t d (t in [0, 1]) to the box of half extents e at the
// origin. Squared distance to a box is convex along a line and quadratic between the points where
// a coordinate crosses a face, so the least of each piece's own minimum is exact.
btScalar SegmentBoxDistance2(const btVector3& p, const btVector3& d, const btVector3& e) {
  auto at = [&](btScalar t) {
    btScalar s = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar x = p[i] + t * d[i];
      const btScalar out = x > e[i] ? x - e[i] : (x < -e[i] ? x + e[i] : btScalar(0));
      s += out * out;
    }
    return s;
  };
  btScalar cuts[8];
  int n = 0;
  cuts[n++] = 0;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) continue;
    for (btScalar face : {e[i], -e[i]}) {
      const btScalar t = (face - p[i]) / d[i];
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  }
  cuts[n++] = 1;
  std::sort(cuts + 1, cuts + n - 1);
  btScalar best = at(0);
  for (int k = 0; k + 1 < n; ++k) {
    const btScalar t0 = cuts[k], t1 = cuts[k + 1];
    const btScalar mid = (t0 + t1) * btScalar(0.5);
    btScalar num = 0, den = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar x = p[i] + mid * d[i];
      if (x > e[i]) {
        num += d[i] * (p[i] - e[i]);
        den += d[i] * d[i];
      } else if (x < -e[i]) {
        num += d[i] * (p[i] + e[i]);
        den += d[i] * d[i];
      }
    }
    const btScalar t = den > 0 ? btClamped(-num / den, t0, t1) : t0;
    best = std::min(best, std::min(at(t), at(t1)));
  }
  return best;
}

// A box against a capsule, the commonest pair of a swing (weapon boxes, rider capsules). It asks
// what the general test asks, margins included: the capsule's segment against the box without
// its margin, within both margins and the gap. The general test's distance is never below the
// exact one but can lie above it (by a tenth on a thin box), so only "apart" is answered here;
// the rest, and anything near the boundary, goes to the general test as before.
bool BoxCapsuleWithin(const btBoxShape* box, const btTransform& tb, const btCapsuleShape* cap,
                      const btTransform& tc, btScalar gap) {
  btVector3 up(0, 0, 0);
  up[cap->getUpAxis()] = cap->getHalfHeight();
  const btVector3 a = tb.invXform(tc * -up);
  const btVector3 b = tb.invXform(tc * up);
  const btScalar reach = box->getMargin() + cap->getMargin() + gap;
  const btVector3& e = box->getHalfExtentsWithoutMargin();
  const btScalar d2 = SegmentBoxDistance2(a, b - a, e);
  const btScalar band = btScalar(1e-3) * (1 + reach);
  if (btSqrt(d2) > reach + band) return false;
  // A segment running through the box with room to spare leaves the general test nothing to
  // find but "inside" (which it answers as touching): the shapes' difference holds a ball about
  // the origin, so no direction it searches can settle on a distance.
  if (d2 == 0) {
    const btVector3 inner = e - btVector3(band, band, band);
    if (inner.x() > 0 && inner.y() > 0 && inner.z() > 0 && SegmentBoxDistance2(a, b - a, inner) == 0)
      return true;
  }
  return ConvexWithin(box, tb, cap, tc, gap);
}

// Triangles of a surface near a convex shape, until one touches it.
struct TriangleProbe : public btTriangleCallback {
  const btConvexShape* convex;
  btTransform convexInSurface;
  btScalar gap;
  bool hit = false;
  void processTriangle(btVector3* v, int, int) override {
    if (hit) return;
    btTriangleShape tri(v[0], v[1], v[2]);
    tri.setMargin(0);
    hit = ConvexWithin(&tri, btTransform::getIdentity(), convex, convexInSurface, gap);
  }
};

bool SurfaceWithin(const btConcaveShape* surface, const btTransform& ts, const btConvexShape* c,
                   const btTransform& tc, btScalar gap) {
  TriangleProbe probe;
  probe.convex = c;
  probe.convexInSurface = ts.inverse() * tc;
  probe.gap = gap;
  btVector3 mn, mx;
  c->getAabb(probe.convexInSurface, mn, mx);
  mn -= btVector3(gap, gap, gap);
  mx += btVector3(gap, gap, gap);
  surface->processAllTriangles(&probe, mn, mx);
  return probe.hit;
}

}  // namespace

bool ShapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                   const btTransform& tb) {
  return ShapesWithin(a, ta, b, tb, 0);
}

bool ShapesWithin(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                  const btTransform& tb, btScalar gap) {
  if (a->isConcave() || b->isConcave()) {
    if (a->isConcave() && b->isConvex())
      return SurfaceWithin(static_cast<const btConcaveShape*>(a), ta, static_cast<const btConvexShape*>(b),
                           tb, gap);
    if (b->isConcave() && a->isConvex())
      return SurfaceWithin(static_cast<const btConcaveShape*>(b), tb, static_cast<const btConvexShape*>(a),
                           ta, gap);
    return false;
  }
  if (!a->isConvex() || !b->isConvex()) return false;
  // Order the pair so that box < sphere < capsule < anything else.
  auto rank = [](const btCollisionShape* s) {
    switch (s->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE:
        return 0;
      case SPHERE_SHAPE_PROXYTYPE:
        return 1;
      case CAPSULE_SHAPE_PROXYTYPE:
        return 2;
      default:
        return 3;
    }
  };
  const btTransform* pa = &ta;
  const btTransform* pb = &tb;
  if (rank(a) > rank(b)) {
    std::swap(a, b);
    std::swap(pa, pb);
  }
  const int ra = rank(a), rb = rank(b);
  if (ra == 0 && rb == 0)  // a gap widens one box (a little generous at its corners)
    return BoxBox(static_cast<const btBoxShape*>(a)->getHalfExtentsWithMargin() + btVector3(gap, gap, gap),
                  *pa, static_cast<const btBoxShape*>(b)->getHalfExtentsWithMargin(), *pb);
  if (ra == 0 && rb == 1) {
    btScalar r = static_cast<const btSphereShape*>(b)->getRadius() + gap;
    return PointBoxDistance2(pb->getOrigin(), static_cast<const btBoxShape*>(a)->getHalfExtentsWithMargin(),
                             *pa) <= r * r;
  }
  if (ra == 1 && rb == 1) {
    btScalar r = static_cast<const btSphereShape*>(a)->getRadius() +
                 static_cast<const btSphereShape*>(b)->getRadius() + gap;
    return (pa->getOrigin() - pb->getOrigin()).length2() <= r * r;
  }
  if (ra == 1 && rb == 2) {
    Segment s = CapsuleSegment(static_cast<const btCapsuleShape*>(b), *pb);
    btScalar r = s.radius + static_cast<const btSphereShape*>(a)->getRadius() + gap;
    return PointSegmentDistance2(pa->getOrigin(), s.a, s.b) <= r * r;
  }
  if (ra == 2 && rb == 2) {
    Segment s = CapsuleSegment(static_cast<const btCapsuleShape*>(a), *pa);
    Segment u = CapsuleSegment(static_cast<const btCapsuleShape*>(b), *pb);
    btScalar r = s.radius + u.radius + gap;
    return SegmentSegmentDistance2(s.a, s.b, u.a, u.b) <= r * r;
  }
  if (ra == 0 && rb == 2)
    return BoxCapsuleWithin(static_cast<const btBoxShape*>(a), *pa, static_cast<const btCapsuleShape*>(b),
                            *pb, gap);
  return ConvexWithin(static_cast<const btConvexShape*>(a), *pa, static_cast<const btConvexShape*>(b), *pb,
                      gap);
}

bool ConvexShapesWithin(const btConvexShape* a, const btTransform& ta, const btConvexShape* b,
                        const btTransform& tb, btScalar gap) {
  return ConvexWithin(a, ta, b, tb, gap);
}

}  // namespace morvane::physics_internal
