#pragma once

#include <functional>
#include <string>

namespace quillo {

// A countdown caption on an action timer: while the action is not available it
// shows the time left of `duration` as "hh:mm:ss"; once available it shows
// `contentWhenComplete` and calls `onClockComplete` (once per completion).
class ClockText {
 public:
  std::string action;
  int duration = 0;  // seconds
  std::string contentWhenComplete;
  bool availableFirstTime = true;
  std::function<void()> onClockComplete;

  // Runs once per frame; returns the caption to show.
  const std::string& update();
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool completed_ = false;
};

// An action that comes back every `repeatRateSeconds`, the first time
// `inTimeSeconds` after the very first start.
class RepeatingAction {
 public:
  std::string actionName;
  int repeatRateSeconds = 0;
  int inTimeSeconds = 0;
  std::function<void()> onActionReached;

  void start();
  // Fires the action when it is due and starts the next wait.
  void UpdateAction();
};

// An action that fires at start when at least `dayInterval` device-clock days
// have passed since it last fired (always the first time). The day is kept in
// the obscured store under "day_action_<name>".
class DayAction {
 public:
  int dayInterval = 1;
  std::string actionName;
  std::function<void()> onActionReached;

  void start();
  static std::string keyOf(const std::string& action) { return "day_action_" + action; }
};

}  // namespace quillo
