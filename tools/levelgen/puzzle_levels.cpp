#include "puzzle_levels.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "board_fit.hpp"
#include "seeded_random.hpp"
#include "utf8.hpp"

namespace quillo::levelgen {
namespace {

// How many of the best-ranked candidates the seed chooses among; small, so
// that every seed keeps the most familiar words first.
constexpr std::size_t kChoiceWidth = 3;
// A board word loses this much worth per level it is already on: far more
// than the gap between tiers, so an unused word of an allowed tier always
// beats a repeat.
constexpr double kUsePenalty = 100.0;

// The first level is the tutorial's: its hand and its text show these words,
// two that every reader knows at once and no reader takes amiss.
constexpr std::u32string_view kTutorialWheel = U"ردس";
const std::vector<std::u32string> kTutorialAnswers = {U"در", U"سرد"};

struct Base {
  std::size_t word = 0;                // index into the lexicon
  std::u32string key;                  // sorted letters: anagrams share a wheel
  std::vector<std::size_t> spellable;  // words it can spell, most familiar first
};

struct Candidate {
  std::size_t base = 0;
  std::vector<std::size_t> answers;
  double quality = 0;
};

std::vector<Base> basesOfLength(const Lexicon& lex, std::size_t n) {
  const auto& words = lex.words();
  std::vector<Base> bases;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].text.size() != n || !words[i].boardWord) {
      continue;
    }
    Base b;
    b.word = i;
    b.key = words[i].text;
    std::sort(b.key.begin(), b.key.end());
    for (std::size_t j = 0; j < words.size() && words[j].text.size() <= n; ++j) {
      if (words[i].letters.canSpell(words[j].letters)) {
        b.spellable.push_back(j);
      }
    }
    std::stable_sort(b.spellable.begin(), b.spellable.end(), [&](std::size_t a, std::size_t c) {
      return words[a].commonness > words[c].commonness;
    });
    bases.push_back(std::move(b));
  }
  return bases;
}

// Board order: shortest first, so each column ends with its widest row.
void sortForBoard(const Lexicon& lex, std::vector<std::size_t>& answers) {
  const auto& words = lex.words();
  std::sort(answers.begin(), answers.end(), [&](std::size_t a, std::size_t b) {
    const auto& wa = words[a];
    const auto& wb = words[b];
    if (wa.text.size() != wb.text.size()) {
      return wa.text.size() < wb.text.size();
    }
    return wa.text < wb.text;
  });
}

bool boardFits(const Lexicon& lex, const std::vector<std::size_t>& answers) {
  std::vector<std::size_t> lengths;
  for (const auto a : answers) {
    lengths.push_back(lex.words()[a].text.size());
  }
  return board_fit::fitsPuzzleBoard(lengths);
}

// Most short words a board may hold, so that bigger wheels ask for longer
// words: familiar short words would otherwise fill every board.
std::size_t shortWordCap(const LevelShape& shape, std::size_t wanted) {
  const auto share = [&](double f) {
    return static_cast<std::size_t>(std::ceil(f * static_cast<double>(wanted)));
  };
  switch (shape.wheelLetters) {
    case 3:
    case 4:
      return wanted;
    case 5:
      return share(0.4);
    case 6:
      return share(0.3);
    default:
      return share(0.25);
  }
}

// A word counts as short at three letters on wheels of five and more.
bool isShort(const LevelShape& shape, std::size_t length) {
  return shape.wheelLetters >= 5 && length <= 3;
}

// What a word is worth on the next board: its familiarity, less a share for
// each board it is already on, so that unused words come first.
double worth(const LexiconWord& w, int uses) {
  return w.commonness - kUsePenalty * uses;
}

// Board words a level may take: limited uses, not on the level before, and
// early levels only from the most everyday tiers.
struct Eligibility {
  const std::vector<int>& uses;
  const std::set<std::size_t>& previous;
  int maxTier = 0;
  bool allows(const LexiconWord& w, std::size_t index) const {
    return w.boardWord && uses[index] < kMaxAnswerUses && !previous.contains(index) &&
           w.tier <= maxTier;
  }
};

std::optional<Candidate> candidateFor(const Lexicon& lex, const Base& base, const LevelShape& shape,
                                      std::size_t wanted, const Eligibility& el) {
  const auto& words = lex.words();
  if (!el.allows(words[base.word], base.word)) {
    return std::nullopt;
  }
  std::vector<std::size_t> order;
  for (const auto j : base.spellable) {
    if (j != base.word && words[j].text.size() >= shape.minAnswerLength && el.allows(words[j], j)) {
      order.push_back(j);
    }
  }
  if (order.size() + 1 < wanted) {
    return std::nullopt;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return worth(words[a], el.uses[a]) > worth(words[b], el.uses[b]);
  });
  Candidate c;
  c.answers.push_back(base.word);
  const std::size_t cap = shortWordCap(shape, wanted);
  std::size_t shortCount = 0;
  // First within the short-word cap; then, if the wheel has too few longer
  // words, without it.
  for (int pass = 0; pass < 2 && c.answers.size() < wanted; ++pass) {
    for (const auto j : order) {
      if (c.answers.size() == wanted) {
        break;
      }
      const auto len = words[j].text.size();
      if (std::find(c.answers.begin(), c.answers.end(), j) != c.answers.end()) {
        continue;
      }
      if (pass == 0 && isShort(shape, len) && shortCount >= cap) {
        continue;
      }
      shortCount += isShort(shape, len) ? 1 : 0;
      c.answers.push_back(j);
    }
  }
  if (c.answers.size() < wanted) {
    return std::nullopt;
  }
  sortForBoard(lex, c.answers);
  if (!boardFits(lex, c.answers)) {
    return std::nullopt;
  }
  // The least familiar word weighs as much as the average: one odd word
  // spoils a level more than many good ones make up for.
  double sum = 0;
  double least = worth(words[c.answers.front()], el.uses[c.answers.front()]);
  for (const auto a : c.answers) {
    sum += worth(words[a], el.uses[a]);
    least = std::min(least, worth(words[a], el.uses[a]));
  }
  c.quality = 0.5 * sum / static_cast<double>(c.answers.size()) + 0.5 * least;
  return c;
}

// The most everyday tiers first: the first levels teach the game, so their
// words must be ones every player knows; literary words (tier 4) wait for
// the last levels.
int maxTierFor(std::size_t index, int tiers) {
  if (index < 30) {
    return 1;
  }
  if (index < 120) {
    return std::min(2, tiers);
  }
  if (index < kLiteraryFromLevel - 1) {
    return std::min(3, tiers);
  }
  return tiers;
}

// The tutorial's level when its words are board words of the lexicon.
constexpr double kTutorialQuality = 1e9;
std::optional<Candidate> tutorialCandidate(const Lexicon& lex, const std::vector<Base>& bases) {
  for (std::size_t b = 0; b < bases.size(); ++b) {
    if (lex.words()[bases[b].word].text != kTutorialAnswers.back()) {
      continue;
    }
    Candidate c;
    c.base = b;
    c.quality = kTutorialQuality;
    for (const auto& w : kTutorialAnswers) {
      const auto* word = lex.find(w);
      if (word == nullptr || !word->boardWord) {
        return std::nullopt;
      }
      c.answers.push_back(static_cast<std::size_t>(word - lex.words().data()));
    }
    return c;
  }
  return std::nullopt;
}

}  // namespace

LevelShape levelShape(std::size_t i) {
  if (i < 25) {
    return {3, i < 6 ? 2u : 3u, 2};
  }
  if (i < 80) {
    return {4, i < 50 ? 3u : 4u, 3};
  }
  if (i < 160) {
    return {5, 4 + (i - 80) * 3 / 80, 3};
  }
  if (i < 260) {
    return {6, 5 + (i - 160) * 3 / 100, 3};
  }
  return {7, std::min<std::size_t>(10, 7 + (i - 260) * 4 / 160), 3};
}

Expected<std::vector<PuzzleLevel>> buildPuzzleLevels(const Lexicon& lex, std::uint64_t seed,
                                                     std::size_t count) {
  using Result = Expected<std::vector<PuzzleLevel>>;
  const auto& words = lex.words();
  SeededRandom rng(seed);
  std::vector<int> uses(words.size(), 0);
  std::set<std::u32string> usedWheels;
  std::map<std::size_t, std::vector<Base>> basesByLength;
  std::vector<PuzzleLevel> levels;
  std::set<std::size_t> previous;

  for (std::size_t i = 0; i < count; ++i) {
    const auto shape = levelShape(i);
    auto& bases = basesByLength[shape.wheelLetters];
    if (bases.empty()) {
      bases = basesOfLength(lex, shape.wheelLetters);
    }
    std::vector<Candidate> candidates;
    if (i == 0) {
      if (auto c = tutorialCandidate(lex, bases)) {
        candidates.push_back(std::move(*c));
      }
    }
    // Prefer the full word count and the level's tiers; a level one word
    // short, or with a word of a later tier, beats no level.
    for (int maxTier = maxTierFor(i, lex.tierCount());
         candidates.empty() && maxTier <= lex.tierCount(); ++maxTier) {
      const Eligibility el{uses, previous, maxTier};
      for (std::size_t wanted = shape.words; candidates.empty() && wanted + 1 >= shape.words;
           --wanted) {
        for (std::size_t b = 0; b < bases.size(); ++b) {
          if (usedWheels.contains(bases[b].key)) {
            continue;
          }
          if (auto c = candidateFor(lex, bases[b], shape, wanted, el)) {
            c->base = b;
            candidates.push_back(std::move(*c));
          }
        }
        if (wanted == 0) {
          break;
        }
      }
    }
    if (candidates.empty()) {
      return Result::failure("the word list fills only " + std::to_string(i) + " of " +
                             std::to_string(count) + " levels with seed " + std::to_string(seed) +
                             ": level " + std::to_string(i + 1) + " needs a " +
                             std::to_string(shape.wheelLetters) + "-letter wheel with " +
                             std::to_string(shape.words) + " board words");
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.quality > b.quality; });
    const bool tutorial = i == 0 && candidates.front().quality == kTutorialQuality;
    const auto pick = tutorial ? 0 : rng.below(std::min(kChoiceWidth, candidates.size()));
    const Candidate& chosen = candidates[static_cast<std::size_t>(pick)];
    const Base& base = bases[chosen.base];
    usedWheels.insert(base.key);

    PuzzleLevel level;
    level.baseWord = words[base.word].text;
    previous.clear();
    for (const auto a : chosen.answers) {
      ++uses[a];
      previous.insert(a);
      level.answers.push_back(words[a].text);
    }
    std::set<std::size_t> onBoard(chosen.answers.begin(), chosen.answers.end());
    // Wheels of four letters and more take no two-letter words at all: the
    // game answers a two-letter try there with its minimum-length alert.
    for (const auto j : base.spellable) {
      if (!onBoard.contains(j) && words[j].text.size() >= shape.minAnswerLength) {
        level.validWords.push_back(words[j].text);
      }
    }
    std::sort(level.validWords.begin(), level.validWords.end(), [](const auto& a, const auto& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });

    // The wheel shows the letters scrambled, never as a board word.
    level.wheel = level.baseWord;
    if (tutorial) {
      level.wheel = kTutorialWheel;
    } else {
      for (int attempt = 0; attempt < 16; ++attempt) {
        rng.shuffle(level.wheel);
        if (std::find(level.answers.begin(), level.answers.end(), level.wheel) ==
            level.answers.end()) {
          break;
        }
      }
    }
    levels.push_back(std::move(level));
  }
  return levels;
}

}  // namespace quillo::levelgen
