#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "expected.hpp"
#include "lexicon.hpp"

namespace quillo::levelgen {

inline constexpr std::size_t kPuzzleLevelCount = 420;
// A word is a board word in at most this many levels, so the game does not
// feel repetitive.
inline constexpr int kMaxAnswerUses = 3;
// The first level (1-based) whose board may ask for a literary word (tier 4).
inline constexpr std::size_t kLiteraryFromLevel = 301;

// What a level asks for at its place in the game: the wheel grows from 3 to 7
// letters and the board from 2 to 10 words.
struct LevelShape {
  std::size_t wheelLetters = 3;
  std::size_t words = 2;
  std::size_t minAnswerLength = 2;
};

// Returns the shape of the level with this 0-based index.
LevelShape levelShape(std::size_t index);

// One puzzle level: the wheel letters, the board words in board order and the
// other words the wheel can spell.
struct PuzzleLevel {
  std::u32string wheel;
  std::u32string baseWord;  // the answer that uses every wheel letter
  std::vector<std::u32string> answers;
  std::vector<std::u32string> validWords;
};

// Builds the first `count` levels of the game from the lexicon, the same
// levels for the same seed; fails with the reason when the words run out.
Expected<std::vector<PuzzleLevel>> buildPuzzleLevels(const Lexicon& lexicon, std::uint64_t seed,
                                                     std::size_t count = kPuzzleLevelCount);

}  // namespace quillo::levelgen
