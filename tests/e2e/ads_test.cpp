/*
 * Plays the game through its driver against a dev server, once with a test ad network that fills
 * every request and once with one that fills none. The ad settings are written into the player's
 * data folder before the game starts on it. From then on each test sends commands and reads state
 * snapshots: coins, hints, open dialogs and the ad state. Game time passes only through wait
 * commands, while the server answers in real time, so until() has to advance both.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dev_server_process.hpp"
#include "driver_session.hpp"

namespace {

using nlohmann::json;

// The test network's behaviour for this player, in the data folder's settings.
std::filesystem::path playerWithAds(const std::string& tag, double fill_rate) {
  auto dir = e2e::makeTempDir(tag);
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the game is started on the folder.
  std::ofstream(dir / "online.json")
      << json{{"ads", {{"fill_rate", fill_rate}, {"load_delay_sec", 0.5}, {"video_sec", 3.0}}}}
             .dump();
  return dir;
}

class AdsPlayer {
 public:
  AdsPlayer(const std::string& server, const std::filesystem::path& dir)
      : game_({"--server", server, "--no-render"}, dir) {}
  json send(const json& c) { return game_.send(c); }
  json state() { return send({{"cmd", "state"}}); }
  void wait(double s) { send({{"cmd", "wait"}, {"seconds", s}}); }
  // Looks for the exact path among the buttons in the current state; a button not listed there
  // counts as not offered.
  bool has(const std::string& path) {
    const json s = state();
    for (const auto& b : s["buttons"]) {
      if (b["path"] == path) {
        return true;
      }
    }
    return false;
  }
  // The wait gives the game 0.3 seconds to react, so a caller can read the result right after a
  // press.
  void press(const std::string& path) {
    json a = send({{"cmd", "press"}, {"node", path}});
    ASSERT_TRUE(a.value("ok", false)) << path << ": " << a.dump();
    wait(0.3);
  }
  // Runs frames until the state holds, bounded in real time (the network's).
  json until(const std::function<bool(const json&)>& pred, double max_real_sec = 20.0) {
    // Each round sleeps 10 ms of real time and runs 0.05 seconds of game time. When the time is up
    // the last state is returned even if the condition never held, so callers check the result
    // again.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int(max_real_sec * 1000));
    json s = state();
    while (!pred(s) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      wait(0.05);
      s = state();
    }
    return s;
  }
  std::vector<std::string> dialogs() { return state()["dialogs"].get<std::vector<std::string>>(); }
  int quit() { return game_.quit(); }

 private:
  e2e::DriverSession game_;
};

// The ads part is looked for first because reading a missing key of a const json is not allowed.
bool videoReady(const json& s) {
  return s.contains("ads") && s["ads"]["loaded"]["rewarded"].get<bool>();
}

// Level 34: three board words, ten cells in all (its asset says which).
constexpr int kLevel = 34;

// Follows one player from the last paid hint through three free ones to the wheel. Every stage
// needs the one before: the video is offered only once the coins are gone, and the wheel opens
// only once the allowance is used.
TEST(Ads, APlayerOutOfCoinsWatchesForHintsThenForTheWheelUntilTheAllowanceIsUsed) {
  auto server_dir = e2e::makeTempDir("ads-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  auto dir = playerWithAds("ads-player", 1.0);
  AdsPlayer p(server.url(), dir);
  ASSERT_TRUE(videoReady(p.until(videoReady))) << "the test network filled a video";
  p.send({{"cmd", "open_level"}, {"level", kLevel}});
  p.wait(3.0);
  // Spend every coin on hints.
  while (p.state()["coins"].get<int>() >= 50) {
    p.press("Canvas/Hint");
  }
  // The paid hints are the base for the count below: after the second video the total must be this
  // number plus 2.
  const int hints_paid = p.state()["hints"]["used"].get<int>();
  EXPECT_EQ(p.state()["coins"], 0);

  for (int video = 1; video <= 3; ++video) {
    SCOPED_TRACE("video hint " + std::to_string(video));
    EXPECT_FALSE(p.has("Canvas/VideoHint"));
    p.press("Canvas/Hint");  // not enough coins: the video hint is offered
    ASSERT_TRUE(p.has("Canvas/VideoHint"));
    // The video before this one was used up, so the next has to be loaded before the button is
    // pressed.
    p.until(videoReady);
    p.press("Canvas/VideoHint");
    json s = p.until([](const json& st) { return st["ads"]["showing"].get<bool>(); });
    ASSERT_TRUE(s["ads"]["showing"].get<bool>()) << s["ads"].dump();
    EXPECT_GT(s["ads"]["countdown"].get<double>(), 0.0);
    // Ends the video by command instead of running its three seconds.
    p.send({{"cmd", "ad"}, {"action", "finish"}});
    p.wait(0.5);
    s = p.state();
    EXPECT_EQ(s["hints"]["used"], hints_paid + video) << "a free hint for the video";
    EXPECT_EQ(s["coins"], 0) << "a watched video never charges";
    // The allowance starts at 3 and reads 2, 1 and 0 after the three videos.
    EXPECT_EQ(s["ads"]["allowance"], 3 - video);
  }
  // Allowance used: no video offer any more; a hint it cannot pay opens the wheel.
  p.press("Canvas/Hint");
  EXPECT_FALSE(p.has("Canvas/VideoHint"));
  ASSERT_EQ(p.dialogs(), std::vector<std::string>{"SpinWheel"});
  p.until(videoReady);
  p.press("SpinWheelDialog/Panel/Content/Video");
  ASSERT_TRUE(
      p.until([](const json& st) { return st["ads"]["showing"].get<bool>(); })["ads"]["showing"]
          .get<bool>());
  p.send({{"cmd", "ad"}, {"action", "finish"}});
  // Coins appear only after the wheel has turned, so this wait gets a longer limit.
  json s = p.until([](const json& st) { return st["coins"].get<int>() > 0; }, 30.0);
  EXPECT_GT(s["coins"].get<int>(), 0) << "the video wheel turned and paid";
  // The wheel's video was shown with the allowance at 0 and leaves it there.
  EXPECT_EQ(s["ads"]["allowance"], 0);
  EXPECT_EQ(p.quit(), 0);
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(server_dir);
}

TEST(Ads, WithNoFillEveryPathSaysSoOnceAndReturnsToPlay) {
  auto server_dir = e2e::makeTempDir("ads-nofill-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  // With a fill rate of 0 each wait for a video must end in the message.
  auto dir = playerWithAds("ads-nofill", 0.0);
  AdsPlayer p(server.url(), dir);
  p.until([](const json& st) { return st["online"]["logged_in"].get<bool>(); });
  p.send({{"cmd", "open_level"}, {"level", kLevel}});
  p.wait(3.0);
  struct Path {
    const char* what;
    std::vector<std::string> presses;
  } paths[] = {
      {"the shop's coin video", {"Canvas/TopBar/Coins", "ShopDialog/Panel/Video"}},
      {"the video hint", {}},
  };
  // Spend the coins so a hint offers the video.
  while (p.state()["coins"].get<int>() >= 50) {
    p.press("Canvas/Hint");
  }
  // The coins are spent by now, so the first press brings up the video hint and the second asks
  // for the video.
  paths[1].presses = {"Canvas/Hint", "Canvas/VideoHint"};
  for (const Path& path : paths) {
    SCOPED_TRACE(path.what);
    for (const auto& n : path.presses) {
      p.press(n);
    }
    json s = p.until([](const json& st) { return !st["ads"]["waiting"].get<bool>(); });
    // The list runs from the bottom dialog to the top one, so the message must be last, and it
    // must occur once in the whole list.
    const auto open = s["dialogs"].get<std::vector<std::string>>();
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(open.back(), "adsProcessError") << "told once that no video came";
    EXPECT_EQ(std::count(open.begin(), open.end(), "adsProcessError"), 1);
    // Leave every dialog with the back key: play goes on.
    for (int i = 0; i < 4 && !p.dialogs().empty(); ++i) {
      p.send({{"cmd", "back"}});
      p.wait(0.6);
    }
    s = p.state();
    EXPECT_TRUE(s["dialogs"].empty());
    EXPECT_EQ(s["scene"]["name"], "Main");
    EXPECT_FALSE(s["ads"]["waiting"].get<bool>());
    // Two more seconds give a late or repeated message time to show itself.
    p.wait(2.0);
    EXPECT_TRUE(p.dialogs().empty()) << "no message comes back by itself";
  }
  // The video wheel: its own message and its way on.
  p.send({{"cmd", "show_dialog"}, {"type", "SpinWheel"}});
  p.wait(1.0);
  p.press("SpinWheelDialog/Panel/Content/Video");
  json s = p.until([](const json& st) { return !st["ads"]["waiting"].get<bool>(); });
  EXPECT_EQ(s["dialogs"].back(), "adsProcessError");
  p.send({{"cmd", "back"}});
  p.wait(0.6);
  // Closing the message returns to the wheel, which must now have a button to leave without a
  // video.
  ASSERT_TRUE(p.has("SpinWheelDialog/Panel/Content/Continue"))
      << "the wheel offers the way on: " << p.state()["dialogs"].dump()
      << p.state()["buttons"].dump();
  p.press("SpinWheelDialog/Panel/Content/Continue");
  p.wait(0.6);
  EXPECT_TRUE(p.dialogs().empty());
  EXPECT_EQ(p.quit(), 0);
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(server_dir);
}

}  // namespace
