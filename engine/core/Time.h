// Frame time, time scale and the injectable local and UTC clocks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace morvane {

/// A calendar date and time of day.
struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int millisecond = 0;
  /// Seconds since 1970-01-01 00:00:00 of this date and time read as UTC.
  int64_t ToUnixSeconds() const;
  static DateTime FromUnixSeconds(int64_t s);
  /// "MM/dd/yyyy".
  std::string ShortDate() const;
};

/// Frame time of the scene. All game time is scaled time unless it says unscaled.
class Time {
 public:
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  float time() const { return time_; }
  float unscaledTime() const { return unscaledTime_; }
  int64_t frameCount() const { return frameCount_; }
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int f) { targetFrameRate_ = f; }

  /// The current local and UTC date and time; tests replace the clocks.
  DateTime LocalNow() const;
  DateTime UtcNow() const;
  void SetLocalClock(std::function<DateTime()> c) { localClock_ = std::move(c); }
  void SetUtcClock(std::function<DateTime()> c) { utcClock_ = std::move(c); }

  /// Called by the scene at the start of a frame with the real elapsed time.
  void BeginFrame(float realDelta);

 private:
  float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1, time_ = 0, unscaledTime_ = 0;
  int64_t frameCount_ = 0;
  int targetFrameRate_ = 60;
  std::function<DateTime()> localClock_, utcClock_;
};

}  // namespace morvane
