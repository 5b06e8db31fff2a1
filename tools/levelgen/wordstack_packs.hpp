#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "expected.hpp"
#include "lexicon.hpp"

namespace quillo::levelgen {

inline constexpr std::size_t kWordStackPackCount = 10;
inline constexpr std::size_t kLevelsPerPack = 20;

// A themed group of words; its title becomes the hint line of the levels
// drawn from it.
struct Theme {
  std::string title;
  std::vector<std::u32string> words;
};

// A pack: its name, which says what is in it, and the themes its levels
// draw from (indexes into ThemeBook::themes).
struct PackPlan {
  std::string name;
  std::vector<std::size_t> themes;
};

// The packs and themes of the word-stack mode, as read from the themes file,
// with words that are not accepted or are blocked left out.
struct ThemeBook {
  std::vector<PackPlan> packs;
  std::vector<Theme> themes;
  std::vector<std::u32string> rejected;  // words dropped while reading
};

// Reads the themes file: a "[themes]" section with lines "title: word word
// ..." and a "[packs]" section with lines "pack name: title | title ...".
Expected<ThemeBook> parseThemeBook(const std::vector<std::string>& lines, const Lexicon& lexicon);

// The words of the themes file's themes, as written, for the lexicon to
// accept: they were picked by hand like the board words.
std::vector<std::string> themeWordLines(const std::vector<std::string>& lines);

struct WordStackLevel {
  std::string hint;
  std::vector<std::u32string> words;
};

struct WordStackPack {
  std::string displayName;
  std::vector<WordStackLevel> levels;
};

// What a word-stack level asks for at its place in the whole mode.
struct StackShape {
  std::size_t words = 3;
  std::size_t maxLength = 4;
};
// Returns the shape of the word-stack level with this 0-based index over all packs.
StackShape stackShape(std::size_t globalIndex);

// Builds `packCount` packs of kLevelsPerPack levels, the same for the same seed.
Expected<std::vector<WordStackPack>> buildWordStackPacks(const ThemeBook& book, std::uint64_t seed,
                                                         std::size_t packCount);

}  // namespace quillo::levelgen
