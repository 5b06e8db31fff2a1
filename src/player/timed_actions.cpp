/*
 * Decides when named actions are due and runs their callbacks. ClockText only reads the action
 * timers to build a caption, while RepeatingAction also writes them to begin the next wait.
 * DayAction works separately, on a whole day number kept in the obscured settings.
 */
#include "player/timed_actions.hpp"

#include <cmath>
#include <cstdio>

#include "platform/settings.hpp"
#include "player/action_timers.hpp"

namespace quillo {

const std::string& ClockText::update() {
  if (ActionTimers::IsActionAvailable(action, duration, availableFirstTime)) {
    text_ = contentWhenComplete;
    if (!completed_) {
      completed_ = true;
      if (onClockComplete) {
        onClockComplete();
      }
    }
    return text_;
  }
  // Rearms the completion callback for the next time the wait ends.
  completed_ = false;
  auto left = static_cast<long long>(duration) -
              static_cast<long long>(std::trunc(ActionTimers::GetActionDeltaTime(action)));
  left = std::max(0LL, left);
  char buf[48];
  // 3725 seconds left is shown as "01:02:05".
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", left / 3600, (left / 60) % 60, left % 60);
  text_ = buf;
  return text_;
}

void RepeatingAction::start() {
  // A stored time of 0 counts as never started. The time is then backdated: with a rate of 60 and
  // a first delay of 10 it becomes now - 50, leaving 10 seconds to wait.
  if (ActionTimers::GetActionTime(actionName) == 0.0) {
    ActionTimers::SetActionTime(actionName,
                                ActionTimers::GetCurrentTime() - repeatRateSeconds + inTimeSeconds);
  }
  UpdateAction();
}

void RepeatingAction::UpdateAction() {
  if (ActionTimers::IsActionAvailable(actionName, repeatRateSeconds, true)) {
    ActionTimers::SetActionTime(actionName);
    if (onActionReached) {
      onActionReached();
    }
  }
}

void DayAction::start() {
  auto& store = platform::Settings::current().obscured();
  std::string key = keyOf(actionName);
  auto today = static_cast<std::int32_t>(std::floor(ActionTimers::GetCurrentTimeInDays()));
  std::int32_t last = store.has(key) ? store.getInt(key) : -1;
  // A stored day in the future (the clock was set back) restarts the wait from
  // today rather than holding the action back until the clock catches up.
  if (last > today) {
    store.setInt(key, today);
    return;
  }
  // With an interval of 1, an action stored on day 100 is held back for the rest of that day and
  // fires on day 101.
  if (last < 0 || today - last >= dayInterval) {
    store.setInt(key, today);
    if (onActionReached) {
      onActionReached();
    }
  }
}

}  // namespace quillo
