#include "lexicon.hpp"

#include <algorithm>
#include <cmath>

#include "utf8.hpp"

namespace quillo::levelgen {
namespace {

// Letters that occur mostly in Arabic loan words; words with them are a
// little harder for young players, so they rank lower.
constexpr std::u32string_view kRareLetters = U"ثحذصضطظعغقژ";

bool isComment(const std::string& line) {
  return line.empty() || line[0] == '#';
}

std::optional<std::u32string> parseLine(const std::string& line) {
  // Dictionary lines may carry affix flags after a slash.
  const std::string_view text(line.data(), std::min(line.find('/'), line.size()));
  const auto decoded = decodeUtf8(text);
  if (!decoded) {
    return std::nullopt;
  }
  return normalizeWord(*decoded);
}

}  // namespace

Expected<Lexicon> Lexicon::build(const WordListLines& lines) {
  Lexicon lex;
  for (const auto& line : lines.blocklist) {
    if (isComment(line)) {
      continue;
    }
    const bool root = line[0] == '*';
    if (auto w = parseLine(root ? line.substr(1) : line)) {
      if (root) {
        lex.blockedRoots_.push_back(std::move(*w));
      } else {
        lex.blockedExact_.insert(std::move(*w));
      }
    }
  }

  for (const auto& line : lines.dictionary) {
    if (auto w = parseLine(line)) {
      lex.dictionary_.insert(std::move(*w));
    }
  }
  if (lex.dictionary_.empty()) {
    return Expected<Lexicon>::failure("the dictionary word list holds no usable Persian word");
  }

  auto& common = lex.common_;
  for (const auto& line : lines.common) {
    if (auto w = parseLine(line)) {
      common.insert(std::move(*w));
    }
  }
  lex.commonCount_ = common.size();
  if (common.empty()) {
    return Expected<Lexicon>::failure("the common word list holds no usable Persian word");
  }

  for (const auto& w : common) {
    if (w.size() < 2 || !lex.dictionary_.contains(w)) {
      continue;
    }
    if (lex.isBlocked(w)) {
      ++lex.blockedCount_;
      continue;
    }
    lex.words_.push_back(LexiconWord{w, LetterCounts::of(w), 0, -1});
  }
  if (lex.words_.empty()) {
    return Expected<Lexicon>::failure(
        "the dictionary and the common word list have no word in common");
  }
  std::sort(lex.words_.begin(), lex.words_.end(), [](const auto& a, const auto& b) {
    return a.text.size() != b.text.size() ? a.text.size() < b.text.size() : a.text < b.text;
  });
  for (std::size_t i = 0; i < lex.words_.size(); ++i) {
    lex.index_.emplace(lex.words_[i].text, i);
  }

  // Productivity: dictionary forms that extend a word (inflections,
  // derivations) and common words that contain it (compounds).
  std::vector<int> grownForms(lex.words_.size(), 0);
  std::vector<int> containedIn(lex.words_.size(), 0);
  for (const auto& form : lex.dictionary_) {
    for (std::size_t len = 2; len < form.size() && len <= 8; ++len) {
      if (auto it = lex.index_.find(form.substr(0, len)); it != lex.index_.end()) {
        ++grownForms[it->second];
      }
    }
  }
  std::unordered_set<std::u32string> seen;
  for (const auto& word : lex.words_) {
    seen.clear();
    const auto& w = word.text;
    for (std::size_t start = 0; start < w.size(); ++start) {
      for (std::size_t len = 2; start + len <= w.size(); ++len) {
        if (len == w.size()) {
          continue;
        }
        auto sub = w.substr(start, len);
        if (auto it = lex.index_.find(sub); it != lex.index_.end() && seen.insert(sub).second) {
          ++containedIn[it->second];
        }
      }
    }
  }
  for (std::size_t i = 0; i < lex.words_.size(); ++i) {
    auto& word = lex.words_[i];
    const auto rare = std::count_if(word.text.begin(), word.text.end(), [](char32_t c) {
      return kRareLetters.find(c) != std::u32string_view::npos;
    });
    word.commonness = std::log2(1.0 + grownForms[i]) + std::log2(1.0 + containedIn[i]) -
                      0.75 * static_cast<double>(rare);
  }

  for (const auto& line : lines.notAnswers) {
    if (isComment(line)) {
      continue;
    }
    if (auto w = parseLine(line); w && lex.index_.contains(*w)) {
      lex.words_[lex.index_.at(*w)].boardWord = false;
    }
  }

  // Core words outrank every other word, in the order the list gives.
  int rank = 0;
  std::unordered_set<std::u32string> coreSeen;
  for (const auto& line : lines.core) {
    if (isComment(line)) {
      continue;
    }
    auto w = parseLine(line);
    if (!w || !coreSeen.insert(*w).second) {
      continue;
    }
    auto it = lex.index_.find(*w);
    if (it == lex.index_.end()) {
      lex.coreMissing_.push_back(*w);
      continue;
    }
    auto& word = lex.words_[it->second];
    word.coreRank = rank;
    word.commonness = 100.0 - 0.01 * rank;
    ++rank;
  }
  return lex;
}

const LexiconWord* Lexicon::find(const std::u32string& word) const {
  auto it = index_.find(word);
  return it == index_.end() ? nullptr : &words_[it->second];
}

bool Lexicon::isBlocked(const std::u32string& word) const {
  if (blockedExact_.contains(word)) {
    return true;
  }
  return std::any_of(blockedRoots_.begin(), blockedRoots_.end(),
                     [&](const auto& root) { return word.find(root) != std::u32string::npos; });
}

bool Lexicon::isKnown(const std::u32string& word) const {
  return dictionary_.contains(word) || common_.contains(word);
}

}  // namespace quillo::levelgen
