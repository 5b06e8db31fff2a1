/*
 * Keeps the last time of each action as text in the obscured store and compares it with the
 * device's local clock. Reading turns absent or unusable text into 0, and the availability and
 * elapsed-time checks take that 0 to mean no stored time.
 */
#include "player/action_timers.hpp"

#include <charconv>
#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/device_clock.hpp"
#include "platform/settings.hpp"
#include "player/currency_handler.hpp"

namespace quillo {

namespace {

// Shortest text that reads back to the same double.
std::string roundTrip(double v) {
  char buf[64];
  // to_chars writes no terminator, so the string is built from the returned end.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

double ActionTimers::GetCurrentTime() {
  return platform::DeviceClock::nowLocalSec();
}

double ActionTimers::GetCurrentTimeInDays() {
  return GetCurrentTime() / 86400.0;
}

double ActionTimers::GetCurrentTimeInMills() {
  return GetCurrentTime() * 1000.0;
}

void ActionTimers::SetActionTime(std::string_view action) {
  SetActionTime(action, GetCurrentTime());
}

void ActionTimers::SetActionTime(std::string_view action, double time) {
  platform::Settings::current().obscured().setString(keyOf(action), roundTrip(time));
}

double ActionTimers::GetActionTime(std::string_view action) {
  std::string text = platform::Settings::current().obscured().getString(keyOf(action));
  if (text.empty()) {
    return 0.0;
  }
  double v = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must parse, so "12x" is refused; from_chars also accepts "inf" and "nan", hence
  // the finite check.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
    spdlog::warn("time: stored action time of {} is not a number; treated as none", action);
    return 0.0;
  }
  return v;
}

bool ActionTimers::IsActionAvailable(std::string_view action, int time, bool availableFirstTime) {
  double stored = GetActionTime(action);
  double now = GetCurrentTime();
  if (stored == 0.0) {
    if (availableFirstTime) {
      return true;
    }
    SetActionTime(action, now);
    return false;
  }
  if (stored > now) {
    SetActionTime(action, now);
    // After the restart no time has passed, so only a wait of zero or less is already over.
    return time <= 0;
  }
  // Fractions are dropped: with time 60, 59.9 elapsed seconds become 59 and the action stays
  // unavailable.
  return std::trunc(now - stored) >= static_cast<double>(time);
}

double ActionTimers::GetActionDeltaTime(std::string_view action) {
  double stored = GetActionTime(action);
  if (stored == 0.0) {
    return 0.0;
  }
  return GetCurrentTime() - stored;
}

bool ActionTimers::VideoAllowanceWindowPassed() {
  double day = CurrencyHandler::GetDailyTimeInSeconds();
  if (day <= 0) {
    day = 86400;  // a missing day length must not refill on every start
  }
  // With a day of 86400 this needs more than 43200 seconds. A missing time reads 0, which makes
  // the quotient huge.
  return (GetCurrentTime() - GetActionTime("out_game")) / day > 0.5;
}

}  // namespace quillo
