#include "wordstack_packs.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "seeded_random.hpp"
#include "utf8.hpp"

namespace quillo::levelgen {
namespace {

// Counted in code points of the normalized word, not in bytes.
constexpr std::size_t kMinStackWordLength = 3;

}  // namespace

// Lines that do not fit are skipped here without an error, while parseThemeBook fails on them.
// Words keep their spelling and duplicates, and any bracketed line other than "[themes]" ends the
// section.
std::vector<std::string> themeWordLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  bool inThemes = false;
  for (const auto& raw : lines) {
    const auto line = trim(raw);
    if (line.empty() || line[0] == '#') {
      continue;
    }
    if (line[0] == '[') {
      inThemes = line == "[themes]";
      continue;
    }
    const auto colon = line.find(':');
    if (!inThemes || colon == std::string::npos) {
      continue;
    }
    std::size_t pos = colon + 1;
    while (pos < line.size()) {
      const auto end = std::min(line.find(' ', pos), line.size());
      if (end > pos) {
        out.push_back(line.substr(pos, end - pos));
      }
      pos = end + 1;
    }
  }
  return out;
}

Expected<ThemeBook> parseThemeBook(const std::vector<std::string>& lines, const Lexicon& lexicon) {
  using Result = Expected<ThemeBook>;
  ThemeBook book;
  enum class Section { None, Packs, Themes } section = Section::None;
  std::set<std::u32string> seenRejected;
  struct PackLine {
    std::size_t number;
    std::string name;
    std::vector<std::string> titles;
  };
  std::vector<PackLine> packLines;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto line = trim(lines[n]);
    if (line.empty() || line[0] == '#') {
      continue;
    }
    if (line == "[packs]") {
      section = Section::Packs;
      continue;
    }
    if (line == "[themes]") {
      section = Section::Themes;
      continue;
    }
    const auto colon = line.find(':');
    if (section == Section::Packs) {
      if (colon == std::string::npos) {
        return Result::failure("themes file line " + std::to_string(n + 1) +
                               ": expected \"pack name: title | title ...\"");
      }
      PackLine pack{n + 1, trim(line.substr(0, colon)), {}};
      std::size_t pos = colon + 1;
      while (pos <= line.size()) {
        const auto end = std::min(line.find('|', pos), line.size());
        if (auto title = trim(line.substr(pos, end - pos)); !title.empty()) {
          pack.titles.push_back(std::move(title));
        }
        pos = end + 1;
      }
      packLines.push_back(std::move(pack));
      continue;
    }
    if (section != Section::Themes || colon == std::string::npos) {
      return Result::failure("themes file line " + std::to_string(n + 1) +
                             ": expected \"title: word word ...\"");
    }
    Theme theme;
    theme.title = trim(line.substr(0, colon));
    std::set<std::u32string> inTheme;
    std::size_t pos = colon + 1;
    while (pos < line.size()) {
      const auto end = std::min(line.find(' ', pos), line.size());
      const auto token = line.substr(pos, end - pos);
      pos = end + 1;
      if (token.empty()) {
        continue;
      }
      const auto decoded = decodeUtf8(token);
      const auto written = decoded ? normalizeDisplay(*decoded) : std::nullopt;
      auto word = written ? normalizeWord(wheelSpelling(*written)) : std::nullopt;
      if (!word || word->size() < kMinStackWordLength || !lexicon.isAccepted(*word) ||
          lexicon.isBlocked(*word)) {
        const auto shown = decoded ? *decoded : std::u32string(U"?");
        if (seenRejected.insert(shown).second) {
          book.rejected.push_back(shown);
        }
        continue;
      }
      if (inTheme.insert(*word).second) {
        theme.words.push_back(std::move(*word));
      }
    }
    if (theme.title.empty() || theme.words.empty()) {
      return Result::failure("themes file line " + std::to_string(n + 1) +
                             ": a theme needs a title and at least one real word");
    }
    book.themes.push_back(std::move(theme));
  }
  if (book.themes.empty() || packLines.empty()) {
    return Result::failure("the themes file has no [packs] or no [themes]");
  }
  for (const auto& line : packLines) {
    PackPlan plan{line.name, {}};
    for (const auto& title : line.titles) {
      const auto it = std::find_if(book.themes.begin(), book.themes.end(),
                                   [&](const Theme& t) { return t.title == title; });
      if (it == book.themes.end()) {
        return Result::failure("themes file line " + std::to_string(line.number) +
                               ": no theme is called \"" + title + "\"");
      }
      plan.themes.push_back(static_cast<std::size_t>(it - book.themes.begin()));
    }
    if (plan.name.empty() || plan.themes.empty()) {
      return Result::failure("themes file line " + std::to_string(line.number) +
                             ": a pack needs a name and at least one theme");
    }
    book.packs.push_back(std::move(plan));
  }
  return book;
}

StackShape stackShape(std::size_t g) {
  // The ramp spans the standard packs whatever number is made, so a short
  // run makes exactly the first packs of a full one.
  constexpr std::size_t span = kWordStackPackCount * kLevelsPerPack;
  // Multiplying before the integer division keeps the ramp gradual. With a span of 200, level 0
  // gives 3 words of at most 4 letters, level 34 is the first with 4 words (34 * 6 / 200 = 1), and
  // level 40 the first to allow 5 letters. The cap of 8 holds for indexes past the span.
  return {std::min<std::size_t>(8, 3 + g * 6 / span), std::min<std::size_t>(8, 4 + g * 5 / span)};
}

Expected<std::vector<WordStackPack>> buildWordStackPacks(const ThemeBook& book, std::uint64_t seed,
                                                         std::size_t packCount) {
  using Result = Expected<std::vector<WordStackPack>>;
  if (packCount > book.packs.size()) {
    return Result::failure("the themes file names " + std::to_string(book.packs.size()) +
                           " packs, " + std::to_string(packCount) + " were asked for");
  }
  // A stream of its own, so that changing the puzzle levels never moves the
  // word-stack levels of a seed.
  SeededRandom rng(seed ^ 0x5749'4f52'4453'5441ULL);

  // Both records outlive a single pack, so words are spread and sets kept distinct over the whole
  // run.
  std::map<std::u32string, int> uses;
  std::set<std::vector<std::u32string>> usedSets;
  std::vector<WordStackPack> packs;
  for (std::size_t p = 0; p < packCount; ++p) {
    WordStackPack pack;
    pack.displayName = book.packs[p].name;
    const auto& themeOrder = book.packs[p].themes;
    for (std::size_t l = 0; l < kLevelsPerPack; ++l) {
      const std::size_t g = p * kLevelsPerPack + l;
      const auto shape = stackShape(g);
      bool placed = false;
      for (std::size_t t = 0; t < themeOrder.size() && !placed; ++t) {
        // Each level starts one theme further on and tries the others in turn if that one fails.
        // With three themes, level 4 of a pack tries 1, 2, then 0.
        const Theme& theme = book.themes[themeOrder[(l + t) % themeOrder.size()]];
        // The hint names the theme; a word it spells out would be given away.
        const auto hint = decodeUtf8(theme.title).value_or(U"");
        std::vector<std::u32string> eligible;
        for (const auto& w : theme.words) {
          if (w.size() <= shape.maxLength && hint.find(w) == std::u32string::npos) {
            eligible.push_back(w);
          }
        }
        // This also keeps the iterator range taken below inside the vector.
        if (eligible.size() < shape.words) {
          continue;
        }
        // Least-used words first, random among equals; a few tries to avoid
        // repeating an earlier level's exact word set.
        for (int attempt = 0; attempt < 8 && !placed; ++attempt) {
          rng.shuffle(eligible);
          // The sort has to be stable: it keeps the shuffled order among words with equal counts,
          // which is where the variety between tries comes from. If exactly shape.words words are
          // eligible, every try yields the same set.
          std::stable_sort(eligible.begin(), eligible.end(),
                           [&](const auto& a, const auto& b) { return uses[a] < uses[b]; });
          std::vector<std::u32string> chosen(eligible.begin(),
                                             eligible.begin() + static_cast<long>(shape.words));
          auto key = chosen;
          // Sorting makes the key independent of draw order, so the same words drawn in another
          // order count as a repeat.
          std::sort(key.begin(), key.end());
          if (!usedSets.insert(key).second) {
            continue;
          }
          // Counts rise only once a set is accepted, so failed tries do not affect later choices.
          for (const auto& w : chosen) {
            ++uses[w];
          }
          // Board order is shortest first, then by code point, which also hides the order of the
          // draw.
          std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
          });
          pack.levels.push_back(WordStackLevel{theme.title, std::move(chosen)});
          placed = true;
        }
      }
      // Reached when every theme of the pack was too small or gave only used sets in its eight
      // tries. The whole build fails, and packs already finished are not returned.
      if (!placed) {
        return Result::failure("the themes cannot fill word-stack level " + std::to_string(g + 1) +
                               " (" + std::to_string(shape.words) + " words of at most " +
                               std::to_string(shape.maxLength) + " letters) with seed " +
                               std::to_string(seed));
      }
    }
    packs.push_back(std::move(pack));
  }
  return packs;
}

}  // namespace quillo::levelgen
