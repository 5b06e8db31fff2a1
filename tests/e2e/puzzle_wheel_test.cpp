/*
 * Plays puzzle levels through a driver session and checks the reported board, wheel and released
 * word against the level files the tests read for themselves. Each test sends commands, lets game
 * time pass where something has to settle, then reads a state snapshot; a snapshot does not
 * update, so it is fetched again after each action. One test also runs two sessions in turn on one
 * data folder to see what survives a quit, and another follows the tutorial's hand and spells the
 * word it traced.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "driver_session.hpp"
#include "game_state.hpp"

namespace {

using e2e::letters;
using e2e::split;
// The first shipped level whose wheel has that many letters.
e2e::LevelFile firstLevelWith(std::size_t wheel_letters) {
  for (int n = 1; n <= 420; ++n) {
    e2e::LevelFile level = e2e::readLevelFile(n);
    // Compares a count of letters, not the byte length of the string, because a letter can take
    // several bytes in UTF-8.
    if (letters(level.wheel).size() == wheel_letters) {
      return level;
    }
  }
  // No level matched: the caller gets a default LevelFile and checks for empty answers before it
  // uses one.
  return {};
}

TEST(PuzzleWheel, ThreeLevelsShowTheirBoardAndWheelAndSpellTheirAnswers) {
  const e2e::LevelFile levels[] = {e2e::readLevelFile(1), firstLevelWith(5), firstLevelWith(7)};
  e2e::DriverSession game;
  for (const e2e::LevelFile& level : levels) {
    // Must stop the test here: front() and back() further down are undefined on an empty vector.
    ASSERT_FALSE(level.answers.empty()) << "level " << level.number;
    SCOPED_TRACE("level " + std::to_string(level.number));
    auto opened = game.send({{"cmd", "open_level"}, {"level", level.number}});
    ASSERT_TRUE(opened["ok"].get<bool>()) << opened.dump();

    auto state = game.send({{"cmd", "state"}});
    EXPECT_EQ(state["scene"]["name"], "Main");
    EXPECT_EQ(state["level"]["current"], level.number);
    ASSERT_EQ(state["board"].size(), level.answers.size()) << state.dump();
    for (std::size_t i = 0; i < level.answers.size(); ++i) {
      const auto& row = state["board"][i];
      EXPECT_EQ(row["length"].get<std::size_t>(), letters(level.answers[i]).size());
      // An unfound answer shows one underscore per letter, so a four-letter answer must read
      // "____".
      EXPECT_EQ(row["shown"].get<std::string>(),
                std::string(letters(level.answers[i]).size(), '_'));
      EXPECT_FALSE(row["found"].get<bool>());
    }
    // A multiset, so the slots may come in any order while a repeated letter still has to appear
    // as often as it does in the level.
    std::multiset<std::string> wheel;
    for (const auto& slot : state["wheel"]) {
      wheel.insert(slot["letter"].get<std::string>());
      EXPECT_GT(slot["x"].get<float>(), 0.f);
      EXPECT_LT(slot["x"].get<float>(), 1080.f);
      EXPECT_GT(slot["y"].get<float>(), 960.f) << "the wheel sits below the board";
      EXPECT_LT(slot["y"].get<float>(), 1920.f);
    }
    EXPECT_EQ(wheel, letters(level.wheel));

    // The count is taken as it stands and raised by one per word below, so starting from 0 the two
    // words must give 1 and then 2. This catches a release that is missed or handed over twice,
    // even when the first and last answers are the same word.
    int released = state["released"]["count"].get<int>();
    for (const std::string& answer : {level.answers.front(), level.answers.back()}) {
      auto spelled = game.send({{"cmd", "spell"}, {"word", answer}});
      ASSERT_TRUE(spelled["ok"].get<bool>()) << spelled.dump();
      auto after = game.send({{"cmd", "state"}});
      EXPECT_EQ(after["released"]["word"], answer) << "the release handed over the word";
      EXPECT_EQ(after["released"]["count"].get<int>(), ++released);
      EXPECT_EQ(after["preview"], "") << "the finger is up";
    }
  }
  EXPECT_EQ(game.quit(), 0);
}

TEST(PuzzleWheel, ShuffleMovesTheLettersAndTheOrderOutlivesAQuit) {
  const auto data = e2e::makeTempDir("puzzle-wheel");
  nlohmann::json before;
  nlohmann::json shuffled;
  {
    // The inner scope ends this session before the next one opens the same folder; a second copy
    // of the game exits while the first still holds it.
    e2e::DriverSession game({}, data);
    ASSERT_TRUE(game.send({{"cmd", "open_level"}, {"level", 30}})["ok"].get<bool>());
    before = game.send({{"cmd", "state"}})["wheel"];
    ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", "Canvas/Shuffle"}})["ok"].get<bool>());
    // The reading after this wait is compared exactly with the wheel of the next session, so
    // letters caught halfway would not match.
    game.send({{"cmd", "wait"}, {"seconds", 0.5}});
    shuffled = game.send({{"cmd", "state"}})["wheel"];
    EXPECT_NE(shuffled, before) << "the letters moved";
    EXPECT_EQ(game.quit(), 0);
  }
  e2e::DriverSession again({}, data);
  ASSERT_TRUE(again.send({{"cmd", "open_level"}, {"level", 30}})["ok"].get<bool>());
  EXPECT_EQ(again.send({{"cmd", "state"}})["wheel"], shuffled);
  // 421 is one past the last level number the search above reads, so the driver must refuse it.
  auto refused = again.send({{"cmd", "open_level"}, {"level", 421}});
  EXPECT_FALSE(refused["ok"].get<bool>());
  EXPECT_EQ(again.quit(), 0);
  // With an error code, remove_all reports a failed clean-up there instead of throwing out of a
  // finished test.
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
}

}  // namespace

namespace {

// A new player copies the tutorial's hand on level 1 and finds a word.
TEST(PuzzleWheel, TheFirstLevelsHandTracesABoardWordThatThePlayerCanCopy) {
  e2e::DriverSession game({"--no-render"});
  game.send({{"cmd", "open_level"}, {"level", 1}});
  nlohmann::json s;
  // Polls for at most 40 x 0.25 = 10 seconds of game time and stops as soon as the hand is
  // running.
  for (int i = 0; i < 40; ++i) {  // the hand comes after the level's intro panel
    game.send({{"cmd", "wait"}, {"seconds", 0.25}});
    s = game.send({{"cmd", "state"}});
    if (s["tutorial"]["running"].get<bool>()) {
      break;
    }
  }
  ASSERT_TRUE(s["tutorial"]["running"].get<bool>()) << s["tutorial"].dump();
  game.send({{"cmd", "wait"}, {"seconds", 0.1}});
  s = game.send({{"cmd", "state"}});
  const std::string traced = s["tutorial"]["traced"].get<std::string>();
  const e2e::LevelFile level = e2e::readLevelFile(1);
  // The traced word must be a real answer of the level, or spelling it below could not mark a row
  // as found.
  ASSERT_NE(std::find(level.answers.begin(), level.answers.end(), traced), level.answers.end())
      << "the hand spells \"" << traced << "\"";
  game.send({{"cmd", "wait"}, {"seconds", 3.0}});  // the hand goes away by itself
  game.send({{"cmd", "spell"}, {"word", traced}});
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  s = game.send({{"cmd", "state"}});
  bool found = false;
  for (const auto& row : s["board"]) {
    // Both conditions must hold in the same row: one row found and another showing the word is not
    // enough.
    found = found || (row["found"].get<bool>() && row["shown"] == traced);
  }
  EXPECT_TRUE(found) << s["board"].dump();
  EXPECT_EQ(game.quit(), 0);
}

}  // namespace
