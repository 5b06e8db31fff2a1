#pragma once

#include <chrono>

namespace platform {

// The device's wall clock as the game sees it. Everything that asks "what time
// is it on the phone" goes through here, so tests and the headless driver can
// move the clock (a player changing the phone's date) without touching the OS.
class DeviceClock {
 public:
  // Returns the device time in seconds since 1970-01-01 00:00 UTC.
  static double nowUtcSec();
  // Returns the device's local wall-clock time in seconds since 1970-01-01 00:00
  // of local time (what a phone shows, time zone applied).
  static double nowLocalSec();
  // Moves the device clock by the given seconds (may be negative).
  static void advance(double delta_sec);
  // Freezes the clock at the given UTC time (tests); nullopt-like reset with unfreeze().
  static void freezeAt(double utc_sec);
  static void unfreeze();
  // Returns the current offset applied to the real clock.
  static double offsetSec();
  // Sets the local-time offset from UTC in seconds (tests); by default the OS zone is used.
  static void setZoneOffsetSec(double zone_offset_sec);
  static void useSystemZone();
};

}  // namespace platform
