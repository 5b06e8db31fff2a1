#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.hpp"

namespace quillo {

// The rules of the player level: what each level asks for, what a level-up
// pays, and the rank title shown for a level. S and P are the economy's
// "FirstLevelStepScore" and "FirstLevelStepPrize".
struct UserLevelRules {
  // Score that player level `level` needs: S·(L − 1) + 0.25·S.
  static float RequireScore(int level, int step_score);
  // Coins paid on reaching player level `level`: ⌈P + P·(L − 2)·0.5⌉.
  static std::int32_t PrizeCoins(int level, int step_prize);
  // Index into the ten rank titles for a player level (levels 10 and up share the last).
  static int RankIndex(int level);
  static const std::array<std::string, 10>& Nicknames();
};

// The player-level bar of a scene: shows the level and fills towards the score
// gathered inside it; when the fill reaches the end it levels the player up,
// drops the score to zero and leaves a prize waiting (saved at once).
class UserLevelProgress : public engine::Component {
 public:
  static inline UserLevelProgress* instance = nullptr;
  // Bar fill per second: a full bar takes 10 s.
  static constexpr float kFillPerSec = 0.1f;

  int userLevelNum = 1;
  float nextLevelRequireScore = 0.f;
  // Bar fill, 0..1.
  float levelValue = 0.f;
  // Called with the new level after a level-up (sound, particles, labels).
  std::function<void(int level)> onLevelUp;
  // Called after the shown level or fill changed.
  std::function<void()> onRefresh;

  // Adds score inside the current player level; the caller saves the record.
  static void UpdateUserLevelMount(float amount);
  // Shows the current level and its fill at once.
  void UserLevelShow();
  // Returns the fill the score asks for, 0..1.
  static float TargetFill();

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void LevelUp();
};

// The level-up prize: claimed once per pending prize, computed for the
// player level at the moment of claiming.
struct LevelUpPrize {
  // Coins the pending prize pays now.
  static std::int32_t CoinMount();
  // Pays the pending prize (tamper check first); returns the coins paid, 0
  // when there was none pending or the check failed (then it stays pending).
  static std::int32_t Claim();
};

}  // namespace quillo
