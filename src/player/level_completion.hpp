#pragma once

#include <cstdint>

namespace quillo {

// What finishing a level does to the player's progress: decides whether the
// completion unlocks the next level and earns the coin prize, moves GameState
// to the next level and records the unlock, all saved before any animation.
// The prize itself lands coin by coin; the coins still owed are kept in the
// settings ("LevelPrizePending"), so a game killed during the count pays the
// rest at the next start instead of losing it.
class LevelCompletion {
 public:
  static constexpr const char* kPendingKey = "LevelPrizePending";

  struct Outcome {
    // The level just finished (0-based) and the one GameState moved to.
    int level = 0;
    int nextLevel = 0;
    // This completion earns the coin prize (one coin per wheel letter).
    bool coinPrize = false;
    // The game's last level was finished.
    bool lastLevelOfGame = false;
  };

  // Runs the unlock decision for the level in GameState; isLastLevel is
  // Prefs::IsLastLevel() as it was when the level was played, wheelLetters
  // the prize owed when it earns one.
  static Outcome CheckUnlock(bool isLastLevel, int wheelLetters);
  // Lands one prize coin: the tamper check, one coin, one less owed. False
  // when the check failed (that coin is dropped).
  static bool LandCoin();
  // Coins of a level prize not landed yet.
  static std::int32_t PendingCoins();
  // Pays every coin still owed (a prize cut short by a killed game).
  static std::int32_t SettlePending();
  // Levels finished in this run (the cloud save uploads after each).
  static std::uint64_t CompletedCount() { return completed_; }

 private:
  static inline std::uint64_t completed_ = 0;
};

}  // namespace quillo
