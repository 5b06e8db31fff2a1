#include "player/user_level.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"

namespace quillo {

// With a step of 100, level 1 needs 25, level 2 needs 125 and level 3 needs 225.
float UserLevelRules::RequireScore(int level, int step_score) {
  const float s = static_cast<float>(step_score);
  return s * static_cast<float>(level - 1) + 0.25f * s;
}

// With a step prize of 25, level 2 pays 25 and level 3 pays 38, rounded up from 37.5.
std::int32_t UserLevelRules::PrizeCoins(int level, int step_prize) {
  const double p = step_prize;
  return static_cast<std::int32_t>(std::ceil(p + p * (level - 2) * 0.5));
}

// Levels below 1 share the first title, so the index stays within 0 to 9.
int UserLevelRules::RankIndex(int level) {
  return std::clamp(level, 1, 10) - 1;
}

const std::array<std::string, 10>& UserLevelRules::Nicknames() {
  // Rank titles from novice to master of words; the word-stack promotion
  // shows the same ladder.
  static const std::array<std::string, 10> names = {"نوآموز",
                                                    "واژه‌یاب",
                                                    "جویای واژه",
                                                    "واژه‌شناس",
                                                    "واژه‌ساز",
                                                    "واژه‌پرداز",
                                                    "سخن‌دان",
                                                    "ادیب",
                                                    "استاد سخن",
                                                    "استاد واژه‌ها"};
  return names;
}

// The amount is dropped when there is no game data controller. The bar is not touched here;
// update() picks up the new score.
void UserLevelProgress::UpdateUserLevelMount(float amount) {
  if (GameDataController* g = GameDataController::instance) {
    g->playerIncurrentLevelScore = g->playerIncurrentLevelScore.get() + amount;
  }
}

float UserLevelProgress::TargetFill() {
  GameDataController* g = GameDataController::instance;
  if (g == nullptr) {
    return 0.f;
  }
  const float need =
      UserLevelRules::RequireScore(g->currentLevel, CurrencyHandler::GetFirstLevelStepScore());
  // Guards the division below; a step score of 0 leaves the bar empty.
  if (need <= 0.f) {
    return 0.f;
  }
  return std::clamp(g->playerIncurrentLevelScore.get() / need, 0.f, 1.f);
}

void UserLevelProgress::awake() {
  if (instance == nullptr) {
    instance = this;
  }
}

void UserLevelProgress::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void UserLevelProgress::start() {
  UserLevelShow();
}

void UserLevelProgress::UserLevelShow() {
  GameDataController* g = GameDataController::instance;
  userLevelNum = g ? g->currentLevel.get() : 1;
  nextLevelRequireScore =
      UserLevelRules::RequireScore(userLevelNum, CurrencyHandler::GetFirstLevelStepScore());
  levelValue = TargetFill();
  if (onRefresh) {
    onRefresh();
  }
}

void UserLevelProgress::update() {
  GameDataController* g = GameDataController::instance;
  if (g == nullptr) {
    return;
  }
  const float target = TargetFill();
  // Scaled by frame time: a 0.02 s frame moves the bar by 0.002.
  const float step = kFillPerSec * static_cast<float>(engine::App::get().time().deltaTime);
  const float before = levelValue;
  // Landing exactly on the target prevents overshoot and lets the full bar be compared with 1
  // exactly below.
  if (std::abs(target - levelValue) <= step) {
    levelValue = target;
  } else {
    levelValue += target > levelValue ? step : -step;
  }
  if (levelValue != before && onRefresh) {
    onRefresh();
  }
  // The score test keeps a full bar from raising the level when no score has been gathered.
  if (levelValue == 1.f && g->playerIncurrentLevelScore.get() != 0.f) {
    LevelUp();
  }
}

// Needs a live GameDataController, which update() has checked. Score, level and reward flag are
// all changed before the single Save(), and the shown values are updated before the callbacks, so
// listeners see the new level.
void UserLevelProgress::LevelUp() {
  GameDataController& g = *GameDataController::instance;
  // Score above the requirement is not carried into the next level.
  g.playerIncurrentLevelScore = 0.f;
  g.currentLevel = g.currentLevel.get() + 1;
  g.hasLevelUpReward = true;
  g.Save();
  userLevelNum = g.currentLevel;
  nextLevelRequireScore =
      UserLevelRules::RequireScore(userLevelNum, CurrencyHandler::GetFirstLevelStepScore());
  levelValue = 0.f;
  spdlog::info("player: level up to {}", userLevelNum);
  if (onLevelUp) {
    onLevelUp(userLevelNum);
  }
  if (onRefresh) {
    onRefresh();
  }
}

// The level has already been raised when the prize is pending, so going from level 1 to 2 pays the
// level 2 prize.
std::int32_t LevelUpPrize::CoinMount() {
  GameDataController* g = GameDataController::instance;
  const int level = g ? g->currentLevel.get() : 1;
  return UserLevelRules::PrizeCoins(level, CurrencyHandler::GetFirstLevelStepPrize());
}

std::int32_t LevelUpPrize::Claim() {
  GameDataController* g = GameDataController::instance;
  // The flag is what stops a second claim from paying again.
  if (g == nullptr || !g->hasLevelUpReward) {
    return 0;
  }
  const std::int32_t coins = CoinMount();
  // Cleared only after the coins landed: a failed check leaves the prize pending.
  if (!CurrencyController::GrantCoins(coins)) {
    return 0;
  }
  g->hasLevelUpReward = false;
  g->Save();
  return coins;
}

}  // namespace quillo
