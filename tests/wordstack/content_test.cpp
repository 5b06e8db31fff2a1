/*
 * Checks how packs, levels and the extra-word list load from an asset folder, first from small
 * fixtures and then from the real assets. Level text is parsed only when a level is first asked
 * for its hint or words, so the log capture has to be in place before those calls. Bad entries in
 * a pack list cost only themselves and leave a log line.
 */
#include "wordstack/content.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "wordstack/extra_words.hpp"

namespace {

using quillo::wordstack::extraWordsAsset;
using quillo::wordstack::loadExtraWords;
using quillo::wordstack::loadPacks;
using quillo::wordstack::parsePackList;

// The fixture folder's path is a macro that the build has to define.
const std::filesystem::path kFixtures = WORDSTACK_FIXTURES;

TEST(ContentTest, LoadsAndNumbersPacksUnderTheAssetRoot) {
  testsupport::LogCapture log;
  auto packs = loadPacks(kFixtures);
  ASSERT_EQ(packs.size(), 2u);
  EXPECT_EQ(packs[0].displayName, "Animals");
  EXPECT_EQ(packs[0].FromLevelNumber, 1);
  EXPECT_EQ(packs[0].ToLevelNumber, 2);
  // Numbering runs on across packs: the first holds levels 1 and 2, so the second starts at 3.
  EXPECT_EQ(packs[1].FromLevelNumber, 3);
  EXPECT_EQ(packs[1].ToLevelNumber, 4);

  auto& first = packs[0].LevelDatas[0];
  EXPECT_EQ(first.Hint(), "حیوانات");
  EXPECT_EQ(first.Words(), (std::vector<std::string>{"شیر", "ببر", "گاو", "اسب"}));

  auto& second = packs[0].LevelDatas[1];
  EXPECT_EQ(second.Words(), (std::vector<std::string>{"مرغ", "عقاب", "کبوتر"}));
  EXPECT_TRUE(
      log.contains("[LevelData] The word \"مرغ\" is duplicated in level "
                   "\"animals/level_02\", removing one of the duplicates."));

  // A listed file that is not there is an empty level, not a failure.
  auto& missing = packs[1].LevelDatas[1];
  EXPECT_EQ(missing.levelNumber, 4);
  EXPECT_TRUE(missing.Words().empty());
  EXPECT_EQ(missing.Hint(), "");
}

TEST(ContentTest, ExtraWordsComeFromTheAssetRoot) {
  EXPECT_EQ(loadExtraWords(extraWordsAsset(kFixtures)),
            (std::unordered_set<std::string>{"خانه", "میز", "در", "آب"}));
  // A folder without a list gives an empty optional, which loadExtraWords turns into an empty set.
  EXPECT_FALSE(extraWordsAsset("/nonexistent"));
}

TEST(ContentTest, CommittedPacksAndExtraWordsLoad) {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  ASSERT_TRUE(dir) << "QUILLO_ASSET_DIR is not set";
  testsupport::LogCapture log;
  auto packs = loadPacks(dir);
  ASSERT_FALSE(packs.empty());
  EXPECT_EQ(packs.front().FromLevelNumber, 1);
  // Each pack must start right after the one before it ends, with no gap or overlap in level
  // numbers.
  for (std::size_t p = 1; p < packs.size(); ++p) {
    EXPECT_EQ(packs[p].FromLevelNumber, packs[p - 1].ToLevelNumber + 1);
  }
  const auto extra = loadExtraWords(extraWordsAsset(dir));
  ASSERT_FALSE(extra.empty());
  for (const auto& word : packs.front().LevelDatas.front().Words()) {
    EXPECT_TRUE(extra.contains(word)) << word;
  }
  // Asking each level for its words also parses it, so the check below for duplicate warnings
  // covers the whole content only because it comes after this loop.
  for (auto& pack : packs) {
    for (auto& level : pack.LevelDatas) {
      EXPECT_FALSE(level.Words().empty()) << "level " << level.levelNumber;
    }
  }
  EXPECT_FALSE(log.contains("duplicated")) << "committed levels repeat no word";
  EXPECT_FALSE(log.contains("[PackInfo]"));
}

TEST(ContentTest, BadPackListsLoadWhatIsSoundAndLogTheRest) {
  struct Case {
    const char* what;
    const char* json;
    // One entry for each pack expected, holding the number of level files it keeps. An empty list
    // means no packs at all.
    std::vector<std::size_t> level_counts;
    const char* log_line;
  };
  const Case cases[] = {
      {"not JSON", "{packs: [", {}, "no packs loaded"},
      {"no packs member", R"({"levels": []})", {}, "no packs loaded"},
      {"entry not an object",
       R"({"packs": [3, {"displayName": "A", "levelFiles": ["a.txt"]}]})",
       {1},
       "not an object"},
      {"path out of the folder",
       R"({"packs": [{"displayName": "A", "levelFiles": ["../secret.txt", "/etc/passwd", "ok.txt"]}]})",
       {1},
       "not a path inside the content folder"},
      {"no name", R"({"packs": [{"levelFiles": ["a.txt"]}]})", {1}, "calling it \"Pack 1\""},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    const auto packs = parsePackList(c.json, "/base");
    // The sizes must agree before the loop, which indexes level_counts by pack. In the path case
    // three files are listed and two are refused, so one is left.
    ASSERT_EQ(packs.size(), c.level_counts.size()) << c.what;
    for (std::size_t i = 0; i < packs.size(); ++i) {
      EXPECT_EQ(packs[i].levelFiles.size(), c.level_counts[i]) << c.what;
    }
    EXPECT_TRUE(log.contains(c.log_line)) << c.what;
  }
  testsupport::LogCapture log;
  EXPECT_TRUE(loadPacks("/nonexistent").empty());
  EXPECT_TRUE(log.contains("No pack list"));
}

}  // namespace
