// A capsule collider.
#pragma once

#include "engine/physics/Collider.h"

namespace morvane {

/// A capsule around `center` along a local axis; `height` includes both caps.
class CapsuleCollider : public Collider {
  MORVANE_COMPONENT(CapsuleCollider)
 public:
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  /// 0: x, 1: y, 2: z.
  int direction() const { return direction_; }
  void SetDirection(int axis);
  ColliderShape shape() const override;
  void Reflect(Reflector& r) override;

 private:
  Vec3 center_;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int32_t direction_ = 1;
};

}  // namespace morvane
