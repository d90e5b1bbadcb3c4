// The game events a test's hub raised, in order: the one recorder the small-world fixtures share.
#pragma once

#include <string>
#include <vector>

#include "framework/BoxedValue.h"
#include "framework/Public.h"

namespace morvane::test {

/// One game event as the hub delivered it.
struct RecordedEvent {
  std::string name;
  UnitBase* target = nullptr;
  UnitBase* source = nullptr;
  BoxedValue value;
};

/// Every game event raised since Listen (or the last clear()), in order; it reads as the list.
class EventRecorder : public std::vector<RecordedEvent> {
 public:
  /// Listens on the hub's game-event channel, after the handlers already there. The hub must not
  /// raise events once the recorder is gone.
  void Listen(Public& hub) {
    hub.event_UnitAndUnit.Subscribe(
        [this](const std::string& name, UnitBase* target, UnitBase* source, const BoxedValue& value) {
          push_back({name, target, source, value});
        });
  }
  /// The events of that name, in order.
  std::vector<RecordedEvent> Named(const std::string& name) const {
    std::vector<RecordedEvent> out;
    for (const RecordedEvent& e : *this)
      if (e.name == name) out.push_back(e);
    return out;
  }
  /// How many events of that name there were.
  int Count(const std::string& name) const { return static_cast<int>(Named(name).size()); }
};

}  // namespace morvane::test
