#pragma once

#include <string>
#include <string_view>

namespace quillo {

// When an action last happened on the device clock, and whether enough time has
// passed since. Times are seconds since 1970-01-01 00:00 of the device's local
// wall clock, kept in the obscured store under "<action>_time" as round-trip
// decimal text. These are the game's device-clock action timers (CUtils).
class ActionTimers {
 public:
  // Returns the device's local time in seconds since 1970, with fractions.
  static double GetCurrentTime();
  static double GetCurrentTimeInDays();
  static double GetCurrentTimeInMills();

  // Stores the current time (or `time`) as the action's last occurrence.
  static void SetActionTime(std::string_view action);
  static void SetActionTime(std::string_view action, double time);
  // Returns the stored time, 0 when none.
  static double GetActionTime(std::string_view action);

  // With no stored time: true when `availableFirstTime`, otherwise starts the
  // wait now and returns false. Else: whether at least `time` whole seconds have
  // passed. A stored time in the future (the clock was set back) restarts the
  // wait from now instead of locking the action until the clock catches up.
  static bool IsActionAvailable(std::string_view action, int time, bool availableFirstTime = true);

  // Returns the seconds since the stored time, 0 when none is stored.
  static double GetActionDeltaTime(std::string_view action);

  // Returns true when the rewarded-video allowance should be refilled: more than
  // half a day ("DailyTimeInSeconds") since the last "out_game" video reward, or
  // never one. The notification component asks this once when it starts.
  static bool VideoAllowanceWindowPassed();

  // Returns the store key of an action: the name followed by "_time".
  static std::string keyOf(std::string_view action) { return std::string(action) + "_time"; }
};

}  // namespace quillo
