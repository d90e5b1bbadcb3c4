// The in-round information layer kept from the earlier prototype, and live in the shipped game:
// the game uses its registry (name tags, markers, bonus numbers) and its node (the weapon gauge)
// every round. See legacy/README.md.
#pragma once

#include "engine/core/Component.h"
#include "framework/Sundries.h"

namespace morvane {

class _1_ViceUiController : public Component {
  MORVANE_COMPONENT(_1_ViceUiController)
 public:
  static _1_ViceUiController* Instance;
  Sundries sundries;

  void OnCreated() override { Instance = this; }
  void OnDestroyed() override {
    if (Instance == this) Instance = nullptr;
  }
  void Reflect(Reflector& r) override { r.Field("sundries", sundries); }
};

}  // namespace morvane
