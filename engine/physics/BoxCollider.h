// An oriented box collider.
#pragma once

#include "engine/physics/Collider.h"

namespace morvane {

/// A box of `size` around `center`, both in the node's local space.
class BoxCollider : public Collider {
  MORVANE_COMPONENT(BoxCollider)
 public:
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c);
  Vec3 size() const { return size_; }
  void SetSize(Vec3 s);
  ColliderShape shape() const override;
  void Reflect(Reflector& r) override;

 private:
  Vec3 center_;
  Vec3 size_{1, 1, 1};
};

}  // namespace morvane
