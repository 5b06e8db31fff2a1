// What a player hears and sees as they play: the wheel's connect sounds, the
// level-up's sound and sparks, the pause dialog's quit, the player level on
// the map, and the back key in a story. Read through the driver's `state`
// (sounds and effects since the last look) and `tree` (texts as set).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "autoplay.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"

namespace e2e {
namespace {

using e2e::has;
using e2e::letterCount;
using nlohmann::json;

// Null counts as an empty list, so a state without sounds or effects reads as silence. An element
// that is not a string throws.
std::vector<std::string> strings(const json& list) {
  std::vector<std::string> out;
  if (list.is_array()) {
    for (const auto& s : list) {
      out.push_back(s.get<std::string>());
    }
  }
  return out;
}

// The path of a listed button whose path ends with the suffix, or "".
std::string buttonEndingWith(const json& state, const std::string& suffix) {
  for (const auto& b : state["buttons"]) {
    const std::string path = b["path"].get<std::string>();
    // The size check comes first because the subtraction is unsigned and would wrap for a path
    // shorter than the suffix. For "Canvas/LevelIntro/Help" and "LevelIntro/Help" the lengths are
    // 22 and 15, so the comparison starts at index 7.
    if (path.size() >= suffix.size() &&
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return path;
    }
  }
  return "";
}

// The first node of a tree whose path ends with the names given, or null.
const json* findInTree(const json& node, const std::vector<std::string>& names,
                       std::vector<std::string>& trail) {
  // The trail holds the names from the root down to this node, and a match compares only its last
  // entries. The names must therefore be direct parent and child, ending at the node wanted; a
  // level left out between them finds nothing.
  trail.push_back(node.value("name", ""));
  if (trail.size() >= names.size() &&
      std::equal(names.begin(), names.end(), trail.end() - static_cast<long>(names.size()))) {
    // Points into the caller's tree, so that tree must outlive the result. The trail is left
    // holding the full path of the hit.
    return &node;
  }
  if (node.contains("children")) {
    for (const auto& child : node["children"]) {
      if (const json* hit = findInTree(child, names, trail)) {
        return hit;
      }
    }
  }
  // Removed only when nothing below matched, so the next sibling starts from its parent's path
  // again.
  trail.pop_back();
  return nullptr;
}

// A missing node and a node without text both give "", so a comparison with the expected words
// fails in either case.
std::string treeText(const json& tree, const std::vector<std::string>& names) {
  std::vector<std::string> trail;
  const json* n = findInTree(tree["scene"], names, trail);
  return n && n->contains("text") ? (*n)["text"].get<std::string>() : std::string();
}

int run(const std::string& command) {
  // std::system gives a wait status, not an exit code, so it has to be unpacked; -1 stands for a
  // shell that did not exit normally. The command's own output is thrown away.
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits in real time for a condition on the state; the last state seen.
json waitForState(DriverSession& game, const std::function<bool(const json&)>& ok,
                  std::vector<std::string>* sounds = nullptr,
                  std::vector<std::string>* effects = nullptr) {
  // Two clocks are at work: each round lets a quarter second of game time pass, while the limit is
  // 60 real seconds. Running out of time fails nothing here, so callers check the returned state
  // again.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  json s;
  do {
    game.send({{"cmd", "wait"}, {"seconds", 0.25}});
    s = game.send({{"cmd", "state"}});
    // Each look at the state uses up the sounds and effects since the one before, so a caller who
    // cares about them must pass lists or they are lost. They are stored before the condition
    // runs, which lets a condition test the lists themselves.
    for (const auto& x : strings(s["sounds"])) {
      if (sounds) {
        sounds->push_back(x);
      }
    }
    for (const auto& x : strings(s["effects"])) {
      if (effects) {
        effects->push_back(x);
      }
    }
  } while (!ok(s) && std::chrono::steady_clock::now() < limit);
  return s;
}

// Spells one word in a single go and compares the connect sounds heard with the full expected
// sequence, so a missing, repeated or misplaced sound fails.
TEST(HeardAndSeen, DraggingPlaysOneConnectSoundPerLetterInOrder) {
  const LevelWords words = loadLevelWords(1);
  ASSERT_FALSE(words.answers.empty());
  // The longest answer, so the climb is heard over several letters.
  const std::string word = *std::max_element(
      words.answers.begin(), words.answers.end(),
      [](const std::string& a, const std::string& b) { return letterCount(a) < letterCount(b); });
  DriverSession game;
  ASSERT_TRUE(game.send({{"cmd", "open_level"}, {"level", 1}})["ok"].get<bool>());
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  game.send({{"cmd", "state"}});  // forget what the opening played
  ASSERT_TRUE(game.send({{"cmd", "spell"}, {"word", word}})["ok"].get<bool>());
  const json s = game.send({{"cmd", "state"}});
  std::vector<std::string> connects;
  for (const auto& name : strings(s["sounds"])) {
    // rfind with position 0 can match only at the start, so this keeps the names that begin with
    // "connect_" and leaves out others such as "Match".
    if (name.rfind("connect_", 0) == 0) {
      connects.push_back(name);
    }
  }
  std::vector<std::string> expected;
  // Counts letters rather than bytes: a word of three Persian letters takes six bytes but expects
  // connect_1, connect_2 and connect_3.
  for (int k = 1; k <= letterCount(word); ++k) {
    expected.push_back("connect_" + std::to_string(k));
  }
  EXPECT_EQ(connects, expected) << s["sounds"].dump();
  EXPECT_TRUE(has(strings(s["sounds"]), "Match")) << "the board word was found";
  // A second look hears nothing new.
  EXPECT_TRUE(strings(game.send({{"cmd", "state"}})["sounds"]).empty());
  EXPECT_EQ(game.quit(), 0);
}

// Finds the button by the end of its path, so the test does not depend on what the panel hangs
// under.
TEST(HeardAndSeen, TheIntroPanelsHelpButtonOpensHowToPlay) {
  DriverSession game({"--no-render"});
  ASSERT_TRUE(game.send({{"cmd", "open_level"}, {"level", 1}})["ok"].get<bool>());
  const json s = waitForState(
      game, [](const json& st) { return !buttonEndingWith(st, "LevelIntro/Help").empty(); });
  // The wait also returns when its time is up, so the button is looked up again and asserted
  // before it is pressed.
  const std::string help = buttonEndingWith(s, "LevelIntro/Help");
  ASSERT_FALSE(help.empty()) << s["buttons"].dump();
  ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", help}})["ok"].get<bool>());
  const json shown = waitForState(game, [](const json& st) { return !st["dialogs"].empty(); });
  EXPECT_EQ(strings(shown["dialogs"]), std::vector<std::string>{"HowtoPlay"});
  EXPECT_EQ(game.quit(), 0);
}

TEST(HeardAndSeen, TheFirstSceneCapsTheFrameRateAndALockedStorySaysItIsAStory) {
  DriverSession game({"--no-render"});
  // Waits for the key to appear, since the state may not carry a frame rate on the first look.
  const json intro = waitForState(game, [](const json& s) { return s.contains("target_fps"); });
  EXPECT_EQ(intro["target_fps"], 60);
  ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", "Canvas/Play"}})["ok"].get<bool>());
  // The dialog list must be empty before the press; otherwise a dialog already open would satisfy
  // the next wait and be taken for the answer to it.
  const json map = waitForState(game, [](const json& s) {
    return !buttonEndingWith(s, "Stories/Story1").empty() && s["dialogs"].empty();
  });
  ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", buttonEndingWith(map, "Stories/Story1")}})["ok"]
                  .get<bool>());
  const json shown = waitForState(game, [](const json& s) { return !s["dialogs"].empty(); });
  EXPECT_EQ(strings(shown["dialogs"]), std::vector<std::string>{"levelLocked"});
  const json tree = game.send({{"cmd", "tree"}});
  const std::string message = treeText(tree, {"LevelLockedDialog", "Panel", "Message"});
  // The message must contain the word for "story" and must not contain "this level", so a text
  // written for locked levels cannot pass for a story.
  EXPECT_NE(message.find("داستان"), std::string::npos) << message;
  EXPECT_EQ(message.find("این مرحله"), std::string::npos) << message;
  EXPECT_EQ(game.quit(), 0);
}

// Gives the first number of the node's rect, its x, or -1 when the node is not found. If both
// stars are missing, -1 > -1 is false and the check still fails.
float treeX(const json& tree, const std::vector<std::string>& names) {
  std::vector<std::string> trail;
  const json* n = findInTree(tree["scene"], names, trail);
  return n ? (*n)["rect"][0].get<float>() : -1.f;
}

// The first star stands on the right on the map, on the board and in the
// level's dialog alike, as Persian reads.
TEST(HeardAndSeen, StarsFillFromTheRightEverywhere) {
  DriverSession game({"--no-render"});
  ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", "Canvas/Play"}})["ok"].get<bool>());
  waitForState(game, [](const json& s) { return s["scene"]["name"] == "LevelMap"; });
  game.send({{"cmd", "wait"}, {"seconds", 1.0}});
  const json map = game.send({{"cmd", "tree"}});
  // A larger x is further right, so Star1 beyond Star3 means the row fills from the right. The
  // same comparison is repeated for the dialog and the board.
  EXPECT_GT(treeX(map, {"Level1", "Stars", "Star1"}), treeX(map, {"Level1", "Stars", "Star3"}));
  game.send({{"cmd", "press"}, {"node", "Canvas/Map/Content/Levels/Level1"}});
  waitForState(game, [](const json& s) { return !s["dialogs"].empty(); });
  const json info = game.send({{"cmd", "tree"}});
  EXPECT_GT(treeX(info, {"LevelInfo", "Panel", "Star1"}),
            treeX(info, {"LevelInfo", "Panel", "Star3"}));
  // Goes straight to the board through the driver, with no need to close the level's dialog first.
  ASSERT_TRUE(game.send({{"cmd", "open_level"}, {"level", 1}})["ok"].get<bool>());
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  const json board = game.send({{"cmd", "tree"}});
  EXPECT_GT(treeX(board, {"Stars", "Star1"}), treeX(board, {"Stars", "Star3"}));
  EXPECT_EQ(game.quit(), 0);
}

// Works in two sessions on one folder. The first only leaves a profile behind; that profile is
// exported, edited and imported between the sessions, and the second session plays from the edited
// score.
TEST(HeardAndSeen, ALevelUpPlaysItsSoundAndSparksAndTheMapShowsTheNewLevel) {
  const auto dir = makeTempDir("level-up");
  const std::string profile = (dir / "profile.json").string();
  {
    // This session has to quit before the export, so that the data tool reads a profile no running
    // game is still using.
    DriverSession first({"--no-render"}, dir);
    first.send({{"cmd", "wait"}, {"seconds", 0.5}});
    EXPECT_EQ(first.quit(), 0);
  }
  // One point short of the first player level's requirement (a quarter of
  // the step score), so the next board word levels the player up.
  const std::string bin = QUILLO_BINARY;
  // The paths are in single quotes because the command goes through a shell.
  ASSERT_EQ(run(bin + " data export '" + profile + "' --data-dir '" + dir.string() + "'"), 0);
  json doc;
  {
    std::ifstream in(profile);
    doc = json::parse(in, nullptr, false);
  }
  ASSERT_TRUE(doc.is_object());
  const json shown = dataShow(dir);
  // The step is read from the stored settings rather than written here, so the test follows a
  // change to it.
  const int step = shown["settings"]["obscured"]["FirstLevelStepScore"]["value"].get<int>();
  // With a step of 400, for example, this stores 0.25 * 400 - 1 = 99 against a requirement of 100.
  doc["record"]["playerIncurrentLevelScore"] = 0.25 * step - 1.0;
  {
    // The inner scope closes the stream, which writes the file out in full before the import, a
    // separate process, reads it.
    std::ofstream out(profile);
    out << doc.dump();
  }
  ASSERT_EQ(run(bin + " data import '" + profile + "' --data-dir '" + dir.string() + "'"), 0);

  DriverSession game({}, dir);
  ASSERT_TRUE(game.send({{"cmd", "open_level"}, {"level", 1}})["ok"].get<bool>());
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  ASSERT_TRUE(
      game.send({{"cmd", "spell"}, {"word", loadLevelWords(1).answers.front()}})["ok"].get<bool>());
  std::vector<std::string> sounds;
  std::vector<std::string> effects;
  // The badge's bar fills at a tenth a second; the level-up comes at its end.
  waitForState(
      game, [&](const json&) { return has(sounds, "levelUp"); }, &sounds, &effects);
  // The condition above ignores the state and reads the sounds list, which waitForState fills just
  // before each check. Sounds and effects from all the looks are kept, so the two need not fall in
  // the same one.
  EXPECT_TRUE(has(sounds, "levelUp")) << json(sounds).dump();
  EXPECT_TRUE(has(effects, "UpgradeParticle")) << json(effects).dump();
  const json tree = game.send({{"cmd", "tree"}});
  // The text reads "Level 2".
  EXPECT_EQ(treeText(tree, {"UserLevel", "Text"}), "سطح 2") << "the badge shows the new level";

  // The map's bar shows the player level too.
  game.send({{"cmd", "back"}});
  const json paused =
      waitForState(game, [](const json& s) { return !buttonEndingWith(s, "/Menu").empty(); });
  ASSERT_TRUE(
      game.send({{"cmd", "press"}, {"node", buttonEndingWith(paused, "/Menu")}})["ok"].get<bool>());
  // Waits for the map section as well as the scene name, because the player level is read from
  // that section next.
  const json map = waitForState(
      game, [](const json& s) { return s["scene"]["name"] == "LevelMap" && s.contains("map"); });
  EXPECT_EQ(map["map"]["player_level"], 2);
  EXPECT_EQ(treeText(game.send({{"cmd", "tree"}}), {"TopBar", "UserLevel", "Text"}), "سطح 2");
  EXPECT_EQ(game.quit(), 0);
  std::filesystem::remove_all(dir);
}

// Quits from inside the game rather than through the driver, then reads the folder to see that the
// stars were kept.
TEST(HeardAndSeen, ThePauseDialogsQuitEndsTheGameWithTheStarsStored) {
  const auto dir = makeTempDir("pause-quit");
  const LevelWords words = loadLevelWords(1);
  ASSERT_FALSE(words.answers.empty());
  {
    // The session lives in its own scope, so it is gone before the stored data is read below.
    DriverSession game({"--no-render"}, dir);
    ASSERT_TRUE(game.send({{"cmd", "open_level"}, {"level", 1}})["ok"].get<bool>());
    game.send({{"cmd", "wait"}, {"seconds", 0.5}});
    for (const std::string& w : words.answers) {
      ASSERT_TRUE(game.send({{"cmd", "spell"}, {"word", w}})["ok"].get<bool>());
    }
    game.send({{"cmd", "back"}});
    const json s = waitForState(game, [](const json& st) {
      return !buttonEndingWith(st, "PauseDialog/Panel/Quit").empty() ||
             !buttonEndingWith(st, "/Quit").empty();
    });
    // Exactly one dialog may be open, so the quit button found next belongs to the pause dialog
    // and not to one on top of it.
    ASSERT_EQ(strings(s["dialogs"]), std::vector<std::string>{"Pause"}) << s["dialogs"].dump();
    const std::string quit = buttonEndingWith(s, "/Quit");
    ASSERT_FALSE(quit.empty()) << s["buttons"].dump();
    // The game ends by itself after the press: a later command finds no one
    // to answer (and writing to its closed input must not end this test).
    std::signal(SIGPIPE, SIG_IGN);
    // The reply is not checked, since the game may end before it sends one. The null answer to the
    // next command is what shows that it has gone.
    game.send({{"cmd", "press"}, {"node", quit}});
    EXPECT_TRUE(game.send({{"cmd", "state"}}).is_null()) << "the game still answers";
    // Here quit() reports the exit code of a game that has already ended by itself.
    EXPECT_EQ(game.quit(), 0) << "a clean exit";
  }
  const json shown = dataShow(dir);
  ASSERT_TRUE(shown.is_object());
  const auto& plain = shown["settings"]["plain"];
  // The level number in the key is padded to three digits, so level 1 is 001.
  ASSERT_TRUE(plain.contains("Level.001.StarsCount")) << plain.dump();
  EXPECT_GE(plain["Level.001.StarsCount"]["value"].get<int>(), 1)
      << "every board word found earns stars, stored before the quit";
  std::filesystem::remove_all(dir);
}

TEST(HeardAndSeen, TheBackKeyInAStoryAsksBeforeLeavingIt) {
  DriverSession game({"--no-render"});
  Autoplay bot(game);
  // Wins level 1 for real, since a fresh profile has the story locked. The bot returns an error
  // text on failure and nothing on success.
  auto err = bot.playLevel(1);
  ASSERT_FALSE(err) << *err;
  // The first story opens with level 2, now reached.
  json map = waitForState(game, [](const json& s) {
    return !buttonEndingWith(s, "Stories/Story1").empty() && s["dialogs"].empty();
  });
  ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", buttonEndingWith(map, "Stories/Story1")}})["ok"]
                  .get<bool>());
  json info = waitForState(
      game, [](const json& s) { return !buttonEndingWith(s, "LevelInfo/Panel/Story").empty(); });
  ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", "LevelInfo/Panel/Story"}})["ok"].get<bool>());
  json story = waitForState(game, [](const json& s) { return s["scene"]["name"] == "Story1"; });
  // Asserted again because the wait may have run out of time, and the back key in another scene
  // would test something else.
  ASSERT_EQ(story["scene"]["name"], "Story1");
  game.send({{"cmd", "wait"}, {"seconds", 1.0}});

  // No touch first: the key alone asks.
  game.send({{"cmd", "back"}});
  json asked = waitForState(game, [](const json& s) { return !s["dialogs"].empty(); });
  EXPECT_EQ(strings(asked["dialogs"]), std::vector<std::string>{"quitStory"});
  // The key again closes the question and the story goes on.
  game.send({{"cmd", "back"}});
  json stayed = waitForState(game, [](const json& s) { return s["dialogs"].empty(); });
  // An empty dialog list alone would also fit a story that had been left, so the scene is checked
  // too.
  EXPECT_EQ(stayed["scene"]["name"], "Story1");
  game.send({{"cmd", "back"}});
  json again = waitForState(
      game, [](const json& s) { return !buttonEndingWith(s, "/ReturnToMap").empty(); });
  ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", buttonEndingWith(again, "/ReturnToMap")}})["ok"]
                  .get<bool>());
  json back_on_map =
      waitForState(game, [](const json& s) { return s["scene"]["name"] == "LevelMap"; });
  EXPECT_EQ(back_on_map["scene"]["name"], "LevelMap");
  EXPECT_EQ(game.quit(), 0);
}

}  // namespace
}  // namespace e2e
