// What a player compares between screens: the stars of a level and the way
// "found of total" counts are written.
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver_session.hpp"
#include "game_state.hpp"
#include "wordstack_bot.hpp"

namespace e2e {
namespace {

using nlohmann::json;

void walk(const json& node, const std::string& at,
          const std::function<void(const std::string&, const json&)>& visit) {
  const std::string here =
      at.empty() ? node["name"].get<std::string>() : at + "/" + node["name"].get<std::string>();
  visit(here, node);
  if (node.contains("children")) {
    for (const auto& c : node["children"]) {
      walk(c, here, visit);
    }
  }
}

// Gold stars among the three pictures named prefix1..3 under the path.
int goldStars(const json& tree, const std::string& under, const std::string& prefix) {
  int gold = 0;
  walk(tree["scene"], "", [&](const std::string& path, const json& n) {
    for (int k = 1; k <= 3; ++k) {
      if (path == under + "/" + prefix + std::to_string(k) && n.value("active", false) &&
          n.value("sprite", "") == "art/star.svg" && n["image_color"][3].get<int>() == 255 &&
          n["rect"][2].get<float>() > 1.f) {
        ++gold;
      }
    }
  });
  return gold;
}

TEST(CountsAndStars, ALevelShowsTheSameStarsOnTheWinDialogTheMapAndItsDialog) {
  DriverSession game({"--no-render"});
  game.send({{"cmd", "open_level"}, {"level", 1}});
  game.send({{"cmd", "wait"}, {"seconds", 2.5}});
  // Only the board words: half the level's letters, one star.
  for (const auto& w : readLevelFile(1).answers) {
    game.send({{"cmd", "spell"}, {"word", w}});
    game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  }
  game.waitForState([](const json& s) { return hasButton(s, "WinDialog/Panel/Play"); });
  game.send({{"cmd", "wait"}, {"seconds", 1.0}});
  const int won = goldStars(game.send({{"cmd", "tree"}}), "Main/WinDialog/Panel/Stars", "Star");
  EXPECT_EQ(won, 1);
  ASSERT_TRUE(press(game, "WinDialog/Panel/Play", 1.0));
  game.waitForState([](const json& s) { return s["scene"]["name"] == "LevelMap"; });
  game.send({{"cmd", "wait"}, {"seconds", 4.0}});
  while (!dialogs(game.send({{"cmd", "state"}})).empty()) {
    game.send({{"cmd", "back"}});
    game.send({{"cmd", "wait"}, {"seconds", 0.6}});
  }
  EXPECT_EQ(goldStars(game.send({{"cmd", "tree"}}),
                      "LevelMap/Canvas/Map/Content/Levels/Level1/Stars", "Star"),
            won)
      << "the map's button";
  ASSERT_TRUE(press(game, "Canvas/Map/Content/Levels/Level1", 1.0));
  ASSERT_TRUE(has(dialogs(game.send({{"cmd", "state"}})), "levelInfo"));
  EXPECT_EQ(goldStars(game.send({{"cmd", "tree"}}), "LevelMap/LevelInfo/Panel", "Star"), won)
      << "the level's dialog";
  EXPECT_EQ(game.quit(), 0);
}

// One Persian digit (std::regex reads bytes, so no range of them).
const std::string kDigit = "(?:۰|۱|۲|۳|۴|۵|۶|۷|۸|۹)";

// Every text of the scene that holds a count, by the code's logical text.
std::vector<std::string> countTexts(const json& tree) {
  static const std::regex count(kDigit + "+ از " + kDigit + "+|[0-9]+ */ *[0-9]+|" + kDigit +
                                "+ */ *" + kDigit + "+");
  std::vector<std::string> out;
  walk(tree["scene"], "", [&](const std::string&, const json& n) {
    if (n.contains("text") && n.value("active", false)) {
      const std::string t = n["text"].get<std::string>();
      if (std::regex_search(t, count)) {
        out.push_back(t);
      }
    }
  });
  return out;
}

TEST(CountsAndStars, BothModesWriteACountPartFirstAsPersianReadsIt) {
  DriverSession game({"--no-render"});
  game.send({{"cmd", "open_level"}, {"level", 1}});
  game.send({{"cmd", "wait"}, {"seconds", 2.5}});
  const std::vector<std::string> puzzle = countTexts(game.send({{"cmd", "tree"}}));
  game.send({{"cmd", "back"}});
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  ASSERT_TRUE(press(game, "PauseDialog/Panel/Menu", 1.5));
  game.waitForState([](const json& s) { return s["scene"]["name"] == "LevelMap"; });
  game.send({{"cmd", "wait"}, {"seconds", 1.0}});
  game.send({{"cmd", "back"}});
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  press(game, "YesNoDialog/Panel/Yes", 1.5);
  game.waitForState([](const json& s) { return s["scene"]["index"] == 0; });
  WordStackBot bot(game);
  ASSERT_FALSE(bot.enter());
  game.send({{"cmd", "wait"}, {"seconds", 1.0}});
  const std::vector<std::string> wordstack = countTexts(game.send({{"cmd", "tree"}}));
  ASSERT_FALSE(puzzle.empty()) << "the extra-word bar counts";
  ASSERT_FALSE(wordstack.empty()) << "the extra-word line counts";
  static const std::regex persian("(|.* )" + kDigit + "+ از " + kDigit + "+");
  for (const auto* mode : {&puzzle, &wordstack}) {
    for (const std::string& t : *mode) {
      EXPECT_TRUE(std::regex_match(t, persian)) << t;
    }
  }
  EXPECT_EQ(game.quit(), 0);
}

}  // namespace
}  // namespace e2e
