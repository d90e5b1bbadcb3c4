/*
 * Keeps the frame clock and turns calendar dates into Unix seconds and back. BeginFrame advances
 * the scaled and unscaled totals, and the getters in the header read what it left. LocalNow and
 * UtcNow ask a replacement clock if one is set, else the system clock.
 */
#include "engine/core/Time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace morvane {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March here, so a leap day falls at the end of its year and January and
  // February belong to the year before. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and
  // doe 135080; 584388 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

DateTime FromTm(const std::tm& t, int ms) {
  return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms};
}

}  // namespace

int64_t DateTime::ToUnixSeconds() const {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
         minute * 60 + second;
}

DateTime DateTime::FromUnixSeconds(int64_t s) {
  std::time_t t = static_cast<std::time_t>(s);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return FromTm(tm, 0);
}

std::string DateTime::ShortDate() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", month, day, year);
  return buf;
}

DateTime Time::LocalNow() const {
  if (localClock_) return localClock_();
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return FromTm(tm, ms);
}

DateTime Time::UtcNow() const {
  if (utcClock_) return utcClock_();
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return FromTm(tm, ms);
}

void Time::BeginFrame(float realDelta) {
  // The limit holds for unscaled time too: a stall of 0.5 s advances both clocks as if 1/3 s had
  // passed. With a time scale of 0 only the unscaled one moves.
  if (realDelta > kMaximumDeltaTime) realDelta = kMaximumDeltaTime;
  if (realDelta < 0) realDelta = 0;
  unscaledDeltaTime_ = realDelta;
  deltaTime_ = realDelta * timeScale_;
  unscaledTime_ += realDelta;
  time_ += deltaTime_;
  ++frameCount_;
}

}  // namespace morvane
