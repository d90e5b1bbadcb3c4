// Small helpers the units and the opponents share: per-unit keys, game events and timers.
// The hub and the timer component are scene content; without them events go nowhere and
// timers read as spent, which is what a scene without subscribers would see anyway.
#pragma once

#include <string>

#include "framework/BoxedValue.h"
#include "framework/DelayedAction.h"

namespace morvane {

class UnitBase;

namespace unit_hub {

/// The unit's decimal ID followed by word ("123Attack", "-7Roll").
std::string Key(const UnitBase* unit, const char* word);
/// Key(unit, word) written into out, reusing its room.
void KeyInto(std::string& out, const UnitBase* unit, const char* word);
/// Raises a game event on the hub.
void Raise(const std::string& name, UnitBase* target, UnitBase* source, BoxedValue value = {});
/// Timer::GetTimer.
float GetTimer(const std::string& key, float time = 0);
/// Timer::AddTimer (running, with time left).
void AddTimer(const std::string& key, float time);
/// Timer::SetTimerState.
void SetTimerState(const std::string& key, bool running);
/// Public::StopIE.
void StopIE(const std::string& name, ToDoType type);

}  // namespace unit_hub
}  // namespace morvane
