#include "engine/random.hpp"

namespace engine {

Random& Random::shared() {
  static Random r;
  return r;
}

int Random::range(int lo, int hi) {
  if (hi <= lo) {
    return lo;
  }
  std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
  // Rejection sampling keeps every value equally likely.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t x = 0;
  do {
    x = engine_();
  } while (x >= limit);
  return lo + static_cast<int>(x % span);
}

float Random::value() {
  // 24 random bits: exactly representable as a float in [0, 1).
  return static_cast<float>(engine_() >> 40) / 16777216.f;
}

}  // namespace engine
