#include "lexicon.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "utf8.hpp"

namespace quillo::levelgen {
namespace {

// Letters that occur mostly in Arabic loan words; among board words of one
// tier, words with them come a little later.
constexpr std::u32string_view kRareLetters = U"ثحذصضطظعغقژ";

// The longest word any mode can ask for; longer forms are never spelled.
constexpr std::size_t kMaxWordLength = 9;

// Endings that turn a familiar word into another plain word (plural,
// indefinite, adjective, comparative); a familiar word with one of them is
// accepted, any other ending on any other word is not.
const std::vector<std::u32string> kPlainEndings = {U"ترین", U"ها", U"ان", U"ات", U"تر", U"ی"};

bool isComment(const std::string& line) {
  return line.empty() || line[0] == '#';
}

std::optional<std::u32string> parseWord(std::string_view line) {
  // Dictionary lines may carry affix flags after a slash.
  const std::string_view text = line.substr(0, std::min(line.find('/'), line.size()));
  const auto decoded = decodeUtf8(text);
  if (!decoded) {
    return std::nullopt;
  }
  return normalizeWord(*decoded);
}

// Spellings no real word has: one letter three times running, or "یی"
// after a consonant (only a vowel letter takes it: زیبایی، دانشجویی).
bool isMisspelt(const std::u32string& w) {
  for (std::size_t i = 2; i < w.size(); ++i) {
    if (w[i] == w[i - 1] && w[i] == w[i - 2]) {
      return true;
    }
  }
  const auto n = w.size();
  return n >= 3 && w[n - 1] == U'ی' && w[n - 2] == U'ی' && w[n - 3] != U'ا' && w[n - 3] != U'و';
}

// Every usable form of a source, skipping cspell's "~" case-folded copies;
// each form keeps a bit per source that lists it.
std::size_t addSource(const std::vector<std::string>& lines, std::uint8_t bit,
                      std::unordered_map<std::u32string, std::uint8_t>& into) {
  std::unordered_set<std::u32string> own;
  for (const auto& line : lines) {
    if (line.empty() || line[0] == '~' || line[0] == '#') {
      continue;
    }
    // aspell's expansion puts several forms on one line.
    std::size_t pos = 0;
    while (pos < line.size()) {
      const auto end = std::min(line.find(' ', pos), line.size());
      if (auto w = parseWord(std::string_view(line).substr(pos, end - pos));
          w && w->size() <= kMaxWordLength) {
        own.insert(*w);
      }
      pos = end + 1;
    }
  }
  for (const auto& w : own) {
    into[w] |= bit;
  }
  return own.size();
}

struct TierWord {
  std::u32string text;
  int tier = 0;
  int position = 0;
  std::string gloss;
};

// "[tier N]" starts a tier; each line below is "word<TAB>gloss".
Expected<std::vector<TierWord>> parseTiers(const std::vector<std::string>& lines, int& tiers,
                                           std::size_t& unshowable) {
  using Result = Expected<std::vector<TierWord>>;
  std::vector<TierWord> out;
  int tier = 0;
  int position = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto line = trim(lines[n]);
    if (isComment(line)) {
      continue;
    }
    if (line.rfind("[tier ", 0) == 0 && line.back() == ']') {
      tier = std::atoi(line.c_str() + 6);
      if (tier <= 0) {
        return Result::failure("board word list line " + std::to_string(n + 1) +
                               ": a tier is numbered from 1");
      }
      tiers = std::max(tiers, tier);
      position = 0;
      continue;
    }
    if (tier == 0) {
      return Result::failure("board word list line " + std::to_string(n + 1) +
                             ": a word before the first \"[tier N]\"");
    }
    const auto tab = line.find('\t');
    const auto word = parseWord(trim(line.substr(0, tab)));
    if (!word) {
      ++unshowable;  // a hamza form or ZWNJ: no wheel can show it
      continue;
    }
    out.push_back(TierWord{*word, tier, position++,
                           tab == std::string::npos ? std::string() : trim(line.substr(tab + 1))});
  }
  return out;
}

}  // namespace

Expected<Lexicon> Lexicon::build(const WordListLines& lines) {
  Lexicon lex;
  auto& c = lex.counts_;
  lex.blockList_ = BlockList::parse(lines.blocklist);
  c.blockEntries = lex.blockList_.blockedEntries();
  c.cleanEntries = lex.blockList_.cleanEntries();

  std::unordered_map<std::u32string, std::uint8_t> sources;
  c.dictionary = addSource(lines.dictionary, 1, sources);
  if (c.dictionary == 0) {
    return Expected<Lexicon>::failure("the dictionary word list holds no usable Persian word");
  }
  c.common = addSource(lines.common, 2, sources);
  if (c.common == 0) {
    return Expected<Lexicon>::failure("the common word list holds no usable Persian word");
  }
  c.aspell = addSource(lines.aspell, 4, sources);
  c.lilak = addSource(lines.lilak, 8, sources);
  lex.known_.reserve(sources.size());
  for (const auto& [w, bits] : sources) {
    lex.known_.insert(w);
  }

  int tiers = 0;
  std::size_t unshowable = 0;
  auto tierWords = parseTiers(lines.boardWords, tiers, unshowable);
  if (!tierWords) {
    return Expected<Lexicon>::failure(tierWords.error());
  }
  lex.tierCount_ = tiers;
  c.tierListed = tierWords->size() + unshowable;
  c.tierDropped = unshowable;

  // Familiar words: the must-accept list, the hand-sorted board words and
  // the word-stack themes' words.
  std::unordered_set<std::u32string> familiar;
  for (const auto& line : lines.mustAccept) {
    if (isComment(trim(line))) {
      continue;
    }
    if (auto w = parseWord(trim(line)); w && w->size() >= 2) {
      if (std::find(lex.mustAccept_.begin(), lex.mustAccept_.end(), *w) == lex.mustAccept_.end()) {
        lex.mustAccept_.push_back(*w);
      }
      familiar.insert(*w);
    }
  }
  c.mustAccept = lex.mustAccept_.size();
  for (const auto& line : lines.themeWords) {
    if (auto w = parseWord(trim(line)); w && w->size() >= 2) {
      familiar.insert(*w);
    }
  }
  for (const auto& t : *tierWords) {
    familiar.insert(t.text);
  }
  lex.known_.insert(familiar.begin(), familiar.end());
  c.known = lex.known_.size();

  // Stems a plain ending may follow: familiar words and those frequent in
  // real text.
  std::unordered_set<std::u32string> stems = familiar;
  for (const auto& [w, bits] : sources) {
    if (bits & 2) {
      stems.insert(w);
    }
  }
  const auto& endings = wordEndings();
  const auto splitsOff = [&](const std::u32string& w, const std::vector<std::u32string>& ends,
                             const std::unordered_set<std::u32string>& from) {
    return std::any_of(ends.begin(), ends.end(), [&](const auto& e) {
      if (!endsWith(w, e) || w.size() - e.size() < 2) {
        return false;
      }
      return from.contains(w.substr(0, w.size() - e.size()));
    });
  };
  const auto sourceCount = [&](const std::u32string& w) {
    const auto it = sources.find(w);
    return it == sources.end() ? 0 : std::popcount(it->second);
  };
  for (const auto& w : lex.known_) {
    if (w.size() < 2) {
      continue;
    }
    if (lex.isBlocked(w)) {
      ++c.blocked;
      continue;
    }
    if (!familiar.contains(w)) {
      // A form one list alone has is mostly a name, a transliteration or a
      // typo; two-letter forms must be in every list.
      const int needed = w.size() == 2 ? 4 : 2;
      if (sourceCount(w) < needed) {
        ++c.singleSource;
        continue;
      }
      if (isMisspelt(w)) {
        ++c.repeatJunk;
        continue;
      }
      // A known word plus an ending, unless frequent in real text itself, is
      // accepted only when the word is familiar or frequent and the ending
      // plain; this drops the sources' chains of clitics on every noun and
      // name.
      const bool frequent = stems.contains(w);
      if (!frequent && splitsOff(w, endings, lex.known_) && !splitsOff(w, kPlainEndings, stems)) {
        ++c.chainJunk;
        continue;
      }
    }
    LexiconWord word;
    word.text = w;
    word.letters = LetterCounts::of(w);
    lex.words_.push_back(std::move(word));
  }
  if (lex.words_.empty()) {
    return Expected<Lexicon>::failure("the word lists hold no word the game can accept");
  }
  std::sort(lex.words_.begin(), lex.words_.end(), [](const auto& a, const auto& b) {
    return a.text.size() != b.text.size() ? a.text.size() < b.text.size() : a.text < b.text;
  });
  for (std::size_t i = 0; i < lex.words_.size(); ++i) {
    lex.index_.emplace(lex.words_[i].text, i);
  }

  std::unordered_set<std::u32string> notAnswers;
  for (const auto& line : lines.notAnswers) {
    if (!isComment(trim(line))) {
      if (auto w = parseWord(trim(line))) {
        notAnswers.insert(std::move(*w));
      }
    }
  }
  // Board words: the tier list's words, ranked by tier and then by their
  // place in it, and never a blocked word, a listed non-answer or one
  // without a meaning to show.
  std::unordered_set<std::u32string> seenTier;
  for (const auto& t : *tierWords) {
    auto it = lex.index_.find(t.text);
    if (it == lex.index_.end() || notAnswers.contains(t.text) || t.gloss.empty() ||
        !seenTier.insert(t.text).second) {
      ++c.tierDropped;
      continue;
    }
    auto& word = lex.words_[it->second];
    const auto rare = std::count_if(t.text.begin(), t.text.end(), [](char32_t ch) {
      return kRareLetters.find(ch) != std::u32string_view::npos;
    });
    word.boardWord = true;
    word.tier = t.tier;
    word.gloss = t.gloss;
    word.commonness = 10.0 * (tiers - t.tier + 1) - 0.5 * static_cast<double>(rare) -
                      0.0005 * static_cast<double>(t.position);
  }
  return lex;
}

const LexiconWord* Lexicon::find(const std::u32string& word) const {
  auto it = index_.find(word);
  return it == index_.end() ? nullptr : &words_[it->second];
}

bool Lexicon::isBlocked(const std::u32string& word) const {
  return blockList_.blocks(word);
}

bool Lexicon::isKnown(const std::u32string& word) const {
  return known_.contains(word);
}

}  // namespace quillo::levelgen
