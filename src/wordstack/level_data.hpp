#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wordstack/text_asset.hpp"

namespace quillo::wordstack {

// Limits a level file is held to when it is read: the board is sized by the
// longest word and the word count, so an unchecked line could ask for
// gigabytes. Real levels use at most a dozen letters and words.
inline constexpr std::size_t kMaxLineBytes = 1024;
inline constexpr std::size_t kMaxWordLetters = 24;
inline constexpr std::size_t kMaxWordsPerLevel = 48;

// The parsed form of a level file: line 1 is the hint, every further non-empty
// line a word. Words are unique and sorted shortest first.
struct LevelText {
  std::string hint;
  std::vector<std::string> words;
};

// Parses a level file's text; `asset_name` names the level in the duplicate warning.
LevelText parseLevelText(std::string_view text, std::string_view asset_name);

// One word-stack level: its file and its global 1-based number. The file is read
// and parsed on the first call to Hint() or Words(); the letter counts are
// computed on first use and cached. Used on the main thread only.
class LevelData {
 public:
  LevelData() = default;
  LevelData(std::optional<TextAsset> level_file, int level_number)
      : levelFile(std::move(level_file)), levelNumber(level_number) {}

  std::optional<TextAsset> levelFile;
  int levelNumber = 0;

  bool isLevelFileLoaded() const { return is_level_file_loaded_; }
  // Returns the hint shown above the board (may be empty).
  const std::string& Hint();
  // Returns the level's words, shortest first.
  const std::vector<std::string>& Words();
  // Returns the sum of the words' lengths in letters.
  int NumLettersInLevel();
  // Returns the length of the longest word in letters (0 without words).
  int MaxWordLength();
  // Returns true when the word is one of the level's words (exact comparison).
  bool IsWordInLevel(std::string_view word);

 private:
  void ensureLoaded();

  bool is_level_file_loaded_ = false;
  std::string hint_;
  std::vector<std::string> words_;
  // -1 until computed.
  int num_letters_in_level_ = -1;
  int max_word_length_ = -1;
};

}  // namespace quillo::wordstack
