/*
 * Changes the coin balance on the player record, saves it, then raises the events, so listeners
 * see the new balance. The grant and spend paths also move the separate coin record by the same
 * amount, because the tamper check compares the two.
 */
#include "player/currency_controller.hpp"

#include <spdlog/spdlog.h>

#include "player/coin_limits.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"

namespace quillo {
namespace {

GameDataController* game() {
  if (GameDataController::instance == nullptr) {
    spdlog::error("player: coins cannot change before the player data is loaded");
  }
  return GameDataController::instance;
}

}  // namespace

void CurrencyController::CurrencyCoinManageIncrease(std::int32_t amount) {
  GameDataController* g = game();
  if (g == nullptr) {
    return;
  }
  g->coins.set(AddCoins(g->coins.get(), amount));
  g->Save();
  onBalanceChanged.Raise();
  onBallanceIncreased.Raise(amount);
}

void CurrencyController::CurrencyCoinManageDecrease(std::int32_t amount) {
  GameDataController* g = game();
  if (g == nullptr) {
    return;
  }
  g->coins.set(SubtractCoins(g->coins.get(), amount));
  g->Save();
  onBalanceChanged.Raise();
  onBallanceIncreased.Raise(amount);
}

bool CurrencyController::GrantCoins(std::int32_t amount) {
  // A mismatch found here also sets the balance and its record to 0, so a false return can follow
  // a changed balance.
  if (!CurrencyHandler::Alert()) {
    return false;
  }
  CurrencyCoinManageIncrease(amount);
  // Uses the same capped sum as the balance: 999,999,990 plus 20 gives 999,999,999 in both, so the
  // next check still matches.
  CurrencyHandler::SetCurrencyHandler(AddCoins(CurrencyHandler::GetCurrencyHandler(), amount));
  return true;
}

bool CurrencyController::SpendCoins(std::int32_t cost) {
  GameDataController* g = game();
  // A cost equal to the balance is allowed and leaves 0.
  if (g == nullptr || g->coins.get() < cost) {
    return false;
  }
  CurrencyCoinManageDecrease(cost);
  CurrencyHandler::SetCurrencyHandler(SubtractCoins(CurrencyHandler::GetCurrencyHandler(), cost));
  return true;
}

}  // namespace quillo
