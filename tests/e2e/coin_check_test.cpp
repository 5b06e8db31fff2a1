#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "driver_session.hpp"
#include "game_state.hpp"
#include "platform/settings.hpp"

namespace {

using nlohmann::json;

// A balance that disagrees with its record is cleared when a level opens; the
// player is told, and the counter at the top shows the cleared balance at once.
TEST(CoinCheck, AClearedBalanceShowsOnTheCounterAtOnce) {
  const auto dir = e2e::makeTempDir("coin-check");
  {
    e2e::DriverSession game({}, dir);
    game.send({{"cmd", "open_level"}, {"level", 1}});
    game.send({{"cmd", "wait"}, {"seconds", 1.0}});
    const json s = game.send({{"cmd", "state"}});
    ASSERT_GT(s["coins"].get<int>(), 0) << "a new player starts with coins";
    ASSERT_EQ(game.quit(), 0);
  }
  {
    // The record is moved behind the game's back, as a memory editor would.
    auto settings = platform::Settings::openFolder(dir);
    ASSERT_TRUE(settings);
    settings->obscured().setInt("CurrencyHandler", 999);
    ASSERT_TRUE(settings->commitPending());
  }
  e2e::DriverSession game({}, dir);
  game.send({{"cmd", "open_level"}, {"level", 1}});
  const json s =
      game.waitForState([](const json& st) { return e2e::has(e2e::dialogs(st), "Ok"); }, 10.0);
  ASSERT_TRUE(e2e::has(e2e::dialogs(s), "Ok")) << s.dump().substr(0, 800);
  EXPECT_NE(e2e::textAt(game, "OkDialog/Panel/Message").find("شمرده"), std::string::npos);
  EXPECT_EQ(s["coins"], 0);
  EXPECT_EQ(e2e::textAt(game, "Canvas/TopBar/Coins/Amount"), "0")
      << "the counter shows what the game holds";
  EXPECT_EQ(game.quit(), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
