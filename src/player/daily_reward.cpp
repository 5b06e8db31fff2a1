#include "player/daily_reward.hpp"

#include "platform/settings.hpp"

namespace quillo {

std::int64_t DailyReward::dayLengthSec() {
  std::int64_t day = platform::Settings::current().obscured().getInt(kDailyTimeInSeconds);
  // Zero would offer a reward on every check.
  return day > 0 ? day : 86400;
}

void DailyReward::storeServerTime(std::int64_t seconds_since_1601) {
  platform::Settings::current().obscured().setLong(kCurServerTime, seconds_since_1601);
}

std::int64_t DailyReward::storedServerTime() {
  return platform::Settings::current().obscured().getLong(kCurServerTime);
}

bool DailyReward::check() {
  server_time_ = storedServerTime();
  if (server_time_ <= 0) {
    return false;
  }
  std::int64_t last = hooks_.last_claim ? hooks_.last_claim() : 0;
  if (last == 0) {
    if (hooks_.set_last_claim_and_save) {
      hooks_.set_last_claim_and_save(server_time_);
    }
    return false;
  }
  if (server_time_ - last > dayLengthSec()) {
    if (hooks_.open_dialog) {
      hooks_.open_dialog();
    }
    has_reward_ = true;
    return true;
  }
  return false;
}

void DailyReward::claim() {
  if (server_time_ > 0 && hooks_.set_last_claim_and_save) {
    hooks_.set_last_claim_and_save(server_time_);
  }
  has_reward_ = false;
}

void receiveServerTime(std::int64_t seconds_since_1601, std::string_view active_scene,
                       const std::function<void()>& daily_reward_check) {
  DailyReward::storeServerTime(seconds_since_1601);
  if (active_scene != DailyReward::kLoadingIntroScene && daily_reward_check) {
    daily_reward_check();
  }
}

}  // namespace quillo
