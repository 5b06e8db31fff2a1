// What a player meets around a full-screen ad: every outcome of the win
// dialog's video leads back to it, the back key under an ad belongs to the ad,
// and the word-stack mode offers a video before it starts one.
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dev_server_process.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"
#include "wordstack_bot.hpp"

namespace e2e {
namespace {

using nlohmann::json;

std::filesystem::path playerWithAds(const std::string& tag, double fill_rate) {
  auto dir = makeTempDir(tag);
  std::ofstream(dir / "online.json")
      << json{{"ads", {{"fill_rate", fill_rate}, {"load_delay_sec", 0.3}, {"video_sec", 3.0}}}}
             .dump();
  return dir;
}

class AdPlayer {
 public:
  AdPlayer(const std::string& server, const std::filesystem::path& dir,
           std::vector<std::string> extra = {"--no-render"})
      : game(withServer(server, std::move(extra)), dir) {}
  json state() { return game.send({{"cmd", "state"}}); }
  void wait(double s) { game.send({{"cmd", "wait"}, {"seconds", s}}); }
  void back() {
    game.send({{"cmd", "back"}});
    wait(0.5);
  }
  json until(const std::function<bool(const json&)>& ok, double max_real_sec = 20.0) {
    return game.waitForState(ok, max_real_sec);
  }
  bool hasButton(const std::string& path) { return button(path).has_value(); }
  std::optional<json> button(const std::string& path) {
    const json s = state();
    for (const auto& b : s["buttons"]) {
      if (b["path"] == path) {
        return b;
      }
    }
    return std::nullopt;
  }
  // Opens a level and spells every board word, up to the win dialog's counts.
  void winLevel(int level) {
    game.send({{"cmd", "open_level"}, {"level", level}});
    wait(2.5);
    for (const auto& w : readLevelFile(level).answers) {
      game.send({{"cmd", "spell"}, {"word", w}});
      wait(0.4);
    }
    until([](const json& s) {
      for (const auto& b : s["buttons"]) {
        if (b["path"] == "WinDialog/Panel/Play") {
          return true;
        }
      }
      return false;
    });
    wait(1.0);
  }
  DriverSession game;

 private:
  static std::vector<std::string> withServer(const std::string& server,
                                             std::vector<std::string> extra) {
    extra.insert(extra.begin(), {"--server", server});
    return extra;
  }
};

bool videoReady(const json& s) {
  return s.contains("ads") && s["ads"]["loaded"]["rewarded"].get<bool>();
}
bool adShowing(const json& s) {
  return s.contains("ads") && s["ads"]["showing"].get<bool>();
}

constexpr float kCanvasCentreX = 540.f;

// Letters the letter hints have shown across the level's word list.
int revealed(const json& ws) {
  int n = 0;
  for (const auto& w : ws["words"]) {
    n += w["revealed"].get<int>();
  }
  return n;
}

TEST(AdOutcomes, EveryOutcomeOfTheWinVideoLeadsBackToTheWinDialog) {
  auto server_dir = makeTempDir("win-video-server");
  DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  auto dir = playerWithAds("win-video", 1.0);
  AdPlayer p(server.url(), dir);
  struct Case {
    const char* what;
    const char* action;  // the ad's end
    const char* notice;  // the dialog over the win dialog afterwards, if any
    const char* notice_ok;
    int prize;
  } cases[] = {
      {"the video fails", "fail", "adsProcessError", "AdsProcessError/Panel/Ok", 0},
      {"the video is closed early", "close", nullptr, nullptr, 0},
      {"the video is watched", "finish", "Ok", "OkDialog/Panel/Ok", 15},
  };
  int level = 34;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.winLevel(level++);
    ASSERT_TRUE(videoReady(p.until(videoReady)));
    const auto video = p.button("WinDialog/Panel/Video");
    ASSERT_TRUE(video) << "the win dialog offers its video: " << p.state()["buttons"].dump()
                       << p.state()["dialogs"].dump();
    const int coins = p.state()["coins"].get<int>();
    ASSERT_TRUE(press(p.game, "WinDialog/Panel/Video"));
    ASSERT_TRUE(adShowing(p.until(adShowing)));
    p.game.send({{"cmd", "ad"}, {"action", c.action}});
    p.wait(0.6);
    json s = p.state();
    if (c.notice) {
      EXPECT_EQ(dialogs(s), (std::vector<std::string>{"Win", c.notice}));
      ASSERT_TRUE(press(p.game, c.notice_ok, 0.8));
      s = p.state();
    }
    EXPECT_EQ(dialogs(s), std::vector<std::string>{"Win"}) << "the win dialog is back";
    EXPECT_EQ(s["coins"].get<int>(), coins + c.prize);
    EXPECT_FALSE(p.hasButton("WinDialog/Panel/Video"));
    const auto play = p.button("WinDialog/Panel/Play");
    ASSERT_TRUE(play) << "Continue is the way on";
    const json& r = (*play)["rect"];
    EXPECT_NEAR(r[0].get<float>() + r[2].get<float>() / 2.f, kCanvasCentreX, 2.f)
        << "alone, in the middle";
    ASSERT_TRUE(press(p.game, "WinDialog/Panel/Play", 1.0));
    s = p.until([](const json& st) { return st["scene"]["name"] == "LevelMap"; });
    EXPECT_EQ(s["scene"]["name"], "LevelMap");
    p.wait(3.0);
    // Whatever the map showed on arrival goes; the next level starts from the map.
    if (adShowing(p.state())) {
      p.game.send({{"cmd", "ad"}, {"action", "close"}});
      p.wait(3.0);
    }
    while (!dialogs(p.state()).empty()) {
      p.back();
    }
  }
  EXPECT_EQ(p.game.quit(), 0);
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(server_dir);
}

// Spends a new player's coins on puzzle hints, so the next hint needs a video.
void spendEveryCoin(AdPlayer& p) {
  p.game.send({{"cmd", "open_level"}, {"level", 34}});
  p.wait(2.5);
  while (p.state()["coins"].get<int>() >= 50) {
    ASSERT_TRUE(press(p.game, "Canvas/Hint", 0.3));
  }
}

TEST(AdOutcomes, TheBackKeyUnderAnAdBelongsToTheAd) {
  auto server_dir = makeTempDir("ad-back-server");
  DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  auto dir = playerWithAds("ad-back", 1.0);
  {
    AdPlayer p(server.url(), dir);
    ASSERT_TRUE(videoReady(p.until(videoReady)));
    // The puzzle: the back key neither opens the pause dialog nor closes the shop.
    p.game.send({{"cmd", "open_level"}, {"level", 34}});
    p.wait(2.5);
    ASSERT_TRUE(press(p.game, "Canvas/TopBar/Coins"));
    const int coins = p.state()["coins"].get<int>();
    ASSERT_TRUE(press(p.game, "ShopDialog/Panel/Video"));
    ASSERT_TRUE(adShowing(p.until(adShowing)));
    p.back();
    json s = p.state();
    EXPECT_EQ(dialogs(s), std::vector<std::string>{"Shop"}) << "nothing beneath heard it";
    EXPECT_TRUE(s["ads"]["showing"].get<bool>());
    EXPECT_TRUE(s["ads"]["asking"].get<bool>()) << "closing early is asked about first";
    const double left = s["ads"]["countdown"].get<double>();
    p.wait(1.0);
    EXPECT_DOUBLE_EQ(p.state()["ads"]["countdown"].get<double>(), left)
        << "the video waits while the question is up";
    p.back();
    s = p.state();
    EXPECT_FALSE(s["ads"]["asking"].get<bool>()) << "a second press goes back to the video";
    EXPECT_TRUE(s["ads"]["showing"].get<bool>());
    p.back();
    ASSERT_TRUE(press(p.game, "TestAd/Question/Leave", 0.6));
    s = p.state();
    EXPECT_FALSE(s["ads"]["showing"].get<bool>());
    EXPECT_EQ(s["coins"].get<int>(), coins) << "closed early: no reward";
    EXPECT_EQ(dialogs(s), std::vector<std::string>{"Shop"});
    p.back();
    EXPECT_TRUE(dialogs(p.state()).empty());

    // The coin wheel stays open under its video, and the watched video pays.
    ASSERT_TRUE(videoReady(p.until(videoReady)));
    p.game.send({{"cmd", "show_dialog"}, {"type", "SpinWheel"}});
    p.wait(1.0);
    ASSERT_TRUE(press(p.game, "SpinWheelDialog/Panel/Content/Video"));
    ASSERT_TRUE(adShowing(p.until(adShowing)));
    p.back();
    EXPECT_EQ(dialogs(p.state()), std::vector<std::string>{"SpinWheel"});
    p.back();  // back to the video
    p.game.send({{"cmd", "ad"}, {"action", "finish"}});
    s = p.until([&](const json& st) { return st["coins"].get<int>() > coins; }, 30.0);
    EXPECT_GT(s["coins"].get<int>(), coins) << "the wheel turned and paid";

    // A player out of coins, for the word-stack mode below.
    while (!dialogs(p.state()).empty()) {
      p.back();
    }
    spendEveryCoin(p);
    EXPECT_EQ(p.game.quit(), 0);
  }
  {
    // The word-stack mode: the back key under the hint's video does not
    // leave the level, and the hint lands in the level that asked.
    AdPlayer p(server.url(), dir);
    WordStackBot bot(p.game);
    ASSERT_FALSE(bot.enter());
    ASSERT_TRUE(videoReady(p.until(videoReady)));
    const json before = bot.ws();
    ASSERT_EQ(before["screen"], "game");
    ASSERT_LT(before["coins"].get<int>(), 50);
    ASSERT_TRUE(press(p.game, "Canvas/Game/Hints/LetterHint", 0.6));
    json s = p.state();
    EXPECT_FALSE(s["ads"]["showing"].get<bool>()) << "a video is offered, never started unasked";
    ASSERT_EQ(dialogs(s), std::vector<std::string>{"YesNo"});
    ASSERT_TRUE(press(p.game, "YesNoDialog/Panel/Yes", 0.3));
    ASSERT_TRUE(adShowing(p.until(adShowing)));
    p.back();
    p.back();
    s = p.state();
    EXPECT_EQ(s["wordstack"]["screen"], "game") << "still in the level";
    EXPECT_EQ(s["wordstack"]["level"], before["level"]);
    p.game.send({{"cmd", "ad"}, {"action", "finish"}});
    p.wait(0.6);
    s = p.state();
    EXPECT_EQ(s["wordstack"]["screen"], "game");
    EXPECT_EQ(s["wordstack"]["coins"], before["coins"]) << "a watched video never charges";
    EXPECT_EQ(revealed(s["wordstack"]), revealed(before) + 1) << "one letter shown, for free";
    EXPECT_EQ(p.game.quit(), 0);
  }
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(server_dir);
}

// The moments (level changes, counted from 1) at which an interstitial showed.
TEST(AdOutcomes, InterstitialsShowAtTheSecondAndFourthLevelChangeBeforeAnyPopup) {
  auto server_dir = makeTempDir("interstitial-server");
  DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  const std::vector<int> expected{2, 4};
  {
    SCOPED_TRACE("the puzzle, back on the map after each level");
    auto dir = playerWithAds("interstitial-puzzle", 1.0);
    AdPlayer p(server.url(), dir);
    p.wait(1.0);
    std::vector<int> shown;
    for (int level = 1; level <= 5; ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      p.winLevel(level);
      ASSERT_TRUE(press(p.game, "WinDialog/Panel/Play", 0.2));
      json s = p.until([](const json& st) { return st["scene"]["name"] == "LevelMap"; });
      p.wait(0.3);
      s = p.state();
      if (adShowing(s)) {
        shown.push_back(level);
        EXPECT_EQ(s["ads"]["type"], "interstitial");
        EXPECT_TRUE(dialogs(s).empty()) << "the ad comes before any popup";
        p.wait(2.0);
        EXPECT_TRUE(dialogs(p.state()).empty()) << "and the map waits for it";
        p.game.send({{"cmd", "ad"}, {"action", "close"}});
      }
      s = p.until([](const json& st) { return !dialogs(st).empty(); });
      EXPECT_TRUE(has(dialogs(s), "levelInfo")) << "the next level's popup, after the walk";
      while (!dialogs(p.state()).empty()) {
        p.back();
      }
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(p.game.quit(), 0);
    std::filesystem::remove_all(dir);
  }
  {
    SCOPED_TRACE("the word-stack mode, at each next level");
    auto dir = playerWithAds("interstitial-wordstack", 1.0);
    AdPlayer p(server.url(), dir);
    WordStackBot bot(p.game);
    ASSERT_FALSE(bot.enter());
    std::vector<int> shown;
    for (int moment = 1; moment <= 5; ++moment) {
      SCOPED_TRACE("moment " + std::to_string(moment));
      auto err = bot.playLevel(false);
      ASSERT_FALSE(err) << *err;
      p.wait(1.0);  // what the panel says, while the next ad loads
      ASSERT_TRUE(press(p.game, "Canvas/Game/LevelComplete/Panel/Next", 0.3));
      if (adShowing(p.state())) {
        shown.push_back(moment);
        p.game.send({{"cmd", "ad"}, {"action", "finish"}});
        p.wait(0.5);
      }
      const json s = p.until([](const json& st) {
        return st["wordstack"]["screen"] == "game" && st["wordstack"]["board"].is_object();
      });
      ASSERT_EQ(s["wordstack"]["level"], moment + 1);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(p.game.quit(), 0);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::remove_all(server_dir);
}

}  // namespace
}  // namespace e2e
