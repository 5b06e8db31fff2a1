#pragma once

#include <cstdint>

#include "player/event.hpp"

namespace quillo {

// The one road by which the coin balance changes: adds or removes coins on the
// player record, saves it and tells the coin labels. Callers run the tamper
// check before and move its record after, as every coin grant and spend does.
class CurrencyController {
 public:
  // Adds coins, saves, then raises onBalanceChanged and onBallanceIncreased(amount).
  static void CurrencyCoinManageIncrease(std::int32_t amount);
  // Removes coins (no lower bound; callers check the balance first), saves, then
  // raises onBalanceChanged and onBallanceIncreased(amount).
  static void CurrencyCoinManageDecrease(std::int32_t amount);

  // Grants coins the whole way: tamper check, increase, record moved. Returns
  // false (nothing granted) when the check fails.
  static bool GrantCoins(std::int32_t amount);
  // Spends coins the whole way: balance check, decrease, record moved. Returns
  // false (nothing spent) when the balance is too small.
  static bool SpendCoins(std::int32_t cost);

  static inline Event<> onBalanceChanged;
  static inline Event<std::int32_t> onBallanceIncreased;
};

}  // namespace quillo
