#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/component.hpp"

namespace CLI {
class App;
}

namespace quillo {

// Reminds the player of the daily prize while the game is away, when the
// player turned reminders on in the settings: leaving the game (pause or
// quit) schedules a ladder of eight reminders, 1 to 180 days ahead, and
// coming back cancels every one of them. At the end of its first
// frame it also gives back the rewarded-video allowance after half a day.
class NotificationController : public engine::Component {
 public:
  static constexpr std::array<double, 8> kDelaysDays{1.0, 2.0, 4.0, 7.0, 14.0, 30.0, 90.0, 180.0};
  static constexpr const char* kTitle = "❤️ زرور به کمک شما نیاز دارد! ❤️";
  static constexpr const char* kMessage =
      "جایزه‌ی روزانه‌تان آماده است؛ سر بزنید و "
      "بگیریدش!";
  static constexpr const char* kOutGameAction = "out_game";

  static inline NotificationController* instance = nullptr;

  bool ingame = false;

  void awake() override;
  void start() override;
  void onPause(bool paused) override;
  void onQuit() override;
  void onDestroy() override;

  void OutGame();
  void InGame();
  // Gives back the video allowance when more than half a day passed since the last video reward.
  static void ResetTimeVideoHint();

 private:
  engine::Routine FirstFrame();
};

// Adds `notifications list --data-dir D`: what is scheduled and when.
void addNotificationsCommand(CLI::App& root);

}  // namespace quillo
