#pragma once

#include <string>
#include <vector>

namespace engine {
class Random;
}

namespace quillo {

// The wheel order of a level: a permutation `indexes` of 0..n-1 where slot p
// shows letter indexes[p]. The first order of a level is seeded with its index,
// so every device shows the same one; later orders come from the shuffle
// button and are kept per level in the player's settings.
struct PanOrder {
  // Shuffles in place: while n > 1, k = next in [0, n), n -= 1, swap k and n.
  static void ShuffleList(std::vector<int>& values, engine::Random& rng);
  // Returns 0..n-1 shuffled by a generator seeded with the level index.
  static std::vector<int> Seeded(int numLetters, int level);
  // True when the list holds each of 0..n-1 exactly once.
  static bool IsPermutation(const std::vector<int>& order, int numLetters);
  // Returns the letters in slot order.
  static std::string PanWord(const std::vector<std::string>& letters,
                             const std::vector<int>& order);
  // Shuffles until the order differs from the current one; where the letters
  // allow it, until the wheel also reads differently. Leaves orders of fewer
  // than two letters alone.
  static void Reshuffle(std::vector<int>& order, const std::vector<std::string>& letters,
                        engine::Random& rng);

  // Returns the stored order of a level, or an empty list when none is stored
  // or the stored one does not fit n letters.
  static std::vector<int> Restore(int world, int subWorld, int level, int numLetters);
  // Stores the order of a level.
  static void Store(int world, int subWorld, int level, const std::vector<int>& order);
};

}  // namespace quillo
