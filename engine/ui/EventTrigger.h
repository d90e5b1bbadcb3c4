// Bound calls per pointer event (press effects of menu buttons). It observes: the events it has
// entries for run its calls and then go on to the control above, so a trigger on a button's child
// leaves press, selection and click to the button, and drags always reach a scroll view.
//
// Scene fields: "triggers": [{"eventID": PointerDown | PointerUp | PointerClick | PointerEnter |
// PointerExit, "callback": {"calls": [...]}}].
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflect.h"
#include "engine/ui/PointerHandler.h"

namespace morvane {

enum class EventTriggerType { PointerDown, PointerUp, PointerClick, PointerEnter, PointerExit };
MORVANE_ENUM_NAMES(EventTriggerType, "PointerDown", "PointerUp", "PointerClick", "PointerEnter",
                   "PointerExit")

/// Bound calls per pointer event, observing the events it has entries for.
class EventTrigger : public Component, public PointerHandler {
  MORVANE_COMPONENT(EventTrigger)
 public:
  /// One event and the calls it makes.
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    ActionEvent callback;
    void Reflect(Reflector& r);
  };
  std::vector<Entry> triggers;

  /// The entry for an event, added when missing.
  ActionEvent& Get(EventTriggerType type);

  uint32_t PointerEvents() const override;
  bool PassesEventsThrough() const override { return true; }
  void OnPointerDown(PointerEventData&) override { Fire(EventTriggerType::PointerDown); }
  void OnPointerUp(PointerEventData&) override { Fire(EventTriggerType::PointerUp); }
  void OnPointerClick(PointerEventData&) override { Fire(EventTriggerType::PointerClick); }
  void OnPointerEnter(PointerEventData&) override { Fire(EventTriggerType::PointerEnter); }
  void OnPointerExit(PointerEventData&) override { Fire(EventTriggerType::PointerExit); }
  void Reflect(Reflector& r) override;

 private:
  void Fire(EventTriggerType type);
};

}  // namespace morvane
