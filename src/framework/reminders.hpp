#pragma once

namespace quillo {

// Whether the player wants reminders of the daily prize while the game is
// away. Off until the player turns it on in the settings; turning it off
// cancels every reminder already scheduled.
class Reminders {
 public:
  static constexpr const char* kKey = "RemindersOn";
  static bool On();
  static void SetOn(bool on);
};

}  // namespace quillo
