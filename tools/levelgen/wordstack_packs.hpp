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

// The pack names and themes of the word-stack mode, as read from the themes
// file, with words that are not real or are blocked left out.
struct ThemeBook {
  std::vector<std::string> packNames;
  std::vector<Theme> themes;
  std::vector<std::u32string> rejected;  // words dropped while reading
};

// Reads the themes file: a "[packs]" section with one pack name a line and a
// "[themes]" section with lines "title: word word ...".
Expected<ThemeBook> parseThemeBook(const std::vector<std::string>& lines, const Lexicon& lexicon);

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
