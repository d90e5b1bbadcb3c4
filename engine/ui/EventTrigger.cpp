/*
 * Turns pointer callbacks into stored calls: the entries in triggers decide both which events are
 * reported as wanted and which calls run when one arrives.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(EventTrigger);

void EventTrigger::Entry::Reflect(Reflector& r) {
  r.Field("eventID", eventID);
  r.Field("callback", callback);
}

// The returned reference points into the triggers vector, so adding another entry later may
// invalidate it.
ActionEvent& EventTrigger::Get(EventTriggerType type) {
  for (Entry& e : triggers)
    if (e.eventID == type) return e.callback;
  triggers.push_back({type, {}});
  return triggers.back().callback;
}

uint32_t EventTrigger::PointerEvents() const {
  // Indexed by EventTriggerType, so the order must match the enum; an eventID beyond the table
  // adds no bit.
  static constexpr uint32_t kBits[] = {kPointerDown, kPointerUp, kPointerClick, kPointerEnter, kPointerExit};
  uint32_t m = 0;
  for (const Entry& e : triggers) {
    auto i = static_cast<size_t>(e.eventID);
    if (i < 5) m |= kBits[i];
  }
  return m;
}

void EventTrigger::Fire(EventTriggerType type) {
  // A copy: a call may change the entries while they run.
  std::vector<ActionEvent> hits;
  for (const Entry& e : triggers)
    if (e.eventID == type) hits.push_back(e.callback);
  for (ActionEvent& a : hits) a.Invoke();
}

void EventTrigger::Reflect(Reflector& r) {
  r.Field("triggers", triggers);
}

}  // namespace morvane
