/*
 * Makes, checks and keeps the order in which a level's letters stand on the wheel. Seeding,
 * shuffling, storing and reading back all work on the same form of list, letter numbers by slot. A
 * stored order is handed on only after it passes the permutation check, because reshuffling
 * indexes the letters without a bounds test.
 */
#include "puzzle/pan_order.hpp"

#include <algorithm>
#include <numeric>

#include <spdlog/spdlog.h>

#include "engine/random.hpp"
#include "player/prefs.hpp"

namespace quillo {

// The drawn range shrinks by one each round, so a value swapped to the end is not touched again.
// Four values take draws from 0..3, 0..2 and 0..1; a draw of the last index leaves that value in
// place.
void PanOrder::ShuffleList(std::vector<int>& values, engine::Random& rng) {
  int n = static_cast<int>(values.size());
  while (n > 1) {
    const int k = rng.range(0, n - 1);
    --n;
    std::swap(values[static_cast<std::size_t>(k)], values[static_cast<std::size_t>(n)]);
  }
}

std::vector<int> PanOrder::Seeded(int numLetters, int level) {
  std::vector<int> order(static_cast<std::size_t>(std::max(0, numLetters)));
  std::iota(order.begin(), order.end(), 0);
  // mt19937_64 and the written-out range() give the same numbers everywhere.
  engine::Random rng;
  rng.seed(static_cast<std::uint64_t>(level));
  ShuffleList(order, rng);
  return order;
}

// Length, range and no repeats together prove that no number is absent: {0, 2, 2} for three
// letters fails at the second 2.
bool PanOrder::IsPermutation(const std::vector<int>& order, int numLetters) {
  if (static_cast<int>(order.size()) != numLetters) {
    return false;
  }
  std::vector<bool> seen(order.size(), false);
  for (int v : order) {
    if (v < 0 || v >= numLetters || seen[static_cast<std::size_t>(v)]) {
      return false;
    }
    seen[static_cast<std::size_t>(v)] = true;
  }
  return true;
}

std::string PanOrder::PanWord(const std::vector<std::string>& letters,
                              const std::vector<int>& order) {
  std::string out;
  for (int i : order) {
    if (i >= 0 && static_cast<std::size_t>(i) < letters.size()) {
      out += letters[static_cast<std::size_t>(i)];
    }
  }
  return out;
}

void PanOrder::Reshuffle(std::vector<int>& order, const std::vector<std::string>& letters,
                         engine::Random& rng) {
  if (order.size() < 2) {
    return;
  }
  const std::vector<int> before = order;
  const std::string shown = PanWord(letters, before);
  // When all letters are equal, no shuffle can change what the wheel reads, so a changed order
  // alone must be enough to leave the loop.
  bool all_same = true;
  for (int i : order) {
    all_same = all_same && letters[static_cast<std::size_t>(i)] ==
                               letters[static_cast<std::size_t>(order.front())];
  }
  // A shuffle that only swaps two equal letters looks to the player as if the
  // button did nothing, so the letters must move too when they can.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    ShuffleList(order, rng);
    if (order != before && (all_same || PanWord(letters, order) != shown)) {
      return;
    }
  }
  // Only reachable with a broken generator: turn the wheel by one slot.
  order = before;
  std::rotate(order.begin(), order.begin() + 1, order.end());
}

std::vector<int> PanOrder::Restore(int world, int subWorld, int level, int numLetters) {
  std::vector<int> stored = Prefs::GetPanWordIndexes(world, subWorld, level);
  // Nothing stored is an ordinary case, so it returns without the warning below.
  if (stored.empty()) {
    return {};
  }
  if (!IsPermutation(stored, numLetters)) {
    spdlog::warn(
        "puzzle: the stored wheel order of level {} does not fit its {} letters; a new one is made",
        level + 1, numLetters);
    return {};
  }
  return stored;
}

void PanOrder::Store(int world, int subWorld, int level, const std::vector<int>& order) {
  Prefs::SetPanWordIndexes(world, subWorld, level, order);
}

}  // namespace quillo
