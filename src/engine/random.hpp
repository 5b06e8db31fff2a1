#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The game's one random source. Seeded once at start-up (--seed in the headless
// driver), so a scripted run is the same every time. The helpers below are
// written out rather than taken from <random>'s distributions, whose output
// differs between standard libraries.
class Random {
 public:
  // Returns the shared generator.
  static Random& shared();

  void seed(std::uint64_t seed) { engine_.seed(seed); }
  std::uint64_t next() { return engine_(); }
  // Returns an integer in [lo, hi] (inclusive), without modulo bias.
  int range(int lo, int hi);
  // Returns a float in [0, 1).
  float value();
  // Returns a float in [lo, hi).
  float range(float lo, float hi) { return lo + (hi - lo) * value(); }
  // Shuffles a random-access range (Fisher-Yates).
  template <class It>
  void shuffle(It first, It last) {
    auto n = last - first;
    for (auto i = n - 1; i > 0; --i) {
      auto j = range(0, static_cast<int>(i));
      std::swap(first[i], first[j]);
    }
  }

 private:
  std::mt19937_64 engine_{0x5157494c4c4fULL};
};

}  // namespace engine
