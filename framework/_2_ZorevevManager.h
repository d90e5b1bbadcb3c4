// The shipped device profile: adds the game's switches.
#pragma once

#include "framework/ZorevevBase.h"

namespace morvane {

class _2_ZorevevManager : public ZorevevBase {
  MORVANE_COMPONENT(_2_ZorevevManager)
 public:
  static _2_ZorevevManager* Instance;

  /// Read by the riding rule.
  bool isHumanCentipede = false;

  void OnCreated() override;
  void OnDestroyed() override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
