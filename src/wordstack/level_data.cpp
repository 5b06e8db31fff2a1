/*
 * Turns a level's text into a hint and a checked word list, and serves both lazily. parseLevelText
 * does the line-by-line work without touching any level object; ensureLoaded runs it at most once
 * per LevelData, and the accessors reach the file through that call. The letter counts build on
 * Words() and are cached separately.
 */
#include "wordstack/level_data.hpp"

#include <algorithm>
#include <unordered_set>

#include <spdlog/spdlog.h>

#include "text/utf8.hpp"

namespace quillo::wordstack {

LevelText parseLevelText(std::string_view text, std::string_view asset_name) {
  LevelText out;
  std::unordered_set<std::string> seen;
  bool first_line = true;
  std::size_t lines = 0;
  std::size_t pos = 0;
  // The <= lets empty text, or text ending in a newline, yield one last empty line; pos then
  // becomes size + 1 and the loop ends.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::size_t length = end - pos;
    const std::size_t line_number = ++lines;
    if (length > kMaxLineBytes) {
      // Not even copied: a huge line is a damaged or hostile file, not a word.
      spdlog::warn("[LevelData] Skipping line {} of level \"{}\": {} bytes, more than {}",
                   line_number, asset_name, length, kMaxLineBytes);
      pos = end + 1;
      first_line = false;
      continue;
    }
    std::string line(text.substr(pos, length));
    std::erase(line, '\r');
    const std::string_view trimmed = text::trimSpace(line);
    pos = end + 1;

    if (first_line) {
      out.hint = std::string(trimmed);
      first_line = false;
      continue;
    }
    if (trimmed.empty()) {
      continue;
    }
    if (const std::size_t letters = text::codePointLength(trimmed); letters > kMaxWordLetters) {
      spdlog::warn(
          "[LevelData] Skipping a word of {} letters in level \"{}\": a board word has at most {}",
          letters, asset_name, kMaxWordLetters);
      continue;
    }
    // Checked before the UTF-8 and duplicate tests, so once 48 words are kept, the next candidate
    // ends parsing even if it is a duplicate.
    if (out.words.size() >= kMaxWordsPerLevel) {
      spdlog::warn("[LevelData] Level \"{}\" has more than {} words; the rest are skipped",
                   asset_name, kMaxWordsPerLevel);
      break;
    }
    if (text::decodeUtf8(trimmed).invalid_sequences > 0) {
      spdlog::warn("[LevelData] Skipping a word that is not valid UTF-8 in level \"{}\"",
                   asset_name);
      continue;
    }
    std::string word(trimmed);
    // Duplicates are compared byte for byte after trimming.
    if (!seen.insert(word).second) {
      spdlog::warn(
          "[LevelData] The word \"{}\" is duplicated in level \"{}\", removing one of the "
          "duplicates.",
          word, asset_name);
      continue;
    }
    out.words.push_back(std::move(word));
  }
  // A stable sort keeps equal-length words in file order, so a seeded board is
  // the same with every standard library.
  std::stable_sort(out.words.begin(), out.words.end(),
                   [](const std::string& a, const std::string& b) {
                     return text::codePointLength(a) < text::codePointLength(b);
                   });
  return out;
}

void LevelData::ensureLoaded() {
  if (is_level_file_loaded_) {
    return;
  }
  // Set before reading, so a failed read is not retried and leaves the hint and words empty.
  is_level_file_loaded_ = true;
  if (!levelFile) {
    return;
  }
  if (auto text = levelFile->read("[LevelData]")) {
    LevelText parsed = parseLevelText(*text, levelFile->name);
    hint_ = std::move(parsed.hint);
    words_ = std::move(parsed.words);
  }
}

const std::string& LevelData::Hint() {
  ensureLoaded();
  return hint_;
}

const std::vector<std::string>& LevelData::Words() {
  ensureLoaded();
  return words_;
}

int LevelData::NumLettersInLevel() {
  // The sentinel is -1 because 0 is a real result for a level without words.
  if (num_letters_in_level_ == -1) {
    int sum = 0;
    for (const auto& w : Words()) {
      sum += static_cast<int>(text::codePointLength(w));
    }
    num_letters_in_level_ = sum;
  }
  return num_letters_in_level_;
}

int LevelData::MaxWordLength() {
  if (max_word_length_ == -1) {
    int longest = 0;
    for (const auto& w : Words()) {
      longest = std::max(longest, static_cast<int>(text::codePointLength(w)));
    }
    max_word_length_ = longest;
  }
  return max_word_length_;
}

bool LevelData::IsWordInLevel(std::string_view word) {
  const auto& words = Words();
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace quillo::wordstack
