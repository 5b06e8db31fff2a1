#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "expected.hpp"
#include "puzzle_levels.hpp"
#include "wordstack_packs.hpp"

namespace quillo::levelgen {

// Where the inputs are and what to make.
struct ContentOptions {
  std::filesystem::path dictionary;  // expanded dictionary forms, one a line
  std::filesystem::path common;      // common word list, one a line
  std::filesystem::path aspell;      // optional: aspell's expanded forms
  std::filesystem::path lilak;       // optional: the Lilak-based word list
  std::filesystem::path boardWords;  // the tiers of board words with their meanings
  std::filesystem::path mustAccept;  // optional: everyday words always accepted
  std::filesystem::path blocklist;
  std::filesystem::path notAnswers;  // optional: words never put on a board
  std::filesystem::path themes;      // word-stack packs and themes
  std::uint64_t seed = 1;
  std::size_t levels = kPuzzleLevelCount;
  std::size_t packs = kWordStackPackCount;
};

// Every generated file, by path relative to the asset folder, with its bytes.
using ContentFiles = std::map<std::string, std::string>;

// Reads the inputs and builds every content file in memory; fails with a
// message a person can act on when an input is missing or too small.
Expected<ContentFiles> generateContent(const ContentOptions& options);

// Writes the files under `assetDir`, creating folders; fails on the first
// file that cannot be written.
Expected<std::size_t> writeContent(const ContentFiles& files,
                                   const std::filesystem::path& assetDir);

// Path of a puzzle level's asset relative to the asset folder.
std::string puzzleLevelPath(std::size_t index);

// Serialises one level as its asset text.
std::string puzzleLevelJson(const PuzzleLevel& level);

}  // namespace quillo::levelgen
