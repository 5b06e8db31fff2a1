#pragma once

#include <cstdint>
#include <random>

namespace quillo::wordstack {

// The board generator's random source. The engine (mt19937_64) and the way a
// draw is bounded are both fixed here, so a seed gives the same board with
// every compiler and standard library (the standard's distributions are not
// specified bit for bit).
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // Returns a generator seeded from the clock.
  static Random timeSeeded();

  // Returns an integer uniform in [lo, hi); lo when the range is empty.
  int range(int lo, int hi) {
    if (hi <= lo) {
      return lo;
    }
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    // Rejecting the lowest (2^64 mod span) outputs leaves a multiple of span
    // values, so the remainder is unbiased.
    const std::uint64_t threshold = (0 - span) % span;
    std::uint64_t r = engine_();
    while (r < threshold) {
      r = engine_();
    }
    return lo + static_cast<int>(r % span);
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace quillo::wordstack
