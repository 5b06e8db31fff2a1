#include "wordstack/coin_balance.hpp"

#include <algorithm>
#include <string>

#include "engine/app.hpp"
#include "engine/ui/text.hpp"
#include "player/currency_controller.hpp"
#include "player/game_data_controller.hpp"
#include "text/digits.hpp"

namespace quillo::wordstack {
namespace {

int balance() {
  return GameDataController::instance ? GameDataController::instance->coins.get() : 0;
}

}  // namespace

void WordStackCoinBalance::start() {
  handle_ = CurrencyController::onBalanceChanged.Add([this] {
    const int now = balance();
    if (now > shown_ && shown_ >= 0) {
      from_ = shown_;
      target_ = now;
      t_ = 0.f;
    } else {
      t_ = 1.f;
      show(now);
    }
  });
  subscribed_ = true;
  show(balance());
}

void WordStackCoinBalance::onDestroy() {
  if (subscribed_) {
    CurrencyController::onBalanceChanged.Remove(handle_);
  }
}

void WordStackCoinBalance::update() {
  if (t_ >= 1.f) {
    return;
  }
  t_ = std::min(1.f, t_ + static_cast<float>(engine::App::get().time().deltaTime) /
                              std::max(0.01f, countSec));
  show(from_ + static_cast<int>(static_cast<float>(target_ - from_) * t_));
}

void WordStackCoinBalance::show(int value) {
  if (value == shown_ || !label) {
    shown_ = value;
    return;
  }
  shown_ = value;
  label->setText(text::displayNumber(value), std::to_string(value));
}

}  // namespace quillo::wordstack
