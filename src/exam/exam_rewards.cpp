/*
 * Pays league points and coins for a scored run and keeps a best score per settings key. Both
 * paying methods test scored_ themselves, so callers need not.
 */
#include "exam/exam_rewards.hpp"

#include <spdlog/spdlog.h>

#include "exam/exam_run.hpp"
#include "platform/settings.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"

namespace quillo::exam {

void ExamRewards::RightAnswer(int points) const {
  if (!scored_ || points <= 0) {
    return;
  }
  CurrencyHandler::SetUserLeagueScore(CurrencyHandler::GetUserLeagueScore() + points);
}

int ExamRewards::PayPrize(const ExamRun& run) const {
  const int prize = run.Prize();
  if (!scored_ || prize <= 0) {
    return 0;
  }
  if (!CurrencyController::GrantCoins(prize)) {
    spdlog::warn("exam: the coin check failed; the prize of {} is not paid", prize);
    // The caller gets the coins really paid, not the amount due.
    return 0;
  }
  spdlog::info("exam: paid {} coins for {} right answers", prize, run.Right());
  return prize;
}

int ExamRewards::BestScore(const std::string& key) {
  return key.empty() ? 0 : platform::Settings::current().plain().getInt(key, 0);
}

int ExamRewards::KeepBestScore(const std::string& key, int score) {
  if (key.empty()) {
    return score;
  }
  const int best = BestScore(key);
  // Only a higher score is written: with 300 stored, 300 changes nothing and 310 replaces it.
  if (score > best) {
    platform::Settings::current().plain().setInt(key, score);
    return score;
  }
  return best;
}

}  // namespace quillo::exam
