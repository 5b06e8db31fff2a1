#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quillo {

// The most coins a balance holds; grants beyond it are not paid, so the
// balance and its record never overflow.
inline constexpr std::int32_t kMaxCoins = 999'999'999;

// Returns value + amount held in [0, kMaxCoins]; a balance already above the
// maximum (an older profile) neither grows nor is cut back by a grant.
inline std::int32_t AddCoins(std::int32_t value, std::int32_t amount) {
  const std::int64_t sum = std::int64_t{value} + amount;
  if (amount >= 0) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::max(value, kMaxCoins)));
  }
  return static_cast<std::int32_t>(std::max<std::int64_t>(sum, 0));
}

// Returns value - amount without wrapping; the bare decrease keeps no lower
// bound of its own (callers check the balance first).
inline std::int32_t SubtractCoins(std::int32_t value, std::int32_t amount) {
  const std::int64_t difference = std::int64_t{value} - amount;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(difference, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

}  // namespace quillo
