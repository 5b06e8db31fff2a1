/*
 * Writes the coin balance into a label at awake and again on each balance change, until onDestroy
 * takes the callback off.
 */
#include "puzzle/coin_counter.hpp"

#include "engine/ui/text.hpp"
#include "player/currency_controller.hpp"
#include "player/game_data_controller.hpp"
#include "text/digits.hpp"

namespace quillo {

void CoinCounter::awake() {
  handle_ = CurrencyController::onBalanceChanged.Add([this] { Refresh(); });
  Refresh();
}

void CoinCounter::onDestroy() {
  CurrencyController::onBalanceChanged.Remove(handle_);
}

void CoinCounter::Refresh() {
  if (!label) {
    return;
  }
  // Without a data controller the label shows zero.
  const int coins = GameDataController::instance ? GameDataController::instance->coins.get() : 0;
  label->setText(text::displayNumber(coins), std::to_string(coins));
}

}  // namespace quillo
