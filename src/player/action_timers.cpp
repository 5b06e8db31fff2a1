#include "player/action_timers.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "platform/device_clock.hpp"
#include "platform/settings.hpp"
#include "player/currency_handler.hpp"

namespace quillo {

namespace {

// Shortest text that reads back to the same double.
std::string roundTrip(double v) {
  char buf[64];
#if defined(__cpp_lib_to_chars) || defined(__GLIBCXX__)
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
#else
  // The web toolchain's library has no floating-point to_chars: the fewest
  // digits that read back the same.
  if (!std::isfinite(v)) {
    return "0";
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) {
      break;
    }
  }
  return buf;
#endif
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
#if defined(__cpp_lib_to_chars) || defined(__GLIBCXX__)
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  const bool whole = ec == std::errc() && end == text.data() + text.size();
#else
  // No floating-point from_chars on the web; the C locale's strtod reads the same.
  char* end = nullptr;
  v = std::strtod(text.c_str(), &end);
  const bool whole = end == text.c_str() + text.size() && !text.empty() &&
                     !std::isspace(static_cast<unsigned char>(text[0]));
#endif
  if (!whole || !std::isfinite(v)) {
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
