/*
 * Walks the game through its scenes and dialogs with button presses and the back key, and checks
 * after each step which dialogs are open, which scene is current and what music plays. The tests
 * mostly go through a small wrapper that lets game time pass after each press or back, so the next
 * state is read once the transition is over. Dialog lists run from the bottom of the stack to the
 * top. The last test restarts the game on the same data folder to check that the audio switches
 * are kept.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver_session.hpp"
#include "game_state.hpp"

namespace {

using e2e::dialogs;
using nlohmann::json;

// Returns the driver's label of the button at a path, or "" when it is not listed.
std::string label(const json& state, const std::string& path) {
  // Tests also use the empty result as a sign that a button is out of reach, for example when a
  // dialog covers it.
  for (const auto& b : state["buttons"]) {
    if (b["path"] == path) {
      return b["label"].get<std::string>();
    }
  }
  return "";
}

// Wraps one driver session and adds the waits that dialogs need. Longer changes, such as a scene
// fade, need a further wait() from the test.
class Game {
 public:
  // An empty path is passed on to the session as it is; only the restart test names a folder,
  // because it needs the same one twice.
  explicit Game(std::filesystem::path data_dir = {}) : session_({}, std::move(data_dir)) {}
  json state() { return session_.send({{"cmd", "state"}}); }
  void press(const std::string& path) {
    auto answer = session_.send({{"cmd", "press"}, {"node", path}});
    // A fatal assertion in a helper returns from the helper only: the wait is skipped, the test is
    // marked as failed, and its next lines still run.
    ASSERT_TRUE(answer["ok"].get<bool>()) << path << ": " << answer.dump();
    wait(0.3);
  }
  void back() {
    session_.send({{"cmd", "back"}});
    // Long enough for a hide (0.2 s) and a show (0.25 s) to finish.
    wait(0.3);
  }
  void wait(double s) { session_.send({{"cmd", "wait"}, {"seconds", s}}); }
  int quit() { return session_.quit(); }

 private:
  e2e::DriverSession session_;
};

using V = std::vector<std::string>;

TEST(ScenesAndDialogs, IntroToMapAndBackThroughTheBackKeyAndDialogs) {
  Game game;
  game.wait(0.5);
  json s = game.state();
  EXPECT_EQ(s["scene"]["index"], 0);
  EXPECT_EQ(s["scene"]["name"], "Loading Intro");
  EXPECT_EQ(dialogs(s), V{});
  EXPECT_EQ(label(s, "Canvas/Play"), "شروع بازی");
  EXPECT_EQ(label(s, "Canvas/WordStack"), "برج واژه‌ها");

  // Settings, then about over it; the back key takes them off one at a time.
  game.press("Canvas/Settings");
  s = game.state();
  EXPECT_EQ(dialogs(s), V{"Settings"});
  EXPECT_EQ(label(s, "Canvas/Play"), "") << "the dialog covers the intro";
  game.press("SettingsDialog/Panel/About");
  // The extra parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the comma inside the braces.
  EXPECT_EQ(dialogs(game.state()), (V{"Settings", "aboutUs"}));
  game.back();
  EXPECT_EQ(dialogs(game.state()), V{"Settings"});
  game.back();
  s = game.state();
  EXPECT_EQ(dialogs(s), V{});
  EXPECT_EQ(s["scene"]["index"], 0) << "closing a dialog never also leaves the scene";

  game.press("Canvas/Play");
  game.wait(0.5);
  s = game.state();
  EXPECT_EQ(s["scene"]["index"], 1);
  EXPECT_EQ(s["scene"]["name"], "LevelMap");

  // On the map the back key asks; a second press takes the question away.
  game.back();
  EXPECT_EQ(dialogs(game.state()), V{"YesNo"});
  game.back();
  EXPECT_EQ(dialogs(game.state()), V{});
  EXPECT_EQ(game.state()["scene"]["index"], 1);
  // The question was just dismissed, so this press opens it again for the Yes button below.
  game.back();
  s = game.state();
  ASSERT_EQ(dialogs(s), V{"YesNo"});
  EXPECT_EQ(label(s, "YesNoDialog/Panel/Yes"), "بله");
  game.press("YesNoDialog/Panel/Yes");
  game.wait(0.5);
  s = game.state();
  EXPECT_EQ(s["scene"]["index"], 0);
  EXPECT_EQ(dialogs(s), V{});
  EXPECT_EQ(game.quit(), 0);
}

TEST(ScenesAndDialogs, PuzzlePausesOnTheBackKeyAndItsMenuGoesToTheMap) {
  Game game;
  game.wait(0.3);
  game.press("Canvas/Play");
  game.wait(0.5);
  game.press("Canvas/PlayLevel");
  game.wait(0.5);
  json s = game.state();
  ASSERT_EQ(s["scene"]["name"], "Main");
  EXPECT_EQ(s["audio"]["music"], "Main_0");
  game.back();
  EXPECT_EQ(dialogs(game.state()), V{"Pause"});
  game.back();
  EXPECT_EQ(dialogs(game.state()), V{}) << "the press that closes it does not open it again";
  game.back();
  game.press("PauseDialog/Panel/HowToPlay");
  EXPECT_EQ(dialogs(game.state()), V{"HowtoPlay"}) << "how-to-play replaces the pause dialog";
  // Two presses: the first closes how-to-play, which leaves no dialog open, and the second opens
  // the pause dialog that holds the Menu button.
  game.back();
  game.back();
  game.press("PauseDialog/Panel/Menu");
  // The fade (0.3 s) and the music's fade-out (0.5 s).
  game.wait(1.0);
  s = game.state();
  EXPECT_EQ(s["scene"]["name"], "LevelMap");
  EXPECT_EQ(s["audio"]["music"], "Menu");
}

TEST(ScenesAndDialogs, DriverOpensDialogsByTypeAndRefusesUnknownOnes) {
  // Uses the session directly, since Game::press fails the test on a refusal and this test needs
  // to see refusals.
  e2e::DriverSession game;
  auto shown = game.send({{"cmd", "show_dialog"}, {"type", "NoInternet"}});
  ASSERT_TRUE(shown["ok"].get<bool>()) << shown.dump();
  EXPECT_EQ(shown["dialogs"], json::array({"NoInternet"}));
  // The type may also be a number: 23 opens the dialog listed as "aboutUs", and STACK keeps
  // NoInternet open beneath it.
  shown = game.send({{"cmd", "show_dialog"}, {"type", 23}, {"option", "STACK"}});
  EXPECT_EQ(shown["dialogs"], json::array({"NoInternet", "aboutUs"}));
  // Four ways to be refused: an unknown name, an unknown number, an unknown option on a valid
  // type, and no type at all.
  for (const json& bad :
       {json{{"cmd", "show_dialog"}, {"type", "Nope"}}, json{{"cmd", "show_dialog"}, {"type", 99}},
        json{{"cmd", "show_dialog"}, {"type", "Pause"}, {"option", "SIDEWAYS"}},
        json{{"cmd", "show_dialog"}}}) {
    auto answer = game.send(bad);
    EXPECT_FALSE(answer["ok"].get<bool>()) << bad.dump();
    EXPECT_TRUE(answer.contains("error")) << bad.dump();
  }
  // The refused commands must have left the stack exactly as it was before them.
  EXPECT_EQ(game.send({{"cmd", "state"}})["dialogs"], json::array({"NoInternet", "aboutUs"}));
}

TEST(ScenesAndDialogs, SecondModeAndBack) {
  Game game;
  game.wait(0.3);
  game.press("Canvas/WordStack");
  game.wait(0.5);
  EXPECT_EQ(game.state()["scene"]["name"], "Lexora");
  EXPECT_EQ(game.state()["audio"]["music"], "WordStack");
  game.back();
  game.wait(0.5);
  EXPECT_EQ(game.state()["scene"]["index"], 0);
}

TEST(ScenesAndDialogs, SoundAndMusicSwitchesKeepAcrossARestart) {
  // Both runs share this folder, which is how the second one can see the switches saved by the
  // first.
  auto dir = e2e::makeTempDir("switches");
  {
    Game game(dir);
    game.wait(0.3);
    json s = game.state();
    EXPECT_EQ(s["audio"]["sound_enabled"], true);
    EXPECT_EQ(s["audio"]["music_enabled"], true);
    EXPECT_EQ(s["audio"]["music_playing"], true);
    game.press("Canvas/Settings");
    game.press("SettingsDialog/Panel/SoundRow/Switch");
    game.press("SettingsDialog/Panel/MusicRow/Switch");
    // Read after the presses and their 0.3 s waits, so the label and the music state already
    // reflect the switches.
    s = game.state();
    EXPECT_EQ(label(s, "SettingsDialog/Panel/SoundRow/Switch"), "صداها: خاموش");
    EXPECT_EQ(s["audio"]["music_playing"], false) << "the music stops at once";
    EXPECT_EQ(game.quit(), 0);
  }
  {
    Game game(dir);
    game.wait(0.3);
    json s = game.state();
    EXPECT_EQ(s["audio"]["sound_enabled"], false);
    EXPECT_EQ(s["audio"]["music_enabled"], false);
    // The stored setting has to apply at start-up, not only once the settings dialog is opened.
    EXPECT_EQ(s["audio"]["music_playing"], false);
    game.press("Canvas/Settings");
    s = game.state();
    EXPECT_EQ(label(s, "SettingsDialog/Panel/SoundRow/Switch"), "صداها: خاموش");
    EXPECT_EQ(label(s, "SettingsDialog/Panel/MusicRow/Switch"), "موسیقی: خاموش");
    game.press("SettingsDialog/Panel/MusicRow/Switch");
    // Switching music back on must start it in the running game, without another restart.
    EXPECT_EQ(game.state()["audio"]["music_playing"], true);
    EXPECT_EQ(game.quit(), 0);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
