#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "autoplay.hpp"
#include "dev_server_process.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"

namespace {

using e2e::dialogs;
using e2e::has;
using nlohmann::json;

class Journey {
 public:
  Journey(const std::string& server, const std::filesystem::path& dir)
      : game_({"--server", server, "--no-render"}, dir) {}
  json send(const json& c) { return game_.send(c); }
  json state() { return send({{"cmd", "state"}}); }
  void wait(double s) { send({{"cmd", "wait"}, {"seconds", s}}); }
  void press(const std::string& path) {
    json a = send({{"cmd", "press"}, {"node", path}});
    ASSERT_TRUE(a.value("ok", false)) << path << ": " << a.dump();
    wait(0.3);
  }
  // Waits (game time) until the state holds, up to a bound.
  bool waitUntil(const std::function<bool(const json&)>& pred, double max_sec) {
    for (double t = 0; t < max_sec; t += 0.25) {
      if (pred(state())) {
        return true;
      }
      wait(0.25);
    }
    return pred(state());
  }
  // The intro's sign-in brings the server's time, in real time.
  bool waitForServerTime() {
    return waitReal(
        [](const json& st) { return st["online"].value("server_time", std::int64_t{0}) > 0; },
        20.0);
  }
  // Waits for something the network brings, up to a real-time limit: the game
  // runs on between looks, however fast its frames go.
  bool waitReal(const std::function<bool(const json&)>& pred, double max_real_sec) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(max_real_sec * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      if (pred(state())) {
        return true;
      }
      wait(0.1);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pred(state());
  }
  int quit() { return game_.quit(); }

 private:
  e2e::DriverSession game_;
};

// Runs a data tool command on the profile.
int dataTool(const std::string& args) {
  return std::system((std::string(QUILLO_BINARY) + " data " + args + " >/dev/null 2>&1").c_str());
}

TEST(LevelMapJourney, IntroMapDailyWheelLevelOneWinWalkAndTheFirstStory) {
  auto dir = e2e::makeTempDir("map-journey");
  auto server_dir = e2e::makeTempDir("map-journey-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up()) << "the dev server did not start";

  // First visit from a fresh folder: the map starts the daily period, pays nothing.
  {
    Journey j(server.url(), dir);
    j.wait(2.5);  // the intro's sign-in fetches the server time
    ASSERT_TRUE(j.waitForServerTime());
    j.press("Canvas/Play");
    j.wait(1.0);
    json s = j.state();
    ASSERT_EQ(s["scene"]["name"], "LevelMap");
    ASSERT_TRUE(j.waitReal(
        [](const json& st) { return st["map"].value("daily_period_start", std::int64_t{0}) > 0; },
        20.0))
        << "the server time reaches the map";
    s = j.state();
    EXPECT_FALSE(has(dialogs(s), "DailyReward")) << "the first period starts now";
    EXPECT_EQ(s["map"]["marker"], 1);
    EXPECT_EQ(j.quit(), 0);
  }
  // A day and a bit later on the server's clock: move the period's start back.
  const auto exported = dir / "profile.json";
  ASSERT_EQ(dataTool("export '" + exported.string() + "' --data-dir '" + dir.string() + "'"), 0);
  json profile;
  {
    std::ifstream in(exported);
    in >> profile;
  }
  const auto started = profile["record"]["lastClaimDailyRewardServerTime"].get<std::int64_t>();
  ASSERT_GT(started, 0) << "the map stored the server time as the period's start";
  profile["record"]["lastClaimDailyRewardServerTime"] = started - 90000;
  {
    std::ofstream out(exported);
    out << profile.dump();
  }
  ASSERT_EQ(dataTool("import '" + exported.string() + "' --data-dir '" + dir.string() + "'"), 0);

  Journey j(server.url(), dir);
  j.wait(2.5);
  // The player asks for reminders, so leaving the game schedules them.
  j.press("Canvas/Settings");
  j.press("SettingsDialog/Panel/RemindersRow/Switch");
  j.send({{"cmd", "back"}});
  j.wait(0.4);
  j.press("Canvas/Play");
  j.wait(1.0);
  json s = j.state();
  ASSERT_EQ(s["scene"]["name"], "LevelMap");
  ASSERT_TRUE(j.waitReal([](const json& st) { return has(dialogs(st), "DailyReward"); }, 20.0))
      << j.state()["dialogs"].dump();
  s = j.state();
  const int coins = s["coins"].get<int>();
  j.press("DailyRewardDialog/Panel/Content/Spin");
  j.wait(1.0);
  s = j.state();
  EXPECT_TRUE(s["spin_wheel"]["spinning"].get<bool>()) << "the wheel turns";
  ASSERT_TRUE(
      j.waitUntil([](const json& st) { return st["spin_wheel"]["spins_paid"] == 1; }, 15.0));
  s = j.state();
  const int prize = s["spin_wheel"]["prize"].get<int>();
  EXPECT_GE(prize, 15);
  EXPECT_EQ(s["coins"].get<int>(), coins + prize);
  EXPECT_FALSE(s["map"]["daily_reward_pending"].get<bool>()) << "claimed";
  j.press("DailyRewardDialog/Panel/Content/Continue");
  j.wait(0.5);
  EXPECT_EQ(dialogs(j.state()), std::vector<std::string>{});

  // The story of the first land is still closed before level 1 is won.
  s = j.state();
  EXPECT_FALSE(s["map"]["stories"][0]["open"].get<bool>());
  EXPECT_EQ(s["map"]["stories"][0]["level"], 2);

  // Level 1 through the map's play command, as its button would.
  EXPECT_FALSE(j.send({{"cmd", "play"}, {"level", 2}}).value("ok", true)) << "level 2 is locked";
  json play = j.send({{"cmd", "play"}, {"level", 1}});
  ASSERT_TRUE(play.value("ok", false)) << play.dump();
  ASSERT_EQ(j.state()["scene"]["name"], "Main");
  const e2e::LevelWords words = e2e::loadLevelWords(1);
  for (const std::string& w : words.answers) {
    j.send({{"cmd", "spell"}, {"word", w}});
  }
  ASSERT_TRUE(j.waitUntil(
      [](const json& st) {
        for (const auto& b : st["buttons"]) {
          if (b.value("path", "").find("WinDialog/Panel/Play") != std::string::npos) {
            return true;
          }
        }
        return false;
      },
      30.0));
  j.press("WinDialog/Panel/Play");
  ASSERT_TRUE(j.waitUntil([](const json& st) { return st["scene"]["index"] == 1; }, 5.0));
  s = j.state();
  EXPECT_EQ(s["map"]["marker"], 1) << "the marker waits on the won level";
  ASSERT_TRUE(j.waitUntil(
      [](const json& st) { return st["map"]["marker"] == 2 && !st["map"]["walking"].get<bool>(); },
      4.0));
  s = j.state();
  EXPECT_TRUE(has(dialogs(s), "levelInfo")) << "the new level's dialog opens on arrival";
  EXPECT_TRUE(s["map"]["stories"][0]["open"].get<bool>()) << "level 1 won opens the first story";
  EXPECT_FALSE(s["map"]["stories"][1]["open"].get<bool>());
  EXPECT_EQ(s["level"]["unlocked"], 2);
  EXPECT_EQ(j.quit(), 0);

  // Leaving the game left the ladder of reminders with the desktop service.
  const json reminders = e2e::scheduledReminders(dir);
  ASSERT_TRUE(reminders.is_array()) << reminders.dump();
  ASSERT_EQ(reminders.size(), 8u);
  const double days[] = {1, 2, 4, 7, 14, 30, 90, 180};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(reminders[i]["in_days"].get<double>(), days[i], 0.01) << i;
    EXPECT_EQ(reminders[i]["body"],
              "جایزه‌ی روزانه‌تان آماده است؛ سر بزنید و "
              "بگیریدش!");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::remove_all(server_dir, ec);
}

}  // namespace

namespace {

// The sign-in sits below the map, so it reaches the map's daily-reward check
// through the one callback the game sets at start-up: a trusted server time
// that arrives while the map is up runs the check there and then.
TEST(LevelMapJourney, AServerTimeThatArrivesOnTheMapStartsTheDailyPeriod) {
  auto dir = e2e::makeTempDir("map-late-time");
  auto server_dir = e2e::makeTempDir("map-late-time-server");
  // Every answer late: the player is on the map long before the sign-in is through.
  e2e::DevServerProcess server(server_dir, {"--answer-delay-ms", "700"});
  ASSERT_TRUE(server.up()) << "the dev server did not start";
  Journey j(server.url(), dir);
  j.wait(0.5);
  j.press("Canvas/Play");
  j.wait(1.0);
  json s = j.state();
  ASSERT_EQ(s["scene"]["name"], "LevelMap");
  ASSERT_EQ(s["online"]["server_time"], 0) << "the sign-in is still on its way";
  EXPECT_EQ(s["map"]["daily_period_start"], 0) << "no trusted time yet, so no period";

  // Real network time, bounded in real time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline &&
         s["online"]["server_time"].get<std::int64_t>() == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    j.wait(0.05);
    s = j.state();
  }
  const auto server_time = s["online"]["server_time"].get<std::int64_t>();
  ASSERT_GT(server_time, 0) << "no server time within 30 s";
  j.wait(0.1);
  s = j.state();
  ASSERT_EQ(s["scene"]["name"], "LevelMap");
  const auto start = s["map"]["daily_period_start"].get<std::int64_t>();
  EXPECT_GT(start, 0) << "the late time ran the map's check";
  EXPECT_LE(start, s["online"]["server_time"].get<std::int64_t>());
  EXPECT_EQ(j.quit(), 0);
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(server_dir);
}

}  // namespace
