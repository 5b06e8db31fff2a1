// The display switches of the settings dialog, played through the driver:
// each is set by a tap, kept across a restart, and seen on the puzzle.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "autoplay.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"

namespace {

using e2e::has;
using e2e::press;
using nlohmann::json;

// Matches the whole path, unlike the bot's search by ending. A missing button gives a null value,
// whose "label" is null too, so a comparison fails instead of crashing.
json button(const json& state, const std::string& path) {
  json buttons = state["buttons"];
  for (const auto& b : buttons) {
    if (b["path"] == path) {
      return b;
    }
  }
  return json();
}

// The rect holds the left edge first and the width third: left 100 and width 80 give 140. A button
// that is not listed gives -1.
float centreX(const json& state, const std::string& path) {
  const json b = button(state, path);
  return b.is_object() ? b["rect"][0].get<float>() + b["rect"][2].get<float>() / 2.f : -1.f;
}

// What one run of playFirstWord saw: where the two buttons stood, which tells the layout's side,
// and the names of the effects in the order they were polled, repeats included.
struct Seen {
  float hintX = -1.f;
  float shuffleX = -1.f;
  std::vector<std::string> effects;
};

// Opens level 1, spells its first answer and collects what was shown while
// its letters reached the board.
Seen playFirstWord(e2e::DriverSession& game) {
  Seen seen;
  EXPECT_TRUE(game.send({{"cmd", "open_level"}, {"level", 1}})["ok"].get<bool>());
  // Gives the level half a second of game time before the button positions are read.
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  json s = game.send({{"cmd", "state"}});
  seen.hintX = centreX(s, "Canvas/Hint");
  seen.shuffleX = centreX(s, "Canvas/Shuffle");
  const e2e::LevelWords words = e2e::loadLevelWords(1);
  EXPECT_FALSE(words.answers.empty());
  // EXPECT does not end the function, and ASSERT cannot be used in one that returns a value, so
  // this return keeps front() off an empty list.
  if (words.answers.empty()) {
    return seen;
  }
  EXPECT_TRUE(game.send({{"cmd", "spell"}, {"word", words.answers.front()}})["ok"].get<bool>());
  // The limit is real time while each round moves the game 0.2 seconds on, so a game that never
  // shows the effect still ends the loop.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool landed = false;
  while (!landed && std::chrono::steady_clock::now() < limit) {
    game.send({{"cmd", "wait"}, {"seconds", 0.2}});
    s = game.send({{"cmd", "state"}});
    json effects = s["effects"];
    for (const auto& e : effects) {
      seen.effects.push_back(e.get<std::string>());
      // Letters fly with full motion and jump with reduced motion; either one ends the wait, and
      // the tests check which it was.
      landed = landed || e == "LetterFly" || e == "LetterJump";
    }
  }
  // An extra word: its star reaches the lamp, which shakes unless motion is
  // reduced.
  std::string extra;
  for (const std::string& w : words.valid) {
    // The valid list may hold board words as well, so the first one missing from the answers is
    // taken.
    if (std::find(words.answers.begin(), words.answers.end(), w) == words.answers.end()) {
      extra = w;
      break;
    }
  }
  EXPECT_FALSE(extra.empty()) << "level 1 has an extra word";
  if (extra.empty()) {
    return seen;
  }
  EXPECT_TRUE(game.send({{"cmd", "spell"}, {"word", extra}})["ok"].get<bool>());
  const auto star_limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool arrived = false;
  while (!arrived && std::chrono::steady_clock::now() < star_limit) {
    game.send({{"cmd", "wait"}, {"seconds", 0.2}});
    s = game.send({{"cmd", "state"}});
    json effects = s["effects"];
    for (const auto& e : effects) {
      seen.effects.push_back(e.get<std::string>());
      // Collecting stops with the poll that shows extraWordFx, so a lamp shake is noticed only if
      // it is listed by then.
      arrived = arrived || e == "extraWordFx";
    }
  }
  EXPECT_TRUE(arrived) << "the star reached the lamp";
  return seen;
}

// The first game sets the switches and quits; the second opens the same folder, so what it reports
// must come from the stored settings.
TEST(DisplaySettings, SwitchesAreTappedKeptAndSeenOnThePuzzle) {
  const auto dir = e2e::makeTempDir("display");
  {
    e2e::DriverSession game({}, dir);
    game.send({{"cmd", "wait"}, {"seconds", 0.3}});
    json s = game.send({{"cmd", "state"}});
    // Compares the whole object, so a display setting added to the state has to be added here too.
    EXPECT_EQ(s["display"], (json{{"text_size", "normal"},
                                  {"text_scale", 1.0},
                                  {"high_contrast", false},
                                  {"left_handed", false},
                                  {"reduced_motion", false}}));
    press(game, "Canvas/Settings");
    // The text size row is there twice because a tap moves it one step on, and two taps lead from
    // "normal" to "largest". The other rows are plain on and off switches.
    for (const char* row :
         {"TextSizeRow", "TextSizeRow", "ContrastRow", "LeftHandedRow", "MotionRow"}) {
      press(game, std::string("SettingsDialog/Panel/") + row + "/Switch");
    }
    s = game.send({{"cmd", "state"}});
    EXPECT_EQ(s["display"]["text_size"], "largest");
    EXPECT_EQ(s["display"]["high_contrast"], true);
    EXPECT_EQ(s["display"]["left_handed"], true);
    EXPECT_EQ(s["display"]["reduced_motion"], true);
    // The label has to follow the new state as well, not just the stored value.
    EXPECT_EQ(button(s, "SettingsDialog/Panel/LeftHandedRow/Switch")["label"],
              "چیدمان چپ‌دست: روشن");
    EXPECT_EQ(button(s, "SettingsDialog/Panel/TextSizeRow/Switch")["label"],
              "اندازه‌ی نوشته: بزرگ‌تر");
    EXPECT_EQ(game.quit(), 0);
  }
  e2e::DriverSession game({}, dir);
  game.send({{"cmd", "wait"}, {"seconds", 0.3}});
  json display = game.send({{"cmd", "state"}})["display"];
  EXPECT_EQ(display["text_size"], "largest") << "kept across a restart";
  EXPECT_EQ(display["left_handed"], true);
  EXPECT_EQ(display["reduced_motion"], true);
  const Seen left = playFirstWord(game);
  EXPECT_LT(left.hintX, left.shuffleX) << "the hint moves under the left thumb";
  EXPECT_TRUE(has(left.effects, "LetterJump"));
  EXPECT_FALSE(has(left.effects, "LetterFly")) << "no letter flies with less motion";
  EXPECT_FALSE(has(left.effects, "ShakeLamp")) << "no shaking with less motion";

  // Turned off again, from the settings over the puzzle: the next level has
  // the hint back on the right.
  ASSERT_TRUE(game.send({{"cmd", "show_dialog"}, {"type", "Settings"}})["ok"].get<bool>());
  game.send({{"cmd", "wait"}, {"seconds", 0.4}});
  press(game, "SettingsDialog/Panel/LeftHandedRow/Switch");
  // The setting changes at once, but the button positions are compared only after the level has
  // been opened again.
  EXPECT_EQ(game.send({{"cmd", "state"}})["display"]["left_handed"], false);
  ASSERT_TRUE(game.send({{"cmd", "open_level"}, {"level", 1}})["ok"].get<bool>());
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  const json s = game.send({{"cmd", "state"}});
  EXPECT_GT(centreX(s, "Canvas/Hint"), centreX(s, "Canvas/Shuffle")) << s["buttons"].dump();
  EXPECT_EQ(game.quit(), 0);
  std::filesystem::remove_all(dir);
}

// The counterpart of the test above, with the same steps and the opposite results. It shows that
// these effects do turn up under full motion, so their absence there means something.
TEST(DisplaySettings, ByDefaultTheHintIsOnTheRightAndLettersFly) {
  e2e::DriverSession game;
  const Seen seen = playFirstWord(game);
  EXPECT_GT(seen.hintX, seen.shuffleX);
  EXPECT_TRUE(has(seen.effects, "LetterFly"));
  EXPECT_FALSE(has(seen.effects, "LetterJump"));
  EXPECT_TRUE(has(seen.effects, "ShakeLamp"));
  EXPECT_EQ(game.quit(), 0);
}

// The map under reduced motion: a fling stops with the finger and the locate
// button jumps to the marker at once; with motion it glides.
TEST(DisplaySettings, TheMapJumpsWithoutEasingUnderReducedMotion) {
  // Each round starts its own game, so the switch set in the first does not reach the second.
  for (bool reduced : {true, false}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
    e2e::DriverSession game;
    game.send({{"cmd", "wait"}, {"seconds", 0.3}});
    if (reduced) {
      press(game, "Canvas/Settings");
      press(game, "SettingsDialog/Panel/MotionRow/Switch");
      // Closes the settings dialog so that the Play button behind it can be pressed.
      game.send({{"cmd", "back"}});
      game.send({{"cmd", "wait"}, {"seconds", 0.4}});
    }
    press(game, "Canvas/Play");
    game.send({{"cmd", "wait"}, {"seconds", 1.5}});
    json s = game.send({{"cmd", "state"}});
    ASSERT_TRUE(s.contains("map")) << s["scene"].dump();
    // The map opens at the player's marker, so this offset is where the locate button must lead
    // back to.
    const float home = s["map"]["offset"].get<float>();
    EXPECT_EQ(s["map"]["inertia"], !reduced);
    json points = json::array();
    // A straight drag down the screen at x 540, from y 700 to 1500 in steps of 40: 21 points over
    // 800 units.
    for (int y = 700; y <= 1500; y += 40) {
      points.push_back({540, y});
    }
    ASSERT_TRUE(game.send({{"cmd", "drag"}, {"points", points}})["ok"].get<bool>());
    game.send({{"cmd", "wait"}, {"seconds", 1.0}});
    s = game.send({{"cmd", "state"}});
    // The map must be well away from the marker first, or the jump back would prove nothing. The
    // direction does not matter, hence the absolute value.
    ASSERT_GT(std::abs(s["map"]["offset"].get<float>() - home), 100.f) << "the drag moved the map";
    std::string locate;
    json buttons = s["buttons"];
    for (const auto& b : buttons) {
      // The button is found by its label, and its path is then used for the press.
      if (b["label"] == "نشانگر") {
        locate = b["path"].get<std::string>();
      }
    }
    ASSERT_FALSE(locate.empty());
    ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", locate}})["ok"].get<bool>());
    // Read straight after the press with no wait between: a glide must still be running, while a
    // jump must already have arrived.
    s = game.send({{"cmd", "state"}});
    EXPECT_EQ(s["map"]["gliding"], !reduced);
    if (reduced) {
      // Checked for the jump alone, because a glide is still on its way at this moment.
      EXPECT_NEAR(s["map"]["offset"].get<float>(), home, 1.f) << "straight back to the marker";
    }
    EXPECT_EQ(game.quit(), 0);
  }
}

}  // namespace
