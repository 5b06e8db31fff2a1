/*
 * Splits the extra-words text at newlines by byte offset and gathers the trimmed words in a set,
 * counting lines that are too long so one warning covers them all. A missing or unreadable asset
 * gives an empty set.
 */
#include "wordstack/extra_words.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "text/utf8.hpp"
#include "wordstack/level_data.hpp"

namespace quillo::wordstack {

std::unordered_set<std::string> parseExtraWords(std::string_view text) {
  std::unordered_set<std::string> words;
  std::size_t skipped = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    // The byte limit is tested before the line is copied, so an overlong line costs no allocation.
    // The letter limit below counts code points after trimming, since one letter can take several
    // bytes.
    if (end - pos > kMaxLineBytes) {
      ++skipped;
      pos = end + 1;
      continue;
    }
    std::string line(text.substr(pos, end - pos));
    std::erase(line, '\r');
    const std::string_view word = text::trimSpace(line);
    if (text::codePointLength(word) > kMaxWordLetters) {
      ++skipped;
    } else if (!word.empty()) {
      words.emplace(word);
    }
    // A last line without a newline has end at text.size(), so this step ends the loop.
    pos = end + 1;
  }
  if (skipped > 0) {
    spdlog::warn("[ExtraWords] Skipped {} line(s) longer than a word can be ({} letters)", skipped,
                 kMaxWordLetters);
  }
  return words;
}

std::unordered_set<std::string> loadExtraWords(const std::optional<TextAsset>& asset) {
  if (!asset) {
    return {};
  }
  if (auto text = asset->read("[ExtraWords]")) {
    return parseExtraWords(*text);
  }
  return {};
}

}  // namespace quillo::wordstack
