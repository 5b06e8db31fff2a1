#include "wordstack/extra_words.hpp"

#include <algorithm>

#include "text/utf8.hpp"

namespace quillo::wordstack {

std::unordered_set<std::string> parseExtraWords(std::string_view text) {
  std::unordered_set<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string line(text.substr(pos, end - pos));
    std::erase(line, '\r');
    const std::string_view word = text::trimSpace(line);
    if (!word.empty()) {
      words.emplace(word);
    }
    pos = end + 1;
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
