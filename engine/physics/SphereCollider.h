// A sphere collider.
#pragma once

#include "engine/physics/Collider.h"

namespace morvane {

/// A sphere around `center`; the radius grows with the largest axis of the node's scale.
class SphereCollider : public Collider {
  MORVANE_COMPONENT(SphereCollider)
 public:
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  ColliderShape shape() const override;
  void Reflect(Reflector& r) override;

 private:
  Vec3 center_;
  float radius_ = 0.5f;
};

}  // namespace morvane
