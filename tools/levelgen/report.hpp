#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lexicon.hpp"
#include "puzzle_levels.hpp"
#include "wordstack_packs.hpp"

namespace quillo::levelgen {

// Writes REPORT.md: wheel sizes, words per level, word lengths, distinct
// words, the difficulty curve and the word-stack packs.
std::string buildReport(const Lexicon& lexicon, const std::vector<PuzzleLevel>& levels,
                        const ThemeBook& book, const std::vector<WordStackPack>& packs,
                        std::uint64_t seed);

}  // namespace quillo::levelgen
