// What the settings hold for the player's data: the reminders switch, the
// privacy note with deleting this device's data, and the licence notices.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "autoplay.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"

namespace {

using nlohmann::json;

std::string buttonLabel(const json& state, const std::string& path) {
  for (const auto& b : state["buttons"]) {
    if (b["path"] == path) {
      return b["label"];
    }
  }
  return "";
}

void toMapAndQuit(e2e::DriverSession& game) {
  e2e::press(game, "Canvas/Play");
  game.waitForState([](const json& s) { return s["scene"].value("index", -1) == 1; }, 10.0);
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  EXPECT_EQ(game.quit(), 0);
}

const std::string kSwitch = "SettingsDialog/Panel/RemindersRow/Switch";

TEST(Reminders, NoneWithoutTheSwitchAndTurningItOffCancelsThem) {
  const auto dir = e2e::makeTempDir("reminders");
  {
    SCOPED_TRACE("a new player leaves the game: nothing is scheduled unasked");
    e2e::DriverSession game({}, dir);
    toMapAndQuit(game);
    const json listed = e2e::scheduledReminders(dir);
    ASSERT_TRUE(listed.is_array()) << listed.dump();
    EXPECT_TRUE(listed.empty()) << listed.dump();
  }
  {
    SCOPED_TRACE("turned on, leaving schedules the ladder");
    e2e::DriverSession game({}, dir);
    e2e::press(game, "Canvas/Settings");
    EXPECT_EQ(buttonLabel(game.send({{"cmd", "state"}}), kSwitch),
              "یادآوری جایزه‌ی روزانه: خاموش");
    e2e::press(game, kSwitch);
    EXPECT_EQ(buttonLabel(game.send({{"cmd", "state"}}), kSwitch),
              "یادآوری جایزه‌ی روزانه: روشن");
    game.send({{"cmd", "back"}});
    game.send({{"cmd", "wait"}, {"seconds", 0.4}});
    toMapAndQuit(game);
    EXPECT_EQ(e2e::scheduledReminders(dir).size(), 8u);
  }
  {
    SCOPED_TRACE("turned off, the scheduled ones are cancelled at once");
    e2e::DriverSession game({}, dir);
    EXPECT_EQ(e2e::scheduledReminders(dir).size(), 8u) << "still waiting while the game is away";
    e2e::press(game, "Canvas/Settings");
    e2e::press(game, kSwitch);
    EXPECT_EQ(buttonLabel(game.send({{"cmd", "state"}}), kSwitch),
              "یادآوری جایزه‌ی روزانه: خاموش");
    EXPECT_TRUE(e2e::scheduledReminders(dir).empty()) << "cancelled, before the game is left";
    game.send({{"cmd", "back"}});
    game.send({{"cmd", "wait"}, {"seconds", 0.4}});
    toMapAndQuit(game);
    EXPECT_TRUE(e2e::scheduledReminders(dir).empty());
  }
  std::filesystem::remove_all(dir);
}

// The privacy note says what goes where; deleting this device's data asks,
// keeps everything on no, and on yes starts the game over as a new player.
TEST(Privacy, TheNoteAndDeletingThisDevicesDataAfterAYes) {
  const auto dir = e2e::makeTempDir("privacy");
  e2e::DriverSession game({}, dir);
  {
    e2e::Autoplay bot(game);
    for (int level = 1; level <= 2; ++level) {
      auto err = bot.playLevel(level);
      ASSERT_FALSE(err) << *err;
    }
  }
  // Back to the start page and into the settings.
  for (int i = 0; i < 6 && game.send({{"cmd", "state"}})["scene"].value("index", -1) != 0; ++i) {
    game.send({{"cmd", "back"}});
    game.send({{"cmd", "wait"}, {"seconds", 0.5}});
    const json s = game.send({{"cmd", "state"}});
    if (e2e::has(e2e::dialogs(s), "YesNo")) {
      e2e::press(game, "YesNoDialog/Panel/Yes", 1.0);
    }
  }
  json s = game.send({{"cmd", "state"}});
  ASSERT_EQ(s["scene"]["index"], 0) << s["dialogs"].dump();
  const int coins = s["coins"].get<int>();
  ASSERT_EQ(s["level"]["unlocked"], 3);
  e2e::press(game, "Canvas/Settings");
  e2e::press(game, "SettingsDialog/Panel/Privacy");
  ASSERT_TRUE(e2e::has(e2e::dialogs(game.send({{"cmd", "state"}})), "Privacy"));
  const std::string note = e2e::textAt(game, "PrivacyDialog/Panel/Message");
  EXPECT_NE(note.find("همین دستگاه"), std::string::npos) << note;
  EXPECT_NE(note.find("سرور"), std::string::npos) << note;
  e2e::keepScreenshot(game, "privacy");

  e2e::press(game, "PrivacyDialog/Panel/DeleteData");
  const std::string asked = e2e::textAt(game, "YesNoDialog/Panel/Message");
  EXPECT_NE(asked.find("برگشت ندارد"), std::string::npos) << asked;
  e2e::keepScreenshot(game, "delete_question");
  e2e::press(game, "YesNoDialog/Panel/No");
  s = game.send({{"cmd", "state"}});
  EXPECT_EQ(s["level"]["unlocked"], 3) << "no keeps everything";
  EXPECT_EQ(s["coins"], coins);

  auto deviceId = [&dir] {
    std::ifstream in(dir / "device_id");
    std::string id;
    std::getline(in, id);
    return id;
  };
  const std::string old_id = deviceId();
  e2e::press(game, "PrivacyDialog/Panel/DeleteData");
  e2e::press(game, "YesNoDialog/Panel/Yes", 1.0);
  s = game.waitForState(
      [](const json& st) {
        return st["scene"].value("index", -1) == 0 && e2e::dialogs(st).empty() &&
               st["level"].value("unlocked", 0) == 1;
      },
      10.0);
  EXPECT_EQ(s["scene"]["index"], 0) << "back at the start page";
  EXPECT_EQ(s["level"]["unlocked"], 1) << "a new player's progress";
  EXPECT_EQ(s["coins"], 300);
  EXPECT_NE(deviceId(), old_id) << "a new device id, if any, is not the old one";
  EXPECT_EQ(game.quit(), 0);
  // The folder, as the game reads it at the next start, holds a new player.
  const json shown = e2e::dataShow(dir);
  ASSERT_TRUE(shown.is_object());
  EXPECT_EQ(shown["record"]["coins"], 300);
  std::filesystem::remove_all(dir);
}

TEST(Privacy, TheLicencesNameTheFontAndTheLibraries) {
  e2e::DriverSession game;
  e2e::press(game, "Canvas/Settings");
  e2e::press(game, "SettingsDialog/Panel/Licences");
  const std::string text = e2e::textAt(game, "LicencesDialog/Panel/Message");
  for (const char* name : {"Vazirmatn", "Open Font License", "SDL2", "FriBidi", "SQLite"}) {
    EXPECT_NE(text.find(name), std::string::npos) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(QUILLO_ASSET_DIR) / "licenses.txt"));
  e2e::keepScreenshot(game, "licences");
  EXPECT_EQ(game.quit(), 0);
}

}  // namespace
