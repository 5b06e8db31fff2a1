#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace quillo::levelgen {

// A random source whose output is the same on every platform for a seed:
// mt19937_64's sequence is fixed by the standard, but the standard
// distributions are not, so ranges are drawn here by rejection.
class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}

  // Returns a value in [0, n); n must be at least 1.
  std::uint64_t below(std::uint64_t n) {
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    std::uint64_t v = engine_();
    while (v >= limit) {
      v = engine_();
    }
    return v % n;
  }

  template <class T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      std::swap(items[i - 1], items[static_cast<std::size_t>(below(i))]);
    }
  }

  template <class T>
  void shuffle(std::basic_string<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      std::swap(items[i - 1], items[static_cast<std::size_t>(below(i))]);
    }
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace quillo::levelgen
