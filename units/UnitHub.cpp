/*
 * Passes events, timers and stop requests on to the scene's Public and Timer instances, testing
 * for the instance on each call, and builds the strings that keep one unit's timers and tasks
 * apart from another's.
 */
#include "units/UnitHub.h"

#include "framework/Public.h"
#include "framework/Timer.h"
#include "units/UnitBase.h"

namespace morvane::unit_hub {

// A word must not begin with a digit: unit 1 with "2A" and unit 12 with "A" would share the key
// "12A".
std::string Key(const UnitBase* unit, const char* word) {
  return std::to_string(unit->ID()) + word;
}

void KeyInto(std::string& out, const UnitBase* unit, const char* word) {
  out.assign(std::to_string(unit->ID()));
  out += word;
}

void Raise(const std::string& name, UnitBase* target, UnitBase* source, BoxedValue value) {
  if (Public::Instance) Public::Instance->Event(name, target, source, value);
}

float GetTimer(const std::string& key, float time) {
  return Timer::Instance ? Timer::Instance->GetTimer(key, time) : 0.0f;
}

void AddTimer(const std::string& key, float time) {
  if (Timer::Instance) Timer::Instance->AddTimer(key, time);
}

void SetTimerState(const std::string& key, bool running) {
  if (Timer::Instance) Timer::Instance->SetTimerState(key, running);
}

void StopIE(const std::string& name, ToDoType type) {
  if (Public::Instance) Public::Instance->StopIE(name, type);
}

}  // namespace morvane::unit_hub
