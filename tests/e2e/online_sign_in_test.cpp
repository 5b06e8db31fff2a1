#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "dev_server_process.hpp"
#include "driver_session.hpp"

TEST(OnlineSignIn, TheGameSignsInOnTheDevServerAndKeepsTheServerTime) {
  auto dir = e2e::makeTempDir("online");
  {
    e2e::DevServerProcess server(dir);
    ASSERT_TRUE(server.up()) << "the dev server did not start";
    e2e::DriverSession game({"--server", server.url(), "--no-render"});
    nlohmann::json online;
    // Real network round trips on loopback: frames without drawing run far
    // faster than real time, so the bound is real time, and generous for a
    // loaded machine.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      game.send({{"cmd", "wait"}, {"seconds", 0.1}});
      online = game.send({{"cmd", "state"}})["online"];
      if (online["logged_in"].get<bool>() && online["server_time"].get<std::int64_t>() > 0) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(online["logged_in"].get<bool>()) << online.dump();
    EXPECT_FALSE(online["player_id"].get<std::string>().empty());
    EXPECT_GT(online["server_time"].get<std::int64_t>(), 0) << "CurServerTime_ is stored";
    EXPECT_EQ(game.quit(), 0);
  }
  std::filesystem::remove_all(dir);
}

TEST(OnlineSignIn, NoServerMeansOfflinePlayNotAHang) {
  // A port where nothing listens: the sign-in fails and the game goes on.
  e2e::DriverSession game({"--server", "http://127.0.0.1:9", "--no-render"});
  game.send({{"cmd", "wait"}, {"seconds", 2.0}});
  auto state = game.send({{"cmd", "state"}});
  ASSERT_TRUE(state["ok"].get<bool>());
  EXPECT_FALSE(state["online"]["logged_in"].get<bool>());
  EXPECT_EQ(state["scene"]["index"], 0);
  EXPECT_EQ(game.quit(), 0);
}
