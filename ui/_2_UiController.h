// The interface root: the panels by name, the interface registry and the coin display's counters.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "framework/Sundries.h"

namespace morvane {

class Text;

class _2_UiController : public Component {
  MORVANE_COMPONENT(_2_UiController)
 public:
  static _2_UiController* Instance;

  /// The top interface panels by name ("PublicPanel", "MenuPanel", "GamingPanel", ...).
  ObjectGroup uiPanels;
  Sundries sundries;
  std::vector<ObjectPack> DialogBoxCases;
  /// Flying coins still to arrive.
  int64_t MoneySectionCount = 0;
  /// The value the coin display is counting towards.
  int64_t MoneyTarget = 0;
  /// The value the coin display shows.
  int64_t VirtualMoney = 0;

  /// Saved coins minus MoneyTarget: what the arrivals still have to count up.
  int64_t MoneyDiffer() const;
  /// The display shows Money from now on.
  void ResetVirtualMoney(int64_t Money);
  /// Adds SectionCount coins to the ones still flying (starts afresh when none are).
  void SetMoneyPerformance(int64_t SectionCount);
  /// One counting step of the display, run when a coin arrives; text may be null.
  void MoneyPerformance(Text* text);
  /// The text of "BasePanel" that says progress is not being saved.
  static constexpr const char* kSaveNoticeNode = "SaveNotice_Text";
  /// Shows (with its text) or hides that notice.
  void ShowSaveNotice(bool failing);

  void OnCreated() override;
  void OnDestroyed() override;
  /// Seeds the display with the saved coins.
  void OnFirstFrame() override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
