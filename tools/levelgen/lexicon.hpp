#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "expected.hpp"
#include "persian_letters.hpp"

namespace quillo::levelgen {

// Raw lines of the tool's inputs, as read from their files.
struct WordListLines {
  std::vector<std::string> dictionary;  // expanded spelling-dictionary forms
  std::vector<std::string> common;      // the OCR model's word list
  std::vector<std::string> core;        // hand-picked simplest words, most basic first
  std::vector<std::string> blocklist;   // exact words, or "*root" for every word containing root
  std::vector<std::string> notAnswers;  // real words that never go on a board
};

// One usable word with what the level builder needs to rank and match it.
struct LexiconWord {
  std::u32string text;
  LetterCounts letters;
  double commonness = 0;  // higher is more familiar
  int coreRank = -1;      // position in the core list, -1 when not in it
  bool boardWord = true;  // false: accepted as an extra word only
};

// The game's word list: the dictionary forms that are also in the common
// list, normalised, with offensive words removed and each word ranked by how
// familiar it is likely to be. There is no frequency list for Persian, so the
// rank is built from the hand-picked core list first and then from how
// productive a word is (how many dictionary forms grow from it and how many
// common words contain it), with a small penalty for the rarer Arabic letters.
class Lexicon {
 public:
  static Expected<Lexicon> build(const WordListLines& lines);

  // The common words, sorted by length and then code point order.
  const std::vector<LexiconWord>& words() const { return words_; }
  const LexiconWord* find(const std::u32string& word) const;
  bool isBlocked(const std::u32string& word) const;
  // Says whether the word is a real word: any dictionary form or common word.
  bool isKnown(const std::u32string& word) const;

  std::size_t dictionaryFormCount() const { return dictionary_.size(); }
  std::size_t commonFormCount() const { return commonCount_; }
  std::size_t blockedCount() const { return blockedCount_; }
  const std::vector<std::u32string>& coreMissing() const { return coreMissing_; }

 private:
  std::vector<LexiconWord> words_;
  std::unordered_map<std::u32string, std::size_t> index_;
  std::unordered_set<std::u32string> dictionary_;
  std::unordered_set<std::u32string> common_;
  std::unordered_set<std::u32string> blockedExact_;
  std::vector<std::u32string> blockedRoots_;
  std::vector<std::u32string> coreMissing_;
  std::size_t commonCount_ = 0;
  std::size_t blockedCount_ = 0;
};

}  // namespace quillo::levelgen
