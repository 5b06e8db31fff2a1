#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace quillo {

// The daily reward on trusted server time. A period starts at the first server
// time ever received and pays nothing; a reward is due once the server time is
// more than one day ("DailyTimeInSeconds") past the start of the current period.
// The device clock plays no part, so changing the phone's date changes nothing.
class DailyReward {
 public:
  struct Hooks {
    // The player record's lastClaimDailyRewardServerTime and its save.
    std::function<std::int64_t()> last_claim;
    std::function<void(std::int64_t)> set_last_claim_and_save;
    // Opens the daily-reward dialog (and plays its sound).
    std::function<void()> open_dialog;
  };

  explicit DailyReward(Hooks hooks) : hooks_(std::move(hooks)) {}

  // Hooks over the live player record (GameDataController) and its Save().
  static Hooks gameDataHooks(std::function<void()> open_dialog);

  // Runs the check; returns true when it opened the dialog.
  bool check();
  // Starts the next period at the server time of the last check (the award was given).
  void claim();

  bool hasReward() const { return has_reward_; }
  std::int64_t checkedServerTime() const { return server_time_; }

  // Reads the day length; a missing or broken value counts as 86400 seconds.
  static std::int64_t dayLengthSec();

  // Stores a received server time (seconds since 1601) under "CurServerTime_".
  static void storeServerTime(std::int64_t seconds_since_1601);
  static std::int64_t storedServerTime();

  static constexpr const char* kCurServerTime = "CurServerTime_";
  static constexpr const char* kDailyTimeInSeconds = "DailyTimeInSeconds";
  static constexpr const char* kLoadingIntroScene = "Loading Intro";

 private:
  Hooks hooks_;
  std::int64_t server_time_ = 0;
  bool has_reward_ = false;
};

// What the start-up sign-in does with a received server time: store it, then,
// outside the intro scene, run the daily-reward check.
void receiveServerTime(std::int64_t seconds_since_1601, std::string_view active_scene,
                       const std::function<void()>& daily_reward_check);

}  // namespace quillo
