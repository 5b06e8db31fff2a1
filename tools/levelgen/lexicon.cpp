#include "lexicon.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "gloss_check.hpp"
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

// A hand-written word: its wheel letters and the form a player is shown.
struct Written {
  std::u32string wheel;
  std::u32string display;
};

std::optional<Written> parseWritten(std::string_view text) {
  const auto decoded = decodeUtf8(text);
  if (!decoded) {
    return std::nullopt;
  }
  auto display = normalizeDisplay(*decoded);
  if (!display) {
    return std::nullopt;
  }
  auto wheel = normalizeWord(wheelSpelling(*display));
  return Written{std::move(*wheel), std::move(*display)};
}

// Written forms of a wheel spelling in the sources (with ZWNJ or hamza), each
// with a bit per source that lists it.
using WrittenForms = std::unordered_map<std::u32string, std::map<std::u32string, std::uint8_t>>;

// A ZWNJ no careful writer leaves out: after the continuous prefix می or نمی,
// and between a silent ه and a suffix (قهوه‌ای، خانه‌ها، تازه‌تر).
bool needsZwnj(const std::u32string& written) {
  static const std::vector<std::u32string> kSuffixes = {
      U"ای", U"ها", U"های", U"ام", U"ات", U"اش", U"ایم", U"اید", U"اند", U"ی", U"تر", U"ترین"};
  std::vector<std::u32string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= written.size(); ++i) {
    if (i == written.size() || written[i] == kZwnj) {
      parts.push_back(written.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() < 2) {
    return false;
  }
  if (parts[0] == U"می" || parts[0] == U"نمی") {
    return true;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].size() >= 2 && parts[i].back() == U'ه' &&
        std::find(kSuffixes.begin(), kSuffixes.end(), parts[i + 1]) != kSuffixes.end()) {
      return true;
    }
  }
  return false;
}

// The form the dictionaries write a word in, when it is not its bare wheel
// letters: the written form most lists hold, if it needs its ZWNJ or more
// lists hold it than the bare form. A bare form that is frequent in real text
// (the OCR list) while the written one is not stays bare: شهرهای is شهر + های
// far more often than شهره‌ای.
std::optional<std::u32string> sourceDisplay(const std::u32string& wheel, std::uint8_t plainBits,
                                            const WrittenForms& written) {
  const auto it = written.find(wheel);
  if (it == written.end()) {
    return std::nullopt;
  }
  // The Lilak list holds no written forms, so only the other three vote.
  constexpr std::uint8_t kWithWritten = 1 | 2 | 4;
  const std::u32string* best = nullptr;
  int bestVotes = 0;
  std::uint8_t bestBits = 0;
  int withZwnj = 0;
  for (const auto& [form, bits] : it->second) {
    withZwnj += form.find(kZwnj) != std::u32string::npos ? 1 : 0;
    const int votes = std::popcount(static_cast<std::uint8_t>(bits & kWithWritten));
    if (votes > bestVotes) {
      best = &form;
      bestVotes = votes;
      bestBits = bits;
    }
  }
  if (best == nullptr || ((plainBits & 2) != 0 && (bestBits & 2) == 0)) {
    return std::nullopt;
  }
  if ((withZwnj == 1 && needsZwnj(*best)) || bestVotes > std::popcount(plainBits)) {
    return *best;
  }
  return std::nullopt;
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
                      std::unordered_map<std::u32string, std::uint8_t>& into,
                      WrittenForms& written) {
  std::unordered_set<std::u32string> own;
  for (const auto& line : lines) {
    if (line.empty() || line[0] == '~' || line[0] == '#') {
      continue;
    }
    // aspell's expansion puts several forms on one line.
    std::size_t pos = 0;
    while (pos < line.size()) {
      const auto end = std::min(line.find(' ', pos), line.size());
      const auto token = std::string_view(line).substr(pos, end - pos);
      if (auto w = parseWord(token); w && w->size() <= kMaxWordLength) {
        own.insert(*w);
      } else if (!w) {
        if (auto form = parseWritten(token.substr(0, std::min(token.find('/'), token.size())));
            form && form->wheel.size() <= kMaxWordLength) {
          written[form->wheel][form->display] |= bit;
        }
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
  std::u32string display;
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
    const auto word = parseWritten(trim(line.substr(0, tab)));
    if (!word) {
      ++unshowable;  // a letter no wheel can show
      continue;
    }
    out.push_back(TierWord{word->wheel, word->display, tier, position++,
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
  WrittenForms written;
  c.dictionary = addSource(lines.dictionary, 1, sources, written);
  if (c.dictionary == 0) {
    return Expected<Lexicon>::failure("the dictionary word list holds no usable Persian word");
  }
  c.common = addSource(lines.common, 2, sources, written);
  if (c.common == 0) {
    return Expected<Lexicon>::failure("the common word list holds no usable Persian word");
  }
  c.aspell = addSource(lines.aspell, 4, sources, written);
  c.lilak = addSource(lines.lilak, 8, sources, written);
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
  // Each hand-written word with the form it is shown in; the first spelling
  // of a word wins, and a second, different one is an error.
  std::map<std::u32string, std::u32string> handDisplay;
  std::vector<std::string> clashes;
  const auto handWritten = [&](const std::u32string& wheel, const std::u32string& display) {
    const auto [it, added] = handDisplay.emplace(wheel, display);
    if (!added && it->second != display) {
      clashes.push_back(encodeUtf8(it->second) + " / " + encodeUtf8(display));
    }
  };
  std::unordered_set<std::u32string> familiar;
  for (const auto& line : lines.mustAccept) {
    if (isComment(trim(line))) {
      continue;
    }
    if (auto w = parseWritten(trim(line)); w && w->wheel.size() >= 2) {
      if (std::find(lex.mustAccept_.begin(), lex.mustAccept_.end(), w->wheel) ==
          lex.mustAccept_.end()) {
        lex.mustAccept_.push_back(w->wheel);
      }
      familiar.insert(w->wheel);
      handWritten(w->wheel, w->display);
    }
  }
  c.mustAccept = lex.mustAccept_.size();
  for (const auto& line : lines.themeWords) {
    if (auto w = parseWritten(trim(line)); w && w->wheel.size() >= 2) {
      familiar.insert(w->wheel);
      handWritten(w->wheel, w->display);
    }
  }
  for (const auto& t : *tierWords) {
    familiar.insert(t.text);
    handWritten(t.text, t.display);
  }
  if (!clashes.empty()) {
    std::string list;
    for (const auto& s : clashes) {
      list += (list.empty() ? "" : ", ") + s;
    }
    return Expected<Lexicon>::failure("words written two ways in the hand-made lists: " + list);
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
  // The two spelling dictionaries (myspell 1, aspell 4) grew from one word
  // list, so together they are one witness; the OCR list (2) and Lilak (8)
  // are one each.
  const auto bitsOf = [&](const std::u32string& w) -> std::uint8_t {
    const auto it = sources.find(w);
    return it == sources.end() ? 0 : it->second;
  };
  const auto witnesses = [&](std::uint8_t bits) {
    return ((bits & 5) != 0 ? 1 : 0) + ((bits & 2) != 0 ? 1 : 0) + ((bits & 8) != 0 ? 1 : 0);
  };
  const auto inDictionary = [&](const std::u32string& w) { return (bitsOf(w) & 5) != 0; };
  // A plain inflection of a dictionary word: an ending, or a verb prefix.
  const auto inflectsDictionaryWord = [&](const std::u32string& w) {
    static const std::vector<std::u32string> kEnds = {U"ها", U"های", U"ان", U"ات", U"ی",
                                                      U"ای", U"ش",   U"ت",  U"م"};
    static const std::vector<std::u32string> kPrefixes = {U"ن", U"می", U"نمی", U"ب"};
    for (const auto& e : kEnds) {
      if (endsWith(w, e) && w.size() - e.size() >= 2 &&
          inDictionary(w.substr(0, w.size() - e.size()))) {
        return true;
      }
    }
    for (const auto& p : kPrefixes) {
      if (w.size() >= p.size() + 2 && w.starts_with(p) && inDictionary(w.substr(p.size()))) {
        return true;
      }
    }
    return false;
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
      const std::uint8_t bits = bitsOf(w);
      if (w.size() == 2 ? sourceCount(w) < 4 : witnesses(bits) < 2) {
        ++c.singleSource;
        continue;
      }
      // Two witnesses that are not both spelling dictionaries let through
      // names, loan words and fragments (فان، پیتر، هاست); such a form must
      // be a plain inflection of a dictionary word.
      if (w.size() > 2 && witnesses(bits) == 2 && (bits & 5) != 5 && !inflectsDictionaryWord(w)) {
        ++c.weakWitnesses;
        continue;
      }
      // An initial ا for آ (اشپزی for آشپزی) is a typo when the آ form is
      // the better attested one.
      if (isMisspelt(w) ||
          (w.front() == U'ا' && witnesses(bitsOf(U"آ" + w.substr(1))) > witnesses(bits))) {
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

  // The whole word is shown as it is written: hand-written words as the
  // lists spell them, checked against the dictionaries' written forms, and
  // other words as the dictionaries write them.
  std::vector<std::string> bare;
  for (auto& word : lex.words_) {
    const auto plainIt = sources.find(word.text);
    const std::uint8_t plainBits = plainIt == sources.end() ? 0 : plainIt->second;
    const auto fromSources = sourceDisplay(word.text, plainBits, written);
    if (const auto hand = handDisplay.find(word.text); hand != handDisplay.end()) {
      if (hand->second == word.text) {
        if (fromSources && fromSources->find(kZwnj) != std::u32string::npos) {
          bare.push_back(encodeUtf8(word.text) + " → " + encodeUtf8(*fromSources));
        }
        continue;
      }
      word.display = hand->second;
      ++c.handDisplay;
      const auto forms = written.find(word.text);
      if (forms != written.end() && forms->second.contains(hand->second)) {
        ++c.handConfirmed;
      } else {
        lex.handOnlyDisplay_.push_back(hand->second);
      }
      continue;
    }
    if (fromSources) {
      word.display = *fromSources;
      ++c.sourceDisplay;
    }
  }
  if (!bare.empty()) {
    std::string list;
    for (const auto& s : bare) {
      list += (list.empty() ? "" : ", ") + s;
    }
    return Expected<Lexicon>::failure(
        std::to_string(bare.size()) +
        " hand-written words lack the ZWNJ the dictionaries write them with: " + list);
  }
  std::sort(lex.handOnlyDisplay_.begin(), lex.handOnlyDisplay_.end());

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
  std::string glossFaults;
  for (const auto& t : *tierWords) {
    if (const auto fault = t.gloss.empty() ? std::nullopt : glossFault(t.display, t.gloss)) {
      glossFaults += "\n  " + encodeUtf8(t.display) + " «" + t.gloss + "»: " + *fault;
    }
  }
  if (!glossFaults.empty()) {
    return Expected<Lexicon>::failure("meanings in the board word list need a fix:" + glossFaults);
  }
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
