/*
 * Counts the day's rewarded videos in the player's record and refills them after a fixed window of
 * server time. Use spends one and opens the window, Left reads the count, and RefreshIfDue must be
 * called now and then for the refill to happen. The window's start is stored as text, with 0 for
 * no open window.
 */
#include "ads/video_allowance.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include <spdlog/spdlog.h>

#include "platform/settings.hpp"
#include "player/action_timers.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"

namespace quillo::ads {
namespace {

// The same number as RewardedVideos::kDailyAllowance; change both together.
constexpr int kFull = 3;

// Missing or unreadable text leaves v at 0, which reads as no open window.
std::int64_t windowStart() {
  const std::string text =
      platform::Settings::current().obscured().getString(VideoAllowance::kWindowStartKey);
  std::int64_t v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

void setWindowStart(std::int64_t v) {
  platform::Settings::current().obscured().setString(VideoAllowance::kWindowStartKey,
                                                     std::to_string(v));
}

}  // namespace

int VideoAllowance::Left() {
  GameDataController* g = GameDataController::instance;
  return g ? std::max(0, g->allowedVideoRewardNum.get()) : 0;
}

void VideoAllowance::Use() {
  GameDataController* g = GameDataController::instance;
  if (g == nullptr) {
    return;
  }
  const int left = std::max(0, g->allowedVideoRewardNum.get() - 1);
  g->allowedVideoRewardNum = left;
  // One allowance: the record, mirrored to its key.
  CurrencyHandler::SetAllowedVideoRewardNum(left);
  g->Save();
  // Later uses keep the first start. If the server time is still 0, RefreshIfDue opens the window
  // later.
  if (windowStart() == 0) {
    setWindowStart(CurrencyHandler::GetCurServerTime());
  }
  ActionTimers::SetActionTime("out_game");
}

bool VideoAllowance::RefreshIfDue() {
  GameDataController* g = GameDataController::instance;
  const std::int64_t now = CurrencyHandler::GetCurServerTime();
  const std::int64_t start = windowStart();
  if (g == nullptr || now <= 0) {
    return false;
  }
  if (start <= 0) {
    // Used before any trusted time was known: the window starts now.
    if (g->allowedVideoRewardNum.get() < kFull) {
      setWindowStart(now);
    }
    return false;
  }
  // A window opened at 100000 is due at 143200, which is 43200 seconds later; at 143199 nothing
  // changes.
  if (now - start < kWindowSec) {
    return false;
  }
  g->ResetAllowedVideoRewardNum();
  // Closes the window, so the next Use opens a fresh one.
  setWindowStart(0);
  spdlog::info("ads: the video allowance is back to {}", g->allowedVideoRewardNum.get());
  return true;
}

}  // namespace quillo::ads
