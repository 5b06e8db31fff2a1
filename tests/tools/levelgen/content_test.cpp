#include "content.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using namespace quillo::levelgen;
namespace fs = std::filesystem;

const fs::path kFixtures = QUILLO_FIXTURE_DIR;

// These values mirror the command line given below for the expected files. Changing one means
// making those files again. notAnswers stays unset, which matches the empty argument there.
ContentOptions fixtureOptions() {
  ContentOptions o;
  o.dictionary = kFixtures / "dictionary.txt";
  o.common = kFixtures / "common.txt";
  o.aspell = kFixtures / "aspell.txt";
  o.lilak = kFixtures / "lilak.txt";
  o.boardWords = kFixtures / "board_words.txt";
  o.mustAccept = kFixtures / "must_accept.txt";
  o.blocklist = kFixtures / "blocklist.txt";
  o.themes = kFixtures / "themes.txt";
  o.seed = 7;
  o.levels = 20;
  o.packs = 1;
  return o;
}

std::string readLevelgenFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The expected files were made once with
//   levelgen --dictionary fixtures/dictionary.txt --common fixtures/common.txt
//     --aspell fixtures/aspell.txt --lilak fixtures/lilak.txt
//     --board-words fixtures/board_words.txt --must-accept fixtures/must_accept.txt
//     --blocklist fixtures/blocklist.txt --not-answers "" --themes fixtures/themes.txt
//     --seed 7 --levels 20 --packs 1 --out fixtures/expected
// and must come out byte for byte on every machine.
TEST(Content, FixtureRunGivesTheCommittedBytes) {
  const auto files = generateContent(fixtureOptions());
  ASSERT_TRUE(files) << files.error();
  // levels, pack levels, packs, extra words, meanings, display forms, report
  EXPECT_EQ(files->size(), 20u + 20u + 5u);
  for (const auto& [rel, bytes] : *files) {
    const auto expectedPath = kFixtures / "expected" / rel;
    ASSERT_TRUE(fs::exists(expectedPath)) << rel;
    EXPECT_EQ(bytes, readLevelgenFile(expectedPath))
        << rel << " differs from the committed fixture";
  }
}

TEST(Content, SameSeedSameFilesOtherSeedOtherLevels) {
  const auto a = generateContent(fixtureOptions());
  const auto b = generateContent(fixtureOptions());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  auto other = fixtureOptions();
  other.seed = 8;
  const auto c = generateContent(other);
  ASSERT_TRUE(c) << c.error();
  // One differing file is enough to make the maps unequal; the seed need not change each of them.
  EXPECT_NE(*a, *c);
}

TEST(Content, RefusesBadInputWithAClearMessage) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(ContentOptions&);
    const char* message;
  } cases[] = {
      {"missing dictionary", [](ContentOptions& o) { o.dictionary = "/nonexistent/fa.txt"; },
       "cannot read the dictionary word list \"/nonexistent/fa.txt\""},
      {"no common list given", [](ContentOptions& o) { o.common.clear(); },
       "no common word list given"},
      {"too few words for 420 levels", [](ContentOptions& o) { o.levels = 420; },
       "the word list fills only"},
      {"themes file without packs",
       [](ContentOptions& o) { o.themes = kFixtures / "must_accept.txt"; }, "themes file line"},
      {"missing board word list", [](ContentOptions& o) { o.boardWords = "/nonexistent/b.txt"; },
       "cannot read the board word list \"/nonexistent/b.txt\""},
      {"more packs than names", [](ContentOptions& o) { o.packs = 5; },
       "the themes file names 1 packs, 5 were asked for"},
  };
  for (const auto& c : cases) {
    // Fresh options per case, so each one has a single fault and the message can be tied to it.
    auto o = fixtureOptions();
    c.change(o);
    const auto files = generateContent(o);
    ASSERT_FALSE(files) << c.what;
    // Looks for a part of the message, so the wording around it is free to change.
    EXPECT_NE(files.error().find(c.message), std::string::npos)
        << c.what << ": got \"" << files.error() << "\"";
  }
}

TEST(Content, WritesEveryFileUnderTheAssetFolder) {
  const auto files = generateContent(fixtureOptions());
  ASSERT_TRUE(files);
  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir = fs::temp_directory_path() / ("levelgen_test_" + std::to_string(::getpid()));
  // Clears what an interrupted run with the same id may have left behind.
  fs::remove_all(dir);
  const auto written = writeContent(*files, dir);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(*written, files->size());
  // Level_19 is the last of the 20 levels, as numbering starts at 0. Reading it back shows that
  // nested folders are created and the bytes arrive unchanged.
  EXPECT_EQ(readLevelgenFile(dir / "levels/World_0/SubWorld_0/Level_19.json"),
            files->at("levels/World_0/SubWorld_0/Level_19.json"));
  fs::remove_all(dir);
}

// With the real word lists extracted (scripts/gen-content leaves them in
// build/content-wordlists), regenerating must reproduce the committed assets.
TEST(Content, RealWordListsReproduceTheCommittedAssets) {
  const fs::path lists = QUILLO_WORDLIST_DIR;
  const char* assetDir = std::getenv("QUILLO_ASSET_DIR");
  // The lists are made by a separate script, so their absence skips the test instead of failing
  // it. The asset folder has no fallback here and must be set too.
  if (!fs::exists(lists / "dictionary.txt") || !fs::exists(lists / "common.txt") ||
      !fs::exists(lists / "lilak.txt") || !assetDir) {
    GTEST_SKIP() << "no extracted word lists in " << lists << " (run scripts/gen-content)";
  }
  ContentOptions o;
  o.dictionary = lists / "dictionary.txt";
  o.common = lists / "common.txt";
  const fs::path data = LEVELGEN_DATA_DIR;
  o.aspell = lists / "aspell.txt";
  o.lilak = lists / "lilak.txt";
  o.boardWords = data / "board_words.txt";
  o.mustAccept = data / "must_accept.txt";
  o.blocklist = data / "blocklist.txt";
  o.notAnswers = data / "not_answers.txt";
  o.themes = data / "wordstack_themes.txt";
  // The committed assets depend on this seed. The numbers of levels and packs are left at the
  // defaults of ContentOptions, so changing a default changes what is compared here.
  o.seed = 1;
  const auto files = generateContent(o);
  ASSERT_TRUE(files) << files.error();
  for (const auto& [rel, bytes] : *files) {
    // A generated file with content but no committed counterpart fails as well, because the
    // missing one reads as empty.
    EXPECT_EQ(bytes, readLevelgenFile(fs::path(assetDir) / rel)) << rel;
  }
}

}  // namespace
