/*
 * Checks the level text format, in which the first line is the hint and each later line is a word,
 * and the LevelData object that reads it on demand. Lines that are too long, repeated or not UTF-8
 * are dropped with a log line while their neighbours are kept. A missing file gives an empty
 * level.
 */
#include "wordstack/level_data.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "wordstack/extra_words.hpp"

namespace {

using quillo::wordstack::LevelData;
using quillo::wordstack::parseLevelText;
using quillo::wordstack::TextAsset;

TEST(LevelDataTest, ParsesHintAndWordsShortestFirst) {
  struct Case {
    const char* what;
    std::string text;
    std::string hint;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"plain", "میوه\nسیب\nهلو\nانار\nگیلاس\n", "میوه", {"سیب", "هلو", "انار", "گیلاس"}},
      {"sorted by letters, not bytes, keeping file order for equal lengths",
       "h\nabcd\nxy\nzw\nabc\n",
       "h",
       {"xy", "zw", "abc", "abcd"}},
      {"carriage returns, blanks and spaces",
       "  رنگ \r\n\r\n  آبی\r\n \t \nسبز  \r\n",
       "رنگ",
       {"آبی", "سبز"}},
      {"byte-order mark before the hint", "\xEF\xBB\xBFنام\nدو\n", "نام", {"دو"}},
      {"empty hint", "\nیک\nدو\n", "", {"یک", "دو"}},
      {"hint only", "فقط", "فقط", {}},
      {"empty file", "", "", {}},
      {"one word", "\nکتاب", "", {"کتاب"}},
  };
  for (const Case& c : cases) {
    const auto parsed = parseLevelText(c.text, "level");
    EXPECT_EQ(parsed.hint, c.hint) << c.what;
    EXPECT_EQ(parsed.words, c.words) << c.what;
  }
}

TEST(LevelDataTest, OversizedLinesAndWordsAreSkippedWithALogLine) {
  // As many bytes as 100,000 letters of two bytes each.
  const std::string huge(100000 * 2, '\x01');
  std::string persian_long;
  for (int i = 0; i < 1000; ++i) {
    // This letter takes two bytes in UTF-8, so the word has 2,000 bytes. Cutting it at byte 800
    // below falls between letters and gives 400 of them, short enough for the byte limit but too
    // long for a board word.
    persian_long += "س";
  }
  std::string many = "h\n";
  for (int i = 0; i < 100; ++i) {
    many += "w" + std::to_string(i) + "\n";
  }
  struct Case {
    const char* what;
    std::string text;
    std::string hint;
    std::size_t words;
    const char* log;
  };
  const Case cases[] = {
      {"a 100,000-letter line", "میوه\nسیب\n" + huge + "\nهلو\n", "میوه", 2, "bytes, more than"},
      {"a 1,000-letter word", "میوه\n" + persian_long + "\nسیب\n", "میوه", 1, "bytes, more than"},
      {"a 400-letter word", "میوه\n" + persian_long.substr(0, 800) + "\nسیب\n", "میوه", 1,
       "a board word has at most"},
      {"a huge hint line", huge + "\nسیب\n", "", 1, "bytes, more than"},
      {"too many words", many, "h", quillo::wordstack::kMaxWordsPerLevel, "the rest are skipped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LogCapture log;
    const auto level = parseLevelText(c.text, "big");
    // An oversized first line still counts as the hint line: the hint is empty and the word after
    // it does not move up to take its place.
    EXPECT_EQ(level.hint, c.hint);
    EXPECT_EQ(level.words.size(), c.words);
    EXPECT_TRUE(log.contains(c.log));
  }
  testsupport::LogCapture log;
  const auto extra =
      quillo::wordstack::parseExtraWords("سیب\n" + huge + "\n" + persian_long + "\n");
  // The huge line and the 1,000-letter word are the two that are skipped.
  EXPECT_EQ(extra.size(), 1u);
  EXPECT_TRUE(log.contains("Skipped 2 line(s)"));
}

TEST(LevelDataTest, RepeatedWordIsDroppedWithTheWarning) {
  testsupport::LogCapture log;
  LevelData level(TextAsset::fromText("level_07", "h\nسر\nدست\nسر\nسر\n"), 7);
  EXPECT_EQ(level.Words(), (std::vector<std::string>{"سر", "دست"}));
  EXPECT_TRUE(
      log.contains("[LevelData] The word \"سر\" is duplicated in level \"level_07\", "
                   "removing one of the duplicates."));
}

TEST(LevelDataTest, ParsesLazilyAndCachesCounts) {
  LevelData level(TextAsset::fromText("l", "h\nab\nپنج‌شنبه\n"), 3);
  // Building the level reads nothing. The call to Hint() below triggers the parse.
  EXPECT_FALSE(level.isLevelFileLoaded());
  EXPECT_EQ(level.levelNumber, 3);
  EXPECT_EQ(level.Hint(), "h");
  EXPECT_TRUE(level.isLevelFileLoaded());
  // The zero-width non-joiner is a character of the word.
  EXPECT_EQ(level.MaxWordLength(), 8);
  // Two letters of ab and eight of the other word.
  EXPECT_EQ(level.NumLettersInLevel(), 10);
  EXPECT_TRUE(level.IsWordInLevel("ab"));
  EXPECT_FALSE(level.IsWordInLevel("AB"));
  EXPECT_FALSE(level.IsWordInLevel("a"));
}

TEST(LevelDataTest, AbsentOrUnreadableFileGivesAnEmptyLevel) {
  testsupport::LogCapture log;
  LevelData absent(std::nullopt, 1);
  EXPECT_EQ(absent.Hint(), "");
  EXPECT_TRUE(absent.Words().empty());
  EXPECT_EQ(absent.MaxWordLength(), 0);
  EXPECT_EQ(absent.NumLettersInLevel(), 0);

  LevelData missing(TextAsset::fromFile("/nonexistent/dir/level_01.txt"), 2);
  EXPECT_TRUE(missing.Words().empty());
  // The log names the path, so a missing level can be traced to its file.
  EXPECT_TRUE(log.contains("/nonexistent/dir/level_01.txt"));
}

TEST(LevelDataTest, WordThatIsNotUtf8IsSkipped) {
  testsupport::LogCapture log;
  const auto parsed = parseLevelText("h\nab\n\xff\xfe\ncd\n", "broken");
  EXPECT_EQ(parsed.words, (std::vector<std::string>{"ab", "cd"}));
  EXPECT_TRUE(log.contains("broken"));
}

}  // namespace
