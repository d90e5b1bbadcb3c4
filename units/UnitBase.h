// The minimal unit: team, action flag, hit points and heading.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace morvane {

class UnitBase : public Component {
  MORVANE_ABSTRACT_COMPONENT(UnitBase)
 public:
  /// Units with equal non-empty team names do not hurt each other.
  std::string Team;
  /// The unit obeys ordinary moves and stops and may swing on its own.
  bool canAction = true;
  /// 1 standing, 0 felled (a mount), -1 dead.
  int32_t Hp = 1;
  /// Heading in the ground plane.
  Vec3 Direction;

  /// The engine's instance number of this component.
  int32_t ID() const { return GetInstanceID(); }

  virtual void Init(int Hp_) { (void)Hp_; }
  virtual void Move(Vec3 direction, float speed, bool isTrue) {
    (void)direction;
    (void)speed;
    (void)isTrue;
  }
  virtual void StopMove() {}
  virtual void Attack() {}

  void Reflect(Reflector& r) override {
    r.Field("Team", Team);
    r.Field("canAction", canAction);
    r.Field("Hp", Hp);
    r.Field("Direction", Direction);
  }
};

}  // namespace morvane
