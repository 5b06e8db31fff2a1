// The design rules every committed puzzle level and word-stack level keeps.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "block_list.hpp"
#include "board_fit.hpp"
#include "gloss_check.hpp"
#include "persian_letters.hpp"
#include "utf8.hpp"

namespace {

using namespace quillo::levelgen;
namespace fs = std::filesystem;

// Files are numbered from 0, so the last is Level_419, while failure messages print i + 1. The
// ramp test reads whole blocks of 60 without a bounds check, so this must stay a multiple of 60;
// 420 gives seven blocks.
constexpr std::size_t kLevels = 420;
// Counted over all levels together, and for board words only; extra words have no such limit.
constexpr int kMaxLevelsPerAnswer = 3;

fs::path contentAssetDir() {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  return dir ? fs::path(dir) : fs::path("assets");
}

// A missing file reads as an empty string. JSON parsing then throws, but a word list just comes
// out empty, which is why the tests assert that their lists hold something before relying on them.
std::string readContentFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Empty pieces between separators are kept, but a separator at the end adds none: "a||b|" gives
// "a", "" and "b". Empty text gives no pieces. Callers drop the empty ones where they don't want
// them.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string piece;
  std::istringstream in(text);
  while (std::getline(in, piece, sep)) {
    out.push_back(piece);
  }
  return out;
}

// A hand-written word (قهوه‌ای، سؤال) as a wheel spells it (قهوهای، سوال).
std::u32string wheelWord(const std::u32string& written) {
  return normalizeWord(wheelSpelling(written)).value_or(written);
}

// Words of a list file, as a wheel spells them: one a line, comments and
// blank lines skipped.
std::vector<std::u32string> listWords(const fs::path& p) {
  std::vector<std::u32string> out;
  for (const auto& line : split(readContentFile(p), '\n')) {
    if (!line.empty() && line[0] != '#') {
      if (auto w = decodeUtf8(line)) {
        out.push_back(wheelWord(*w));
      }
    }
  }
  return out;
}

// Words are held as UTF-32, so size() counts code points, and every length rule in these tests can
// use it directly as a number of letters.
struct Level {
  std::u32string wheel;
  std::vector<std::u32string> answers;
  std::vector<std::u32string> valid;
};

std::vector<std::u32string> splitWords(const std::string& joined) {
  std::vector<std::u32string> out;
  for (const auto& piece : split(joined, '|')) {
    if (!piece.empty()) {
      // A piece that doesn't decode stays in the list as a replacement character instead of
      // vanishing, so the wheel alphabet check gets to see it.
      out.push_back(decodeUtf8(piece).value_or(U"\uFFFD"));
    }
  }
  return out;
}

// Only the wheel alphabet: no ZWNJ, hamza forms, Arabic yeh/kaf or alef maksura.
bool onlyWheelLetters(const std::u32string& w) {
  // The empty word is refused explicitly, because all_of is true for an empty range.
  return !w.empty() &&
         std::all_of(w.begin(), w.end(), [](char32_t c) { return letterIndex(c) >= 0; });
}

// The block list as the generator reads it: each word with its inflections.
class Blocklist {
 public:
  // The lines go in unfiltered, comments and blanks included; making sense of them is left to
  // BlockList::parse.
  Blocklist() {
    std::vector<std::string> lines;
    for (const auto& line :
         split(readContentFile(fs::path(LEVELGEN_DATA_DIR) / "blocklist.txt"), '\n')) {
      lines.push_back(line);
    }
    list_ = BlockList::parse(lines);
  }
  bool blocks(const std::u32string& w) const { return list_.blocks(w); }
  // Tests assert that this is false before they use the list, since a list with no entries would
  // let each word through and prove nothing.
  bool empty() const { return list_.blockedEntries() == 0; }

 private:
  BlockList list_;
};

// The board tiers: word to tier, from the reviewed list.
std::map<std::u32string, int> boardTiers() {
  std::map<std::u32string, int> tiers;
  int tier = 0;
  for (const auto& line :
       split(readContentFile(fs::path(LEVELGEN_DATA_DIR) / "board_words.txt"), '\n')) {
    if (line.rfind("[tier ", 0) == 0) {
      tier = std::atoi(line.c_str() + 6);
    } else if (!line.empty() && line[0] != '#' && tier > 0) {
      if (auto w = decodeUtf8(line.substr(0, line.find('\t')))) {
        tiers.emplace(wheelWord(*w), tier);
      }
    }
  }
  return tiers;
}

// The 420 files are parsed once for the whole suite and shared by its tests, which see them only
// through a const reference. The reference is valid from SetUpTestSuite to TearDownTestSuite.
class PuzzleLevels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    levels_ = new std::vector<Level>();
    for (std::size_t i = 0; i < kLevels; ++i) {
      const auto path = contentAssetDir() / "levels/World_0/SubWorld_0" /
                        ("Level_" + std::to_string(i) + ".json");
      Level level;
      // A broken or missing file is reported and the loop goes on, so one run names each bad
      // level.
      try {
        const auto j = nlohmann::json::parse(readContentFile(path));
        level.wheel = decodeUtf8(j.at("word").get<std::string>()).value_or(U"");
        level.answers = splitWords(j.at("answers").get<std::string>());
        level.valid = splitWords(j.at("validWords").get<std::string>());
      } catch (const std::exception& e) {
        ADD_FAILURE() << path << ": " << e.what();
      }
      // Pushed even after a failure. Entry i must stay Level_i, and several tests index up to
      // kLevels without checking the size.
      levels_->push_back(std::move(level));
    }
  }
  static void TearDownTestSuite() {
    delete levels_;
    levels_ = nullptr;
  }
  static const std::vector<Level>& levels() { return *levels_; }

 private:
  static std::vector<Level>* levels_;
};
std::vector<Level>* PuzzleLevels::levels_ = nullptr;

// The loader stops at Level_419, so a surplus file or a second subworld would go unnoticed by the
// other tests.
TEST_F(PuzzleLevels, NoLevelBeyondTheLast) {
  EXPECT_FALSE(fs::exists(contentAssetDir() / "levels/World_0/SubWorld_0/Level_420.json"));
  EXPECT_FALSE(fs::exists(contentAssetDir() / "levels/World_0/SubWorld_1"));
}

TEST_F(PuzzleLevels, EveryAnswerIsSpelledFromTheWheelOnceAndNeverAlsoValid) {
  for (std::size_t i = 0; i < levels().size(); ++i) {
    const auto& l = levels()[i];
    const auto label = "level " + std::to_string(i + 1);
    ASSERT_TRUE(onlyWheelLetters(l.wheel)) << label;
    ASSERT_FALSE(l.answers.empty()) << label;
    // Counted once per level and reused for the answers and the extra words.
    const auto wheel = LetterCounts::of(l.wheel);
    // Two-letter words only on three-letter wheels: bigger wheels answer a
    // two-letter try with the minimum-length alert.
    const std::size_t minLength = l.wheel.size() > 3 ? 3 : 2;
    std::set<std::u32string> answers;
    bool usesAllLetters = false;
    for (const auto& a : l.answers) {
      EXPECT_TRUE(onlyWheelLetters(a)) << label << ": " << encodeUtf8(a);
      EXPECT_GE(a.size(), minLength) << label << ": " << encodeUtf8(a);
      EXPECT_TRUE(wheel.canSpell(LetterCounts::of(a))) << label << ": " << encodeUtf8(a);
      // insert reports false for a word already in the set, so this line both finds repeats and
      // fills the set that the extra words are compared with below.
      EXPECT_TRUE(answers.insert(a).second) << label << " repeats " << encodeUtf8(a);
      // The answer was just checked to be spelled from the wheel, so one of the same length must
      // use up all its letters.
      usesAllLetters = usesAllLetters || a.size() == l.wheel.size();
    }
    EXPECT_TRUE(usesAllLetters) << label << ": no board word uses every wheel letter";
    std::set<std::u32string> valid;
    for (const auto& v : l.valid) {
      EXPECT_TRUE(onlyWheelLetters(v)) << label << ": " << encodeUtf8(v);
      EXPECT_GE(v.size(), minLength) << label << ": " << encodeUtf8(v);
      EXPECT_TRUE(wheel.canSpell(LetterCounts::of(v))) << label << ": " << encodeUtf8(v);
      // Needs the finished answer set, so the extra words have to be checked after the answers.
      EXPECT_FALSE(answers.contains(v)) << label << ": answer also in validWords " << encodeUtf8(v);
      EXPECT_TRUE(valid.insert(v).second) << label << " repeats extra " << encodeUtf8(v);
    }
    // Compares the wheel's letters in their stored order only. Other arrangements of the same
    // letters are welcome as answers, and at least one is required above.
    EXPECT_FALSE(answers.contains(l.wheel)) << label << ": the wheel shows a board word";
  }
}

TEST_F(PuzzleLevels, EveryBoardFitsThePuzzleSceneAtAReadableSize) {
  for (std::size_t i = 0; i < levels().size(); ++i) {
    std::vector<std::size_t> lengths;
    // Only the lengths matter for the layout, but their order does too: with two columns the last
    // word of each sets the cell size, so they must be passed in answer order.
    for (const auto& a : levels()[i].answers) {
      lengths.push_back(a.size());
    }
    const auto layout = board_fit::layout(lengths, board_fit::kBoardWidth, board_fit::kBoardHeight);
    EXPECT_TRUE(board_fit::fits(layout, board_fit::kBoardWidth, board_fit::kBoardHeight,
                                board_fit::kMinReadableCell))
        << "level " << i + 1 << ": cell " << layout.cellSize;
  }
}

// Pins both ends of the game exactly and checks the levels between by comparing each with the one
// before it.
TEST_F(PuzzleLevels, DifficultyRampsFromThreeLettersToSeven) {
  const auto& ls = levels();
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ls[i].wheel.size(), 3u) << "level " << i + 1;
    EXPECT_GE(ls[i].answers.size(), 2u) << "level " << i + 1;
    EXPECT_LE(ls[i].answers.size(), 3u) << "level " << i + 1;
  }
  // Indexes 380 to 419, which are levels 381 to 420.
  for (std::size_t i = kLevels - 40; i < kLevels; ++i) {
    EXPECT_EQ(ls[i].wheel.size(), 7u) << "level " << i + 1;
    EXPECT_GE(ls[i].answers.size(), 8u) << "level " << i + 1;
    EXPECT_LE(ls[i].answers.size(), 10u) << "level " << i + 1;
  }
  for (std::size_t i = 1; i < kLevels; ++i) {
    // Equal sizes are allowed, so a wheel size can last for many levels. The loop starts at the
    // second level because the first has none before it.
    EXPECT_GE(ls[i].wheel.size(), ls[i - 1].wheel.size()) << "the wheel shrinks at " << i + 1;
    EXPECT_LE(ls[i].wheel.size(), 7u);
  }
  // Board words per level, averaged over blocks of 60, never fall back.
  double previous = 0;
  // Single levels may have fewer words than the one before; only the seven block averages have to
  // climb.
  for (std::size_t start = 0; start < kLevels; start += 60) {
    double sum = 0;
    for (std::size_t i = start; i < start + 60; ++i) {
      sum += static_cast<double>(ls[i].answers.size());
    }
    // The comparison is strict, so a block that only equals the previous average fails too. The
    // first block is compared with zero.
    EXPECT_GT(sum / 60, previous) << "levels " << start + 1 << "–" << start + 60;
    previous = sum / 60;
  }
}

TEST_F(PuzzleLevels, BoardWordsComeFromTheTiersAndEarlyLevelsFromTheFirst) {
  const auto tiers = boardTiers();
  ASSERT_GE(tiers.size(), 2500u);
  for (std::size_t i = 0; i < levels().size(); ++i) {
    for (const auto& a : levels()[i].answers) {
      const auto it = tiers.find(a);
      ASSERT_NE(it, tiers.end()) << "level " << i + 1 << ": " << encodeUtf8(a)
                                 << " is not in the board tiers";
      if (i < 30) {
        EXPECT_EQ(it->second, 1) << "level " << i + 1 << ": " << encodeUtf8(a);
      } else if (i < 120) {
        EXPECT_LE(it->second, 2) << "level " << i + 1 << ": " << encodeUtf8(a);
      } else if (i < 300) {
        EXPECT_LE(it->second, 3) << "level " << i + 1 << ": " << encodeUtf8(a)
                                 << " is a literary word before the last levels";
      }
    }
  }
}

TEST_F(PuzzleLevels, ManyDistinctBoardWordsAndNoneOnTheNextLevelToo) {
  std::set<std::u32string> distinct;
  for (std::size_t i = 0; i < levels().size(); ++i) {
    // Done before the skip below, so that the first level's words count as well.
    distinct.insert(levels()[i].answers.begin(), levels()[i].answers.end());
    if (i == 0) {
      continue;
    }
    // Looks back one level only: a word may return two levels later, within the limit on its total
    // uses.
    const auto& before = levels()[i - 1].answers;
    for (const auto& a : levels()[i].answers) {
      EXPECT_EQ(std::find(before.begin(), before.end(), a), before.end())
          << "levels " << i << " and " << i + 1 << " both ask for " << encodeUtf8(a);
    }
  }
  EXPECT_GE(distinct.size(), 1800u);
}

// Everyday words players try: wherever a wheel can spell one, the level
// takes it, as a board word or an extra word.
TEST_F(PuzzleLevels, EveryMustAcceptWordIsAcceptedWhereverTheWheelSpellsIt) {
  const auto must = listWords(fs::path(LEVELGEN_DATA_DIR) / "must_accept.txt");
  ASSERT_GE(must.size(), 400u);
  std::size_t checked = 0;
  for (std::size_t i = 0; i < levels().size(); ++i) {
    const auto& l = levels()[i];
    const auto wheel = LetterCounts::of(l.wheel);
    // The same length rule as in the spelling test. The two have to change together, or this test
    // would demand words the other one forbids.
    const std::size_t minLength = l.wheel.size() > 3 ? 3 : 2;
    for (const auto& m : must) {
      // Words that are too short or can't be spelled here are no failure; they just don't apply to
      // this level.
      if (m.size() < minLength || !wheel.canSpell(LetterCounts::of(m))) {
        continue;
      }
      ++checked;
      const bool accepted = std::find(l.answers.begin(), l.answers.end(), m) != l.answers.end() ||
                            std::find(l.valid.begin(), l.valid.end(), m) != l.valid.end();
      EXPECT_TRUE(accepted) << "level " << i + 1 << " (" << encodeUtf8(l.wheel) << ") rejects "
                            << encodeUtf8(m);
    }
  }
  // The counter goes up once per word and level. Without this bound the test would pass if no
  // wheel could spell a listed word.
  EXPECT_GT(checked, 1000u);
}

// Tapping a found row shows its meaning: every board word has one, on one line.
TEST_F(PuzzleLevels, EveryBoardWordHasAOneLineMeaning) {
  const auto meanings =
      nlohmann::json::parse(readContentFile(contentAssetDir() / "levels/meanings.json"));
  ASSERT_TRUE(meanings.is_object());
  for (std::size_t i = 0; i < levels().size(); ++i) {
    for (const auto& a : levels()[i].answers) {
      const auto it = meanings.find(encodeUtf8(a));
      ASSERT_NE(it, meanings.end()) << "level " << i + 1 << ": no meaning for " << encodeUtf8(a);
      ASSERT_TRUE(it->is_string());
      const auto gloss = it->get<std::string>();
      EXPECT_FALSE(gloss.empty()) << encodeUtf8(a);
      EXPECT_EQ(gloss.find('\n'), std::string::npos) << encodeUtf8(a);
      EXPECT_LE(decodeUtf8(gloss).value_or(U"").size(), 80u) << encodeUtf8(a) << ": too long";
      // A meaning explains the word in other words, and an opposite is «ضدِ».
      const auto fault = glossFault(a, gloss);
      EXPECT_FALSE(fault.has_value()) << encodeUtf8(a) << " «" << gloss << "»: " << *fault;
    }
  }
}

TEST_F(PuzzleLevels, NoAnswerInMoreThanAFewLevelsAndNoWheelTwice) {
  std::map<std::u32string, int> uses;
  std::map<std::u32string, std::size_t> wheels;
  for (std::size_t i = 0; i < levels().size(); ++i) {
    for (const auto& a : levels()[i].answers) {
      // Answers don't repeat within a level, as the spelling test checks, so this count equals the
      // number of levels using the word.
      ++uses[a];
    }
    auto key = levels()[i].wheel;
    // Sorted letters make the key, so two wheels with the same letters in a different order count
    // as one.
    std::sort(key.begin(), key.end());
    // When the key exists, emplace returns the earlier entry, which lets the message name both
    // levels.
    const auto [it, fresh] = wheels.emplace(key, i);
    EXPECT_TRUE(fresh) << "levels " << it->second + 1 << " and " << i + 1 << " share a wheel";
  }
  for (const auto& [word, n] : uses) {
    EXPECT_LE(n, kMaxLevelsPerAnswer) << encodeUtf8(word);
  }
}

// Matches exact spellings, without the inflections the block list adds, and looks at board words
// only; such a word may still be accepted as an extra.
TEST_F(PuzzleLevels, PoorBoardWordsStayOffTheBoards) {
  std::set<std::u32string> poor;
  for (const auto& w : listWords(fs::path(LEVELGEN_DATA_DIR) / "not_answers.txt")) {
    poor.insert(w);
  }
  ASSERT_FALSE(poor.empty());
  for (std::size_t i = 0; i < levels().size(); ++i) {
    for (const auto& a : levels()[i].answers) {
      EXPECT_FALSE(poor.contains(a)) << "level " << i + 1 << ": " << encodeUtf8(a);
    }
  }
}

TEST_F(PuzzleLevels, NoBlockedWordIsEverAccepted) {
  const Blocklist block;
  ASSERT_FALSE(block.empty());
  for (std::size_t i = 0; i < levels().size(); ++i) {
    // Goes through pointers to both lists, so neither is copied and one loop covers board words
    // and extras.
    for (const auto* list : {&levels()[i].answers, &levels()[i].valid}) {
      for (const auto& w : *list) {
        EXPECT_FALSE(block.blocks(w)) << "level " << i + 1 << ": " << encodeUtf8(w);
      }
    }
  }
}

struct StackLevel {
  std::string file;
  std::string hint;
  std::vector<std::u32string> words;
};

// Reads the pack index, then each level file it names: the first line is the hint, each later
// non-empty line a word. It uses only EXPECT checks because ASSERT returns without a value, which
// a function with a result can't do.
std::vector<std::vector<StackLevel>> loadPacks() {
  const auto dir = contentAssetDir() / "wordstack";
  std::vector<std::vector<StackLevel>> packs;
  const auto j = nlohmann::json::parse(readContentFile(dir / "packs.json"));
  for (const auto& pack : j.at("packs")) {
    EXPECT_FALSE(pack.at("displayName").get<std::string>().empty());
    std::vector<StackLevel> levels;
    for (const auto& file : pack.at("levelFiles")) {
      StackLevel l;
      l.file = file.get<std::string>();
      const auto text = readContentFile(dir / l.file);
      EXPECT_FALSE(text.empty()) << l.file;
      const auto lines = split(text, '\n');
      if (!lines.empty()) {
        l.hint = lines[0];
      }
      for (std::size_t k = 1; k < lines.size(); ++k) {
        if (!lines[k].empty()) {
          // A word that doesn't decode becomes an empty one, which the wheel alphabet check later
          // refuses.
          l.words.push_back(decodeUtf8(lines[k]).value_or(U""));
        }
      }
      levels.push_back(std::move(l));
    }
    packs.push_back(std::move(levels));
  }
  return packs;
}

TEST(WordStackPacks, TenPacksOfTwentyWithGrowingWords) {
  const auto packs = loadPacks();
  ASSERT_GE(packs.size(), 10u);
  const Blocklist block;
  double previousWords = 0;
  std::size_t previousLongest = 0;
  // Declared outside the pack loop, so a level may not repeat one from any earlier pack either.
  std::set<std::vector<std::u32string>> sets;
  for (std::size_t p = 0; p < packs.size(); ++p) {
    // Stops the test otherwise, because the average below divides by a fixed 20.
    ASSERT_EQ(packs[p].size(), 20u) << "pack " << p + 1;
    double words = 0;
    std::size_t longest = 0;
    for (const auto& l : packs[p]) {
      EXPECT_FALSE(l.hint.empty()) << l.file << " has no hint line";
      // Lines are cut at '\n' only, so a file with Windows line ends would leave a carriage return
      // at the end of the hint.
      EXPECT_EQ(l.hint.find('\r'), std::string::npos) << l.file;
      ASSERT_GE(l.words.size(), 3u) << l.file;
      std::set<std::u32string> seen;
      for (const auto& w : l.words) {
        EXPECT_TRUE(onlyWheelLetters(w)) << l.file << ": " << encodeUtf8(w);
        EXPECT_GE(w.size(), 3u) << l.file;
        EXPECT_TRUE(seen.insert(w).second) << l.file << " repeats " << encodeUtf8(w);
        EXPECT_FALSE(block.blocks(w)) << l.file;
        longest = std::max(longest, w.size());
      }
      // Sorted copy, so the same words listed in another order still count as the same level.
      auto key = l.words;
      std::sort(key.begin(), key.end());
      EXPECT_TRUE(sets.insert(key).second) << l.file << " repeats an earlier level";
      words += static_cast<double>(l.words.size());
    }
    words /= 20;
    // Between packs, the average number of words and the longest word may stay level but not drop.
    EXPECT_GE(words, previousWords) << "pack " << p + 1 << " has fewer words";
    EXPECT_GE(longest, previousLongest) << "pack " << p + 1 << " has shorter words";
    previousWords = words;
    previousLongest = longest;
  }
  // Together with the minimum of three above, the very first level has exactly three words.
  EXPECT_LE(packs.front().front().words.size(), 3u);
  EXPECT_GE(packs.back().back().words.size(), 8u);
}

TEST(WordStackPacks, PacksKeepToTheirThemesAndNoHintGivesAWordAway) {
  const auto packs = loadPacks();
  for (std::size_t p = 0; p < packs.size(); ++p) {
    std::set<std::string> hints;
    for (const auto& l : packs[p]) {
      hints.insert(l.hint);
      const auto hint = decodeUtf8(l.hint).value_or(U"");
      for (const auto& w : l.words) {
        // Searches for the word anywhere in the hint, so it is also found inside a longer word.
        EXPECT_EQ(hint.find(w), std::u32string::npos)
            << l.file << ": the hint \"" << l.hint << "\" holds " << encodeUtf8(w);
      }
    }
    // A pack is a few themes, so its name can say what is in it.
    EXPECT_LE(hints.size(), 4u) << "pack " << p + 1;
  }
}

// One accept rule for both modes: what a puzzle level accepts, the word-stack
// mode accepts, and the puzzle accepts every listed word its wheel spells.
TEST_F(PuzzleLevels, BothModesAcceptTheSameWords) {
  std::set<std::u32string> stack;
  for (const auto& line :
       split(readContentFile(contentAssetDir() / "wordstack/extra_words.txt"), '\n')) {
    if (auto w = decodeUtf8(line); w && !w->empty()) {
      stack.insert(*w);
    }
  }
  ASSERT_FALSE(stack.empty());
  // Letter counts are worked out once per word here, because the whole list is tried against each
  // of the 420 wheels.
  std::vector<std::pair<std::u32string, LetterCounts>> counted;
  for (const auto& w : stack) {
    counted.emplace_back(w, LetterCounts::of(w));
  }
  for (std::size_t i = 0; i < levels().size(); ++i) {
    const auto& l = levels()[i];
    std::set<std::u32string> accepted(l.answers.begin(), l.answers.end());
    accepted.insert(l.valid.begin(), l.valid.end());
    for (const auto& w : accepted) {
      // Two-letter words, possible on three-letter wheels, are exempt, since the word-stack list
      // starts at three letters.
      if (w.size() >= 3) {
        EXPECT_TRUE(stack.contains(w)) << "level " << i + 1 << " accepts " << encodeUtf8(w)
                                       << ", the word-stack mode does not";
      }
    }
    const auto wheel = LetterCounts::of(l.wheel);
    for (const auto& [w, letters] : counted) {
      // The length comparison comes first as a cheap way out: a word longer than the wheel can't
      // be spelled from it.
      if (w.size() <= l.wheel.size() && wheel.canSpell(letters)) {
        EXPECT_TRUE(accepted.contains(w)) << "level " << i + 1 << " rejects " << encodeUtf8(w)
                                          << ", which the word-stack mode accepts";
      }
    }
  }
  for (const auto& m : listWords(fs::path(LEVELGEN_DATA_DIR) / "must_accept.txt")) {
    if (m.size() >= 3) {
      EXPECT_TRUE(stack.contains(m)) << encodeUtf8(m);
    }
  }
}

// A whole word is shown as written: every board and theme word written with
// its ZWNJ or hamza has that form in display_forms.json, and every form there
// spells its word's letters.
TEST_F(PuzzleLevels, EveryWordWrittenWithZwnjOrHamzaIsShownSo) {
  const auto forms =
      nlohmann::json::parse(readContentFile(contentAssetDir() / "levels/display_forms.json"));
  ASSERT_TRUE(forms.is_object());
  for (const auto& [word, shown] : forms.items()) {
    const auto w = decodeUtf8(word).value_or(U"");
    const auto s = decodeUtf8(shown.get<std::string>()).value_or(U"");
    EXPECT_TRUE(onlyWheelLetters(w)) << word;
    EXPECT_NE(w, s) << word << " is listed though shown as spelled";
    EXPECT_EQ(wheelWord(s), w) << shown << " does not spell " << word;
  }
  std::size_t written = 0;
  for (const auto& line :
       split(readContentFile(fs::path(LEVELGEN_DATA_DIR) / "board_words.txt"), '\n')) {
    if (line.empty() || line[0] == '#' || line[0] == '[') {
      continue;
    }
    const auto w = decodeUtf8(line.substr(0, line.find('\t'))).value_or(U"");
    if (wheelWord(w) != w) {
      ++written;
      const auto it = forms.find(encodeUtf8(wheelWord(w)));
      ASSERT_NE(it, forms.end()) << encodeUtf8(w) << " has no display form";
      EXPECT_EQ(it->get<std::string>(), encodeUtf8(w));
    }
  }
  EXPECT_GE(written, 24u);
  EXPECT_EQ(forms.value("قهوهای", ""), "قهوه‌ای");
  EXPECT_EQ(forms.value("لکلک", ""), "لک‌لک") << "a word-stack theme word";
}

TEST(WordStackPacks, ExtraWordsListIsSortedCleanAndHoldsTheLevelWords) {
  const auto text = readContentFile(contentAssetDir() / "wordstack/extra_words.txt");
  ASSERT_FALSE(text.empty());
  std::set<std::u32string> extra;
  // Starts empty, which sorts before any word, so the first line passes the order check.
  std::u32string previous;
  const Blocklist block;
  for (const auto& line : split(text, '\n')) {
    const auto w = decodeUtf8(line).value_or(U"");
    ASSERT_TRUE(onlyWheelLetters(w)) << line;
    EXPECT_GE(w.size(), 3u) << line;
    // Strictly less catches wrong order and repeats in one comparison. The order is by code point,
    // not by the Persian alphabet.
    EXPECT_LT(previous, w) << "not sorted or repeated at " << line;
    EXPECT_FALSE(block.blocks(w)) << line;
    previous = w;
    extra.insert(w);
  }
  EXPECT_GT(extra.size(), 5000u);
  for (const auto& pack : loadPacks()) {
    for (const auto& l : pack) {
      for (const auto& w : l.words) {
        EXPECT_TRUE(extra.contains(w)) << encodeUtf8(w);
      }
    }
  }
}

}  // namespace
