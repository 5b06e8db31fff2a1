/*
 * Decides when a daily reward is due by comparing the stored server time with the start of the
 * current period, which it reaches through hooks. check() copies the server time into
 * server_time_, and claim() uses that copy as the next period's start, so check() has to come
 * first.
 */
#include "player/daily_reward.hpp"

#include <spdlog/spdlog.h>

#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"

namespace quillo {

std::int64_t DailyReward::dayLengthSec() {
  std::int64_t day = CurrencyHandler::GetDailyTimeInSeconds();
  // Zero would offer a reward on every check.
  return day > 0 ? day : 86400;
}

void DailyReward::storeServerTime(std::int64_t seconds_since_1601) {
  CurrencyHandler::SetCurServerTime(seconds_since_1601);
}

std::int64_t DailyReward::storedServerTime() {
  return CurrencyHandler::GetCurServerTime();
}

bool DailyReward::check() {
  server_time_ = storedServerTime();
  // Without a positive server time nothing is decided, and no period is started.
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
  // The comparison is strict: with a period start of 1000 and a day of 86400, 87400 pays nothing
  // and 87401 is due.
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

DailyReward::Hooks DailyReward::gameDataHooks(std::function<void()> open_dialog) {
  Hooks hooks;
  hooks.last_claim = [] {
    GameDataController* data = GameDataController::instance;
    return data ? static_cast<std::int64_t>(data->lastClaimDailyRewardServerTime) : std::int64_t{0};
  };
  hooks.set_last_claim_and_save = [](std::int64_t server_time) {
    GameDataController* data = GameDataController::instance;
    if (data == nullptr) {
      spdlog::error("time: no player record; daily reward period not saved");
      return;
    }
    data->lastClaimDailyRewardServerTime = server_time;
    data->Save();
  };
  hooks.open_dialog = std::move(open_dialog);
  return hooks;
}

void receiveServerTime(std::int64_t seconds_since_1601, std::string_view active_scene,
                       const std::function<void()>& daily_reward_check) {
  // Stored first, since check() reads the time back from the store; in the intro scene the time is
  // kept but no check runs.
  DailyReward::storeServerTime(seconds_since_1601);
  if (active_scene != DailyReward::kLoadingIntroScene && daily_reward_check) {
    daily_reward_check();
  }
}

}  // namespace quillo
