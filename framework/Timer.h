// Named count-down timers that tick with frame time.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "framework/NumberGroup.h"

namespace morvane {

/// The scene's count-downs. Per entry, intNumber is the paused flag (0 running) and floatNumber
/// the seconds left, which may end slightly below 0 and stay there until set again.
class Timer : public Component {
  MORVANE_COMPONENT(Timer)
 public:
  /// The scene's timer component, set when it is created.
  static Timer* Instance;

  NumberGroup timer;

  /// Sets the entry running with time seconds left (appended when missing).
  void AddTimer(const std::string& Name, float time);
  /// Creates the entry (running, 0) when missing; sets the time left unless time is 0 (the paused
  /// flag stays); returns the time left.
  float GetTimer(const std::string& Name, float time = 0);
  /// Creates the entry when missing; running for true, paused for false.
  void SetTimerState(const std::string& Name, bool State);
  /// The time left, removing the entry; 0 when missing.
  float RemoveTimer(const std::string& Name);
  /// That entry's time left, removing it.
  float RemoveTimer(const NumberPack& numberPack);

  void OnCreated() override;
  void OnDestroyed() override;
  /// Counts every running entry with time left down by the frame time.
  void OnFrame() override;
  void Reflect(Reflector& r) override;
};

}  // namespace morvane
