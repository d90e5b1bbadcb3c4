// The interface root: the panels by name, the interface registry and the coin display's counters.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "framework/Sundries.h"

namespace morvane {

class _2_UiController : public Component {
  MORVANE_COMPONENT(_2_UiController)
 public:
  static _2_UiController* Instance;

  /// The top interface panels by name ("PublicPanel", "MenuPanel", "GamingPanel", ...).
  ObjectGroup uiPanels;
  Sundries sundries;
  std::vector<ObjectPack> DialogBoxCases;
  int64_t MoneySectionCount = 0;
  int64_t MoneyTarget = 0;
  int64_t VirtualMoney = 0;

  void OnCreated() override;
  void OnDestroyed() override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
