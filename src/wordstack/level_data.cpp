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
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string line(text.substr(pos, end - pos));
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
    if (text::decodeUtf8(trimmed).invalid_sequences > 0) {
      spdlog::warn("[LevelData] Skipping a word that is not valid UTF-8 in level \"{}\"",
                   asset_name);
      continue;
    }
    std::string word(trimmed);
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
