#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "block_list.hpp"
#include "expected.hpp"
#include "persian_letters.hpp"

namespace quillo::levelgen {

// Raw lines of the tool's inputs, as read from their files.
struct WordListLines {
  std::vector<std::string> dictionary;  // expanded spelling-dictionary forms (myspell)
  std::vector<std::string> common;      // the OCR model's word list
  std::vector<std::string> aspell;      // aspell's expanded word list (optional)
  std::vector<std::string> lilak;       // the Lilak-based word list (optional)
  std::vector<std::string> boardWords;  // "[tier N]" sections of "word<TAB>gloss" lines
  std::vector<std::string> mustAccept;  // everyday words every wheel that spells them accepts
  std::vector<std::string> themeWords;  // the word-stack themes' hand-picked words
  std::vector<std::string> blocklist;   // words blocked with their inflections; "!word" is clean
  std::vector<std::string> notAnswers;  // real words that never go on a board
};

// One accepted word with what the level builder needs to rank and match it.
struct LexiconWord {
  std::u32string text;
  LetterCounts letters;
  double commonness = 0;  // higher is more familiar; only board words rank
  int tier = 0;           // 1 = the most everyday board words; 0 = not a board word
  bool boardWord = false;
  std::string gloss;  // a board word's meaning, as written in the tier list
  // The form a player is shown for the whole word, with ZWNJ or hamza, when it
  // differs from the wheel letters in `text`; empty otherwise.
  std::u32string display;
  const std::u32string& shown() const { return display.empty() ? text : display; }
};

// Counts the report shows about where the accepted words came from.
struct LexiconCounts {
  std::size_t dictionary = 0;  // usable forms in each source
  std::size_t common = 0;
  std::size_t aspell = 0;
  std::size_t lilak = 0;
  std::size_t known = 0;          // usable forms in any source
  std::size_t singleSource = 0;   // dropped as in too few sources
  std::size_t weakWitnesses = 0;  // dropped: two lists but no inflection of a dictionary word
  std::size_t chainJunk = 0;      // dropped as a word plus endings
  std::size_t repeatJunk =
      0;  // dropped as misspelt (a letter three times, یی after a consonant, ا for آ)
  std::size_t blocked = 0;        // known forms the block list catches
  std::size_t blockEntries = 0;   // words in the block list
  std::size_t cleanEntries = 0;   // "!word" exceptions in the block list
  std::size_t tierListed = 0;     // words in the tier list
  std::size_t tierDropped = 0;    // tier words left off the boards (blocked, not an answer, bad)
  std::size_t mustAccept = 0;     // words in the must-accept list
  std::size_t handDisplay = 0;    // hand-written words shown with ZWNJ or hamza
  std::size_t handConfirmed = 0;  // of those, written so in the dictionaries too
  std::size_t sourceDisplay = 0;  // other accepted words shown as the dictionaries write them
};

// The game's accepted words: every usable form in any source that is not
// inflected junk and not blocked, plus the must-accept and tier words. Only
// the hand-sorted tier words may go on a board; they rank by tier.
class Lexicon {
 public:
  static Expected<Lexicon> build(const WordListLines& lines);

  // The accepted words, sorted by length and then code point order.
  const std::vector<LexiconWord>& words() const { return words_; }
  const LexiconWord* find(const std::u32string& word) const;
  // The block list's rule: a blocked word, or one of them with ordinary
  // endings after it, unless the block list names the form as clean.
  bool isBlocked(const std::u32string& word) const;
  // Says whether the game accepts the word (in either mode).
  bool isAccepted(const std::u32string& word) const { return index_.contains(word); }
  // Says whether the word is a real word: in any source, accepted or not.
  bool isKnown(const std::u32string& word) const;

  const LexiconCounts& counts() const { return counts_; }
  const std::vector<std::u32string>& mustAcceptWords() const { return mustAccept_; }
  // Hand-written display forms that no dictionary writes (kept as written).
  const std::vector<std::u32string>& handOnlyDisplays() const { return handOnlyDisplay_; }
  int tierCount() const { return tierCount_; }

 private:
  std::vector<LexiconWord> words_;
  std::unordered_map<std::u32string, std::size_t> index_;
  std::unordered_set<std::u32string> known_;
  BlockList blockList_;
  std::vector<std::u32string> mustAccept_;
  std::vector<std::u32string> handOnlyDisplay_;
  LexiconCounts counts_;
  int tierCount_ = 0;
};

}  // namespace quillo::levelgen
