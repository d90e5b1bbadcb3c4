// Conversions between the engine's math types and Bullet's.
#pragma once

#include <LinearMath/btTransform.h>

#include "engine/core/Math.h"

namespace morvane::physics_internal {

inline btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform MakeTransform(Vec3 p, Quat q) {
  return btTransform(ToBt(q.Normalized()), ToBt(p));
}

inline bool SameTransform(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
         a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

/// Equal up to float noise (poses recomputed through node matrices differ in the last bits).
inline bool NearTransform(const btTransform& a, const btTransform& b) {
  const btScalar eps = 1e-6f;
  btVector3 d = a.getOrigin() - b.getOrigin();
  if (d.length2() > eps * eps * (1 + a.getOrigin().length2())) return false;
  for (int i = 0; i < 3; ++i)
    if ((a.getBasis()[i] - b.getBasis()[i]).length2() > eps * eps) return false;
  return true;
}

}  // namespace morvane::physics_internal
