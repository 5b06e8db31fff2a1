/*
 * Turns a finished level into recorded progress and a debt of prize coins. CheckUnlock decides on
 * the prize, moves GameState on, opens the next level, adds the prize to the owed coins and saves,
 * so the debt is staged along with the unlock. LandCoin then pays that debt one coin at a time,
 * and SettlePending pays the remainder in one sum. Both reach the balance through
 * CurrencyController::GrantCoins.
 */
#include "player/level_completion.hpp"

#include <spdlog/spdlog.h>

#include "platform/settings.hpp"
#include "player/currency_controller.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/prefs.hpp"

namespace quillo {
namespace {

// Zero or less removes the key, which PendingCoins reads as 0.
void setPending(std::int32_t coins) {
  auto& store = platform::Settings::current().obscured();
  if (coins > 0) {
    store.setInt(LevelCompletion::kPendingKey, coins);
  } else {
    store.remove(LevelCompletion::kPendingKey);
  }
}

// An index outside the lock array counts as not locked, so it earns no prize in CheckUnlock.
bool locked(const GameDataController& g, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < g.levelLock.size() &&
         g.levelLock[static_cast<std::size_t>(index)].get();
}

}  // namespace

std::int32_t LevelCompletion::PendingCoins() {
  return platform::Settings::current().obscured().getInt(kPendingKey, 0);
}

LevelCompletion::Outcome LevelCompletion::CheckUnlock(bool isLastLevel, int wheelLetters) {
  Outcome out;
  GameDataController* g = GameDataController::instance;
  const int numLevels =
      LevelCounts::GetNumLevels(GameState::currentWorld, GameState::currentSubWorld);
  out.level = GameState::currentLevel;
  if (g == nullptr || numLevels <= 0) {
    spdlog::error("player: a level was completed without player data; nothing is recorded");
    out.nextLevel = out.level;
    return out;
  }
  // The board's saved progress goes in the same commit as the unlock: cleared
  // any earlier, a game killed before this point would lose the whole board.
  if (isLastLevel && Prefs::IsLastLevel()) {
    // Decided before GameState or the unlocked level moves, because Prefs::IsLastLevel compares
    // the two.
    platform::Settings::current().scrambled().remove("level_progress");
  }
  if (out.level + 1 == numLevels) {
    out.lastLevelOfGame = true;
    // Finishing level index 419 of 420 stores 420, so playing it again finds the numbers equal and
    // earns no second prize.
    if (g->lastLevelCompletedNumber != out.level + 1) {
      g->lastLevelCompletedNumber = out.level + 1;
      out.coinPrize = true;
    }
    SceneStatus::isGameLoadFromLastLevel = true;
  } else {
    GameState::currentLevel = (out.level + 1) % numLevels;
    // A replayed level finds its successor already open, so the player moves on without a prize.
    if (locked(*g, out.level + 1) && isLastLevel) {
      out.coinPrize = true;
      Prefs::setUnlockedLevel(GameState::currentLevel);
      g->lastLevelCompletedNumber = out.level + 1;
    }
  }
  out.nextLevel = GameState::currentLevel;
  ++completed_;
  const auto next = static_cast<std::size_t>(out.nextLevel);
  if (next < g->levelLock.size()) {
    g->levelLock[next] = false;
  }
  if (out.coinPrize) {
    // Owed before the first coin flies; every landed coin takes one off.
    setPending(PendingCoins() + wheelLetters);
  }
  g->Save();
  spdlog::info("player: level {} complete{}", out.level + 1, out.coinPrize ? " (prize)" : "");
  return out;
}

bool LevelCompletion::LandCoin() {
  const std::int32_t owed = PendingCoins();
  if (owed <= 0) {
    // Already paid at a restart; the coin is only shown.
    return false;
  }
  // Taken off before the grant, so no granted coin is still owed.
  setPending(owed - 1);
  return CurrencyController::GrantCoins(1);
}

std::int32_t LevelCompletion::SettlePending() {
  const std::int32_t owed = PendingCoins();
  if (owed <= 0) {
    return 0;
  }
  // Cleared before the grant, so a second call finds nothing left to pay.
  setPending(0);
  if (!CurrencyController::GrantCoins(owed)) {
    return 0;
  }
  spdlog::info("player: {} coins of an unfinished level prize paid", owed);
  return owed;
}

}  // namespace quillo
