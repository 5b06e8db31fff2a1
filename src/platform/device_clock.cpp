/*
 * Computes the game's time from the system clock, or from a frozen base, plus an offset. Local
 * time is that UTC value with either a fixed zone offset or the system's added. All settings sit
 * in one shared state, read and changed under its mutex.
 */
#include "platform/device_clock.hpp"

#include <ctime>
#include <mutex>
#include <optional>

namespace platform {
namespace {

struct ClockState {
  std::mutex mutex;
  double offset_sec = 0.0;
  std::optional<double> frozen_utc_sec;
  std::optional<double> zone_offset_sec;
};

ClockState& state() {
  static ClockState s;
  return s;
}

double realUtcSec() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Gives seconds east of UTC for that very moment, daylight saving included: 3600 where local time
// is one hour ahead.
double systemZoneOffsetSec(double utc_sec) {
  std::time_t t = static_cast<std::time_t>(utc_sec);
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<double>(local.tm_gmtoff);
}

}  // namespace

double DeviceClock::nowUtcSec() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  double base = s.frozen_utc_sec ? *s.frozen_utc_sec : realUtcSec();
  return base + s.offset_sec;
}

double DeviceClock::nowLocalSec() {
  // Must come before the lock below: nowUtcSec() takes the same mutex, which one thread cannot
  // lock twice.
  double utc = nowUtcSec();
  auto& s = state();
  std::lock_guard lock(s.mutex);
  double zone = s.zone_offset_sec ? *s.zone_offset_sec : systemZoneOffsetSec(utc);
  return utc + zone;
}

void DeviceClock::advance(double delta_sec) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Moves a frozen clock too: after freezeAt(1000), advance(60) makes it read 1060.
  s.offset_sec += delta_sec;
}

void DeviceClock::freezeAt(double utc_sec) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.frozen_utc_sec = utc_sec;
  // Earlier shifts are dropped so the clock reads exactly utc_sec.
  s.offset_sec = 0.0;
}

void DeviceClock::unfreeze() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.frozen_utc_sec.reset();
  s.offset_sec = 0.0;
}

double DeviceClock::offsetSec() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.offset_sec;
}

void DeviceClock::setZoneOffsetSec(double zone_offset_sec) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.zone_offset_sec = zone_offset_sec;
}

void DeviceClock::useSystemZone() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.zone_offset_sec.reset();
}

}  // namespace platform
