#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "driver_session.hpp"

namespace {

// A quillo-devserver child on a free loopback port, stopped with the test.
class DevServer {
 public:
  explicit DevServer(const std::filesystem::path& dir) {
    port_file_ = dir / "port";
    std::string db = (dir / "dev.db").string();
    std::string port_file = port_file_.string();
    std::string title = std::string(QUILLO_SOURCE_DIR) + "/server/title_data.json";
    pid_ = fork();
    if (pid_ == 0) {
      freopen("/dev/null", "w", stderr);
      execl(QUILLO_DEVSERVER, QUILLO_DEVSERVER, "--port", "0", "--port-file", port_file.c_str(),
            "--db", db.c_str(), "--title-data", title.c_str(), "--password-iterations", "1000",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && port_.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      std::ifstream in(port_file_);
      std::getline(in, port_);
    }
  }
  ~DevServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string url() const { return "http://127.0.0.1:" + port_; }
  bool up() const { return !port_.empty(); }

 private:
  pid_t pid_ = -1;
  std::filesystem::path port_file_;
  std::string port_;
};

}  // namespace

TEST(OnlineSignIn, TheGameSignsInOnTheDevServerAndKeepsTheServerTime) {
  auto dir = e2e::makeTempDir("online");
  {
    DevServer server(dir);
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
