// The puzzle's buttons and found letters as a player meets them: what a tap
// sounds like, what it leaves in the log, how a found letter lands with less
// motion, and the video hint offered to a player who is stuck.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dev_server_process.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"

namespace e2e {
namespace {

using nlohmann::json;

constexpr int kLevel = 34;

std::vector<std::string> sounds(const json& s) {
  std::vector<std::string> out;
  for (const auto& x : s["sounds"]) {
    out.push_back(x.get<std::string>());
  }
  return out;
}

const json* findNode(const json& node, const std::string& path, const std::string& at = "") {
  const std::string here =
      at.empty() ? node["name"].get<std::string>() : at + "/" + node["name"].get<std::string>();
  if (here == path) {
    return &node;
  }
  if (node.contains("children")) {
    for (const auto& c : node["children"]) {
      if (const json* hit = findNode(c, path, here)) {
        return hit;
      }
    }
  }
  return nullptr;
}

TEST(PuzzleTaps, AHintWithoutCoinsClicksOnceAndTapsOffTheWheelSpellNothing) {
  auto server_dir = makeTempDir("taps-server");
  DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  DriverSession game({"--server", server.url(), "--no-render"});
  game.send({{"cmd", "open_level"}, {"level", kLevel}});
  game.send({{"cmd", "wait"}, {"seconds", 2.5}});
  while (game.send({{"cmd", "state"}})["coins"].get<int>() >= 50) {
    ASSERT_TRUE(press(game, "Canvas/Hint", 0.3));
  }
  game.send({{"cmd", "state"}});  // forget what was heard so far
  ASSERT_TRUE(press(game, "Canvas/Hint", 0.3));
  const std::vector<std::string> heard = sounds(game.send({{"cmd", "state"}}));
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "Button"), 1)
      << "one tap, one click: " << json(heard).dump();
  ASSERT_TRUE(press(game, "Canvas/Shuffle", 0.6));
  const std::string log = game.logText();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.find("puzzle: \"\" is wrong"), std::string::npos) << "a tap on a button is no word";
  EXPECT_EQ(log.find("word released: \"\""), std::string::npos);
  EXPECT_EQ(game.quit(), 0);
}

TEST(PuzzleTaps, APlayerStuckForFortyFiveSecondsIsOfferedTheVideoHint) {
  auto server_dir = makeTempDir("idle-server");
  DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  DriverSession game({"--server", server.url(), "--no-render"});
  game.send({{"cmd", "open_level"}, {"level", kLevel}});
  game.send({{"cmd", "wait"}, {"seconds", 30.0}});
  EXPECT_FALSE(hasButton(game.send({{"cmd", "state"}}), "Canvas/VideoHint"));
  // A found word starts the wait again.
  game.send({{"cmd", "spell"}, {"word", readLevelFile(kLevel).answers.front()}});
  game.send({{"cmd", "wait"}, {"seconds", 30.0}});
  EXPECT_FALSE(hasButton(game.send({{"cmd", "state"}}), "Canvas/VideoHint"));
  game.send({{"cmd", "wait"}, {"seconds", 16.0}});
  EXPECT_TRUE(hasButton(game.send({{"cmd", "state"}}), "Canvas/VideoHint"))
      << "forty-five seconds without a new word";
  EXPECT_EQ(game.quit(), 0);
}

TEST(PuzzleTaps, WithLessMotionAFoundLetterLandsAtItsFullSize) {
  DriverSession game({"--no-render"});
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  ASSERT_TRUE(press(game, "Canvas/Settings"));
  ASSERT_TRUE(press(game, "SettingsDialog/Panel/MotionRow/Switch"));
  ASSERT_TRUE(game.send({{"cmd", "state"}})["display"]["reduced_motion"].get<bool>());
  game.send({{"cmd", "back"}});
  game.send({{"cmd", "open_level"}, {"level", kLevel}});
  game.send({{"cmd", "wait"}, {"seconds", 2.5}});
  const LevelFile level = readLevelFile(kLevel);
  game.send({{"cmd", "spell"}, {"word", level.answers.front()}});
  game.send({{"cmd", "wait"}, {"seconds", 1.5}});
  const json tree = game.send({{"cmd", "tree"}});
  // The found row's letters against a hidden row's, which never moved.
  std::vector<float> found, hidden;
  for (std::size_t row = 0; row < level.answers.size(); ++row) {
    const json* letter =
        findNode(tree["scene"], "Main/Canvas/Board/Row" + std::to_string(row) + "/Cell0/Letter");
    ASSERT_TRUE(letter) << "row " << row;
    ((*letter)["text"].get<std::string>().empty() ? hidden : found)
        .push_back((*letter)["rect"][2].get<float>());
  }
  ASSERT_EQ(found.size(), 1u) << "one row was found";
  ASSERT_FALSE(hidden.empty());
  EXPECT_NEAR(found.front(), hidden.front(), 1.f)
      << "a found letter is as big as any letter of its board";
  EXPECT_EQ(game.quit(), 0);
}

}  // namespace
}  // namespace e2e
