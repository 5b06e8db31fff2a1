/*
 * Tests the way from a level's indexes to its playable content: the address and asset path,
 * loading the JSON, and splitting its bar-separated lists into words. The list helpers are checked
 * by themselves first, since the level's answers use the same format. Failing input must give an
 * empty optional and a log message, so those cases check both.
 */
#include "levels/game_level.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "levels/level_files.hpp"
#include "player/cutils.hpp"
#include "support/log_capture.hpp"

namespace quillo {
namespace {

const std::string kFixtures = QUILLO_PUZZLE_FIXTURES;

TEST(ListSplitting, PiecesAreKeptExactlyAndEmptyOnesDropped) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"two bars and a final bar", "a||b|", {"a", "b"}},
      {"empty text", "", {}},
      {"only bars", "|||", {}},
      {"no bar", "word", {"word"}},
      {"spaces are not trimmed", " a | b", {" a ", " b"}},
      {"Persian words in order", "در|دار|راد", {"در", "دار", "راد"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CUtils::BuildListFromString(c.text, '|'), c.expected) << c.what;
  }
  // Joining puts bars only between the items, so an order such as 2|0|3|1 comes back unchanged
  // through BuildIntListFromString.
  EXPECT_EQ(CUtils::BuildStringFromCollection(std::vector<int>{2, 0, 3, 1}, '|'), "2|0|3|1");
  EXPECT_EQ(CUtils::BuildStringFromCollection(std::vector<int>{}, '|'), "");
  EXPECT_EQ(CUtils::BuildIntListFromString("2|0|3|1"), (std::vector<int>{2, 0, 3, 1}));
}

TEST(GameLevel, AddressesAndPaths) {
  // Addresses use the index counted from zero, without padding, so 9 and 10 differ in length.
  EXPECT_EQ(Utils::LevelAddress(0, 0, 9), "World_0/SubWorld_0/Level_9");
  EXPECT_EQ(Utils::LevelAddress(0, 0, 10), "World_0/SubWorld_0/Level_10");
  EXPECT_EQ(Utils::LevelAssetPath(0, 0, 0), "levels/World_0/SubWorld_0/Level_0.json");
  // With 420 levels the valid indexes run from 0 to 419; a world without levels reports 0.
  EXPECT_EQ(Utils::GetNumLevels(0, 0), 420);
  EXPECT_EQ(Utils::GetNumLevels(1, 0), 0);
}

TEST(GameLevel, ReadsTrimmedLettersAndBothLists) {
  auto level = Utils::LoadFrom(kFixtures + "/good", 0, 0, 0);
  ASSERT_TRUE(level.has_value());
  EXPECT_EQ(level->TrimmedWord(), "ارد");
  // Letters are counted as characters and not bytes: this word takes six bytes in UTF-8 but fills
  // three wheel slots.
  EXPECT_EQ(level->NumLetters(), 3);
  EXPECT_EQ(level->WheelLetters(), (std::vector<std::string>{"ا", "ر", "د"}));
  EXPECT_EQ(level->AnswerList(), (std::vector<std::string>{"در", "دار"}));
  EXPECT_EQ(level->ValidWordList(), (std::vector<std::string>{"را", "رد", "راد"}));
  auto tenth = Utils::LoadFrom(kFixtures + "/good", 0, 0, 9);
  ASSERT_TRUE(tenth.has_value());
  EXPECT_EQ(tenth->AnswerList().size(), 5u);
}

TEST(GameLevel, MissingOrMalformedAssetsAreLoggedAndGiveNothing) {
  struct Case {
    const char* what;
    std::string dir;
    int level;
    const char* log;
  };
  // Index 5 is inside the level range but has no file in the fixtures, whereas 420 and -1 are
  // outside the range and get a different message.
  const Case cases[] = {
      {"no file", kFixtures + "/good", 5, "no level asset at World_0/SubWorld_0/Level_5"},
      {"cut-off JSON", kFixtures + "/broken", 0, "is not a JSON object"},
      {"no board words", kFixtures + "/broken", 1, "has no board words"},
      {"past the last level", kFixtures + "/good", 420, "no level at World_0/SubWorld_0/Level_420"},
      {"negative level", kFixtures + "/good", -1, "no level at"},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case keeps a message logged by an earlier one from satisfying the
    // check.
    testsupport::LogCapture log;
    EXPECT_FALSE(Utils::LoadFrom(c.dir, 0, 0, c.level).has_value()) << c.what;
    EXPECT_TRUE(log.contains(c.log)) << c.what;
  }
}

TEST(GameLevel, ParsingRejectsWrongShapes) {
  struct Case {
    const char* what;
    const char* json;
  };
  // The first five are valid JSON with a wrong or missing field. The last holds the bytes FF and
  // FE, which never occur in UTF-8.
  const Case cases[] = {
      {"an array", R"(["ارد"])"},
      {"word is a number", R"({"word": 5, "answers": "در"})"},
      {"answers is a list", R"({"word": "ارد", "answers": ["در"]})"},
      {"blank word", R"({"word": "   ", "answers": "در"})"},
      {"no answers field", R"({"word": "ارد"})"},
      {"invalid UTF-8", "{\"word\": \"\xff\xfe\", \"answers\": \"a\"}"},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture log;
    EXPECT_FALSE(GameLevel::FromJson(c.json, "test").has_value()) << c.what;
    EXPECT_TRUE(log.contains("puzzle: level test")) << c.what;
  }
  // A missing validWords is an empty list, and a board word the wheel cannot
  // spell is only reported: hints can still fill it in.
  testsupport::LogCapture log;
  // The wheel holds no ب, so it can spell the first answer but not the second, and the level still
  // loads.
  auto level = GameLevel::FromJson(R"({"word": "ارد", "answers": "در|بد"})", "odd");
  ASSERT_TRUE(level.has_value());
  EXPECT_TRUE(level->ValidWordList().empty());
  EXPECT_TRUE(log.contains("the wheel cannot spell the board word بد"));
}

}  // namespace
}  // namespace quillo
