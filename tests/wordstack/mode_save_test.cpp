#include "wordstack/mode_save.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillo::wordstack {
namespace {

using nlohmann::json;

// Level 1 has the words "ab" and "cde"; no other level exists.
const std::vector<std::string> kWords = {"ab", "cde"};
// Null means that the level does not exist. The pointer stays valid because kWords lives as long
// as the program.
const LevelWordsLookup kLookup = [](int n) -> const std::vector<std::string>* {
  return n == 1 ? &kWords : nullptr;
};

BoardData boardOfCde() {
  // "ab" found: "cde" is left, on row 0, with a blank column beside it.
  return BoardData{2, 4, {{U'c', U'd', U'e', 0}, {0, 0, 0, 0}}};
}

ModeSave sample() {
  ModeSave s;
  s.numCoins = 300;
  s.extraWordsCounter = 2;
  s.lastLevelCompleted = 0;
  s.hintAmounts = {{"letter", 0}, {"shuffle", 1}, {"tile", 0}};
  LevelSaveData l;
  l.levelNumber = 1;
  l.foundLevelWords = {"ab"};
  // These go into a set, which is why the saved text lists uvw before xyz.
  l.foundExtraWords = {"xyz", "uvw"};
  l.letterHints = {{"cde", 1}};
  l.tileHints = {{"cde", 0}};
  l.boardData = boardOfCde();
  s.levels[1] = l;
  return s;
}

TEST(ModeSave, RoundTripsEveryField) {
  const ModeSave s = sample();
  const json j = modeSaveToJson(s);
  const json& gm = j["game_manager"];
  EXPECT_EQ(gm["num_coins"], 300);
  EXPECT_EQ(gm["extra_letters"], 2);
  EXPECT_EQ(gm["level_save_data"][0]["found_words"], "ab");
  EXPECT_EQ(gm["level_save_data"][0]["found_extra_words"], "uvw,xyz");
  EXPECT_EQ(gm["level_save_data"][0]["board_data"]["grid"][0], json::array({"c", "d", "e", ""}))
      << "rows bottom first, \"\" for a blank";
  const ModeSaveLoad back = parseModeSave(j.dump(), kLookup);
  EXPECT_TRUE(back.problems.empty()) << back.problems.front();
  ASSERT_TRUE(back.save);
  EXPECT_EQ(*back.save, s);
}

TEST(ModeSave, AnEmptyWordListSplitsIntoNoWords) {
  ModeSave s = sample();
  s.levels[1].foundLevelWords.clear();
  s.levels[1].foundExtraWords.clear();
  // The sample board holds only the letters of cde, so it would not match a level in which ab is
  // unfound as well.
  s.levels[1].boardData.reset();
  const ModeSaveLoad back = parseModeSave(modeSaveToJson(s).dump(), kLookup);
  ASSERT_TRUE(back.save);
  // Splitting empty text must not give one empty word.
  EXPECT_TRUE(back.save->levels.at(1).foundLevelWords.empty());
  EXPECT_TRUE(back.save->levels.at(1).foundExtraWords.empty());
  EXPECT_FALSE(back.save->levels.at(1).boardData) << "no board: a new one is made on entry";
}

TEST(ModeSave, OnlyATextThatIsNotTheModesObjectIsRefusedWhole) {
  const std::string good = modeSaveToJson(sample()).dump();
  const std::map<std::string, std::string> cases = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"not JSON", "WordStack!"},
      {"an array", "[1, 2]"},
      {"another game's object", R"({"player": {"coins": 5}})"},
  };
  for (const auto& [name, text] : cases) {
    const ModeSaveLoad back = parseModeSave(text, kLookup);
    EXPECT_FALSE(back.save) << name;
    EXPECT_FALSE(back.problems.empty()) << name << ": the log says what was wrong";
  }
}

TEST(ModeSave, OneBadFieldIsResetAndEveryOtherFieldKept) {
  auto edited = [](auto change) {
    json j = modeSaveToJson(sample());
    change(j["game_manager"]);
    return j.dump();
  };
  // What each break leaves: the sample with only the broken field reset.
  struct Case {
    const char* what;
    std::string text;
    std::function<void(ModeSave&)> expect;
  } cases[] = {
      {"coins as text", edited([](json& g) { g["num_coins"] = "300"; }),
       [](ModeSave& s) { s.numCoins = 0; }},
      {"a negative count", edited([](json& g) { g["extra_letters"] = -1; }),
       [](ModeSave& s) { s.extraWordsCounter = 0; }},
      {"completion missing", edited([](json& g) { g.erase("last_level_completed"); }),
       [](ModeSave&) {}},
      {"one hint amount not a pair", edited([](json& g) { g["hint_amounts"][1] = 7; }),
       [](ModeSave& s) { s.hintAmounts.erase("shuffle"); }},
      {"hint amounts not a list", edited([](json& g) { g["hint_amounts"] = "many"; }),
       [](ModeSave& s) { s.hintAmounts.clear(); }},
      {"levels not a list", edited([](json& g) { g["level_save_data"] = json::object(); }),
       [](ModeSave& s) { s.levels.clear(); }},
      {"a level number as text",
       edited([](json& g) { g["level_save_data"][0]["level_number"] = "1"; }),
       [](ModeSave& s) { s.levels.clear(); }},
      {"a level entry not an object",
       edited([](json& g) { g["level_save_data"].insert(g["level_save_data"].begin(), 5); }),
       [](ModeSave&) {}},
      {"extra words as a list",
       edited([](json& g) { g["level_save_data"][0]["found_extra_words"] = json::array(); }),
       [](ModeSave& s) { s.levels[1].foundExtraWords.clear(); }},
      {"tile hints broken",
       edited([](json& g) { g["level_save_data"][0]["tile_hints"] = nullptr; }),
       [](ModeSave& s) { s.levels[1].tileHints.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ModeSaveLoad back = parseModeSave(c.text, kLookup);
    ASSERT_TRUE(back.save) << "one bad field never drops the whole save";
    EXPECT_FALSE(back.problems.empty()) << "the log says what was reset";
    ModeSave want = sample();
    c.expect(want);
    EXPECT_EQ(back.save->numCoins, want.numCoins);
    EXPECT_EQ(back.save->extraWordsCounter, want.extraWordsCounter);
    EXPECT_EQ(back.save->hintAmounts, want.hintAmounts) << "bought hints stay";
    EXPECT_EQ(back.save->levels.size(), want.levels.size());
    if (want.levels.count(1) != 0 && back.save->levels.count(1) != 0) {
      EXPECT_EQ(back.save->levels.at(1).foundLevelWords, want.levels[1].foundLevelWords);
      EXPECT_EQ(back.save->levels.at(1).foundExtraWords, want.levels[1].foundExtraWords);
      EXPECT_EQ(back.save->levels.at(1).tileHints, want.levels[1].tileHints);
      EXPECT_EQ(back.save->levels.at(1).letterHints, want.levels[1].letterHints);
    }
  }
}

TEST(ModeSave, ABadBoardIsDroppedAndTheRestKept) {
  // Swaps only the board of the sample level, so the found words and counters checked below come
  // from an otherwise valid save.
  auto withBoard = [](json board) {
    json j = modeSaveToJson(sample());
    j["game_manager"]["level_save_data"][0]["board_data"] = std::move(board);
    return j.dump();
  };
  const json grid =
      modeSaveToJson(sample())["game_manager"]["level_save_data"][0]["board_data"]["grid"];
  const std::map<std::string, json> cases = {
      {"larger than the level", {{"rows", 40}, {"cols", 4}, {"grid", grid}}},
      {"rows disagree with the grid", {{"rows", 3}, {"cols", 4}, {"grid", grid}}},
      {"cols disagree with a row", {{"rows", 2}, {"cols", 3}, {"grid", grid}}},
      {"a letter not in the level",
       {{"rows", 2},
        {"cols", 4},
        {"grid", json::array({json::array({"c", "d", "q", ""}), grid[1]})}}},
      {"a found word's letters still on it",
       {{"rows", 2},
        {"cols", 4},
        {"grid", json::array({json::array({"c", "d", "e", "a"}), grid[1]})}}},
      {"a cell of two letters",
       {{"rows", 2},
        {"cols", 4},
        {"grid", json::array({json::array({"cd", "", "e", ""}), grid[1]})}}},
      {"a cell that is a number",
       {{"rows", 2},
        {"cols", 4},
        {"grid", json::array({json::array({"c", "d", "e", 0}), grid[1]})}}},
      {"not an object", json::array({1, 2})},
  };
  for (const auto& [name, board] : cases) {
    const ModeSaveLoad back = parseModeSave(withBoard(board), kLookup);
    ASSERT_TRUE(back.save) << name;
    const LevelSaveData& l = back.save->levels.at(1);
    EXPECT_FALSE(l.boardData) << name;
    EXPECT_EQ(l.foundLevelWords, (std::set<std::string>{"ab"})) << name;
    EXPECT_EQ(back.save->extraWordsCounter, 2) << name;
    EXPECT_FALSE(back.problems.empty()) << name;
  }
}

TEST(ModeSave, ForeignWordsAndLevelsAreDropped) {
  json j = modeSaveToJson(sample());
  auto& l = j["game_manager"]["level_save_data"][0];
  // The unknown word zz and the two empty pieces after it must go, and ab must stay.
  l["found_words"] = "ab,zz,,";
  l["letter_hints"].push_back({{"key", "zz"}, {"value", 0}});
  // The word cde has three letters, so a hint count of 9 cannot fit.
  l["tile_hints"] = json::array({json{{"key", "cde"}, {"value", 9}}});
  l.erase("board_data");
  // A copy, made before the push_back below. That call may move the array's elements, after which
  // l must not be used.
  json other = l;
  other["level_number"] = 77;
  j["game_manager"]["level_save_data"].push_back(other);
  const ModeSaveLoad back = parseModeSave(j.dump(), kLookup);
  ASSERT_TRUE(back.save);
  EXPECT_EQ(back.save->levels.count(77), 0u) << "level 77 is in no pack";
  const LevelSaveData& kept = back.save->levels.at(1);
  EXPECT_EQ(kept.foundLevelWords, (std::set<std::string>{"ab"}));
  EXPECT_EQ(kept.letterHints.count("zz"), 0u);
  EXPECT_TRUE(kept.tileHints.empty()) << "a count past the word's length is dropped";
  EXPECT_GE(back.problems.size(), 2u);
}

}  // namespace
}  // namespace quillo::wordstack
