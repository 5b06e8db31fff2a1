// Two server programs on one PostgreSQL database, used as players use them.
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/store_under_test.hpp"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A quillo-devserver process on a free loopback port.
class ServerProcess {
 public:
  // Returns with port_ set once the child has written a positive number to its port file, or with
  // port_ still 0 if the child exits or 30 seconds pass. Nothing is thrown in either case, so a
  // test has to check up() before it uses port().
  ServerProcess(const std::filesystem::path& dir, const std::string& name, const std::string& db) {
    const auto port_file = dir / (name + ".port");
    const auto log = dir / (name + ".log");
    std::vector<std::string> args = {QUILLO_DEVSERVER,
                                     "--port",
                                     "0",
                                     "--port-file",
                                     port_file.string(),
                                     "--db",
                                     db,
                                     "--threads",
                                     "48",
                                     "--password-iterations",
                                     "1000"};
    // execv wants a null-terminated array of writable pointers. These point into the strings of
    // args, so args must not be changed or destroyed between here and the exec.
    std::vector<char*> argv;
    for (auto& a : args) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // Opened before the fork: only async-signal-safe calls in the child.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Taken before the fork so that the child has a value to compare with getppid().
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Goes with the test, however the test ends.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      // The death signal covers only a parent that dies after prctl. If the test process ended
      // between the fork and that call, the child already has another parent and must leave by
      // itself.
      if (::getppid() != parent) {
        ::_exit(125);
      }
      // The log descriptor is close-on-exec, but the copies made by dup2 are not, so stdout and
      // stderr still reach the log after execv. If the log could not be opened, the child keeps
      // the output of the test.
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    if (out >= 0) {
      ::close(out);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
      // The file is opened afresh in each round. While it is missing or empty the read fails, port
      // is not positive, and the loop goes on polling.
      std::ifstream in(port_file);
      int port = 0;
      if (in >> port && port > 0) {
        port_ = port;
        return;
      }
      int status = 0;
      // With WNOHANG the pid comes back only if the child has ended, and this call also reaps it.
      // Setting pid_ to -1 then keeps the destructor from signalling a number that the system may
      // have given to another process.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Asks the server to stop and blocks until it has gone. After an early exit or killHard() pid_
  // is -1 and there is nothing left to do.
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  // A copy would signal and wait for the same child a second time.
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool up() const { return port_ > 0; }
  int port() const { return port_; }
  // SIGKILL cannot be caught, so the server gets no chance to finish or flush anything. The wait
  // means the process is really gone on return. Call it only on an instance whose up() was true,
  // because pid_ must name a live child.
  void killHard() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

struct Reply {
  int http = 0;  // 0: no answer
  json body;
};

// A failed exchange gives http 0 instead of an exception. A body that is not JSON becomes a
// discarded value, because parse is told not to throw, so check http before reading fields.
Reply post(httplib::Client& client, const std::string& call, const json& body,
           const std::string& ticket = "") {
  httplib::Headers headers;
  if (!ticket.empty()) {
    headers.emplace("X-Authorization", ticket);
  }
  auto r = client.Post("/Client/" + call, headers, body.dump(), "application/json");
  if (!r) {
    return {};
  }
  return {r->status, json::parse(r->body, nullptr, false)};
}

class TwoInstancesTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    QUILLO_SKIP_WITHOUT_STORE(GetParam());
    // The random number keeps test runs from sharing port files and logs. A port file left by an
    // earlier run would be read as the port of a new server.
    dir_ = std::filesystem::temp_directory_path() /
           ("quillo-two-instances-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    // Made once per test, so that both servers are given the same database.
    db_ = testsupport::freshStore(GetParam(), dir_);
  }
  void TearDown() override {
    // The error code overload keeps a failed removal from throwing. The servers are locals of the
    // test body, so they have stopped by the time this runs.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
  std::string db_;
};

// The login and both writes go to a, while both reads go to b with the ticket that a issued. The
// reads can succeed only if b accepts a login it did not handle itself.
TEST_P(TwoInstancesTest, ATicketFromOneIsHonouredByTheOther) {
  ServerProcess a(dir_, "a", db_);
  ServerProcess b(dir_, "b", db_);
  ASSERT_TRUE(a.up() && b.up());
  httplib::Client on_a("127.0.0.1", a.port());
  httplib::Client on_b("127.0.0.1", b.port());

  auto login = post(on_a, "LoginWithAndroidDeviceID",
                    {{"AndroidDeviceId", "phone"}, {"CreateAccount", true}});
  ASSERT_EQ(login.http, 200) << login.body.dump();
  const std::string ticket = login.body["data"]["SessionTicket"];
  const std::string id = login.body["data"]["PlayFabId"];
  ASSERT_EQ(post(on_a, "UpdateUserTitleDisplayName", {{"DisplayName", "Sara"}}, ticket).http, 200);
  auto score = post(on_a, "ExecuteCloudScript",
                    {{"FunctionName", "UpdatePlayerStats"},
                     {"FunctionParameter", {{"highScore", 2500}}},
                     {"GeneratePlayStreamEvent", true}},
                    ticket);
  ASSERT_EQ(score.http, 200) << score.body.dump();

  auto board = post(on_b, "GetLeaderboard",
                    {{"StatisticName", "PlayerHighScore"}, {"MaxResultsCount", 10}}, ticket);
  ASSERT_EQ(board.http, 200) << board.body.dump();
  ASSERT_EQ(board.body["data"]["Leaderboard"].size(), 1u);
  EXPECT_EQ(board.body["data"]["Leaderboard"][0]["PlayFabId"], id);
  EXPECT_EQ(board.body["data"]["Leaderboard"][0]["DisplayName"], "Sara");
  EXPECT_EQ(board.body["data"]["Leaderboard"][0]["StatValue"], 2500);
  auto mine = post(on_b, "GetLeaderboardAroundPlayer",
                   {{"StatisticName", "PlayerHighScore"}, {"MaxResultsCount", 1}}, ticket);
  // Position counts from zero, so the only player on the board is at 0.
  EXPECT_EQ(mine.body["data"]["Leaderboard"][0]["Position"], 0);
}

TEST_P(TwoInstancesTest, KillingOneMidLoadLosesNoAcknowledgedWrite) {
  ServerProcess a(dir_, "a", db_);
  ServerProcess b(dir_, "b", db_);
  ASSERT_TRUE(a.up() && b.up());
  constexpr int kPlayers = 12;
  struct Player {
    std::string ticket;
    int acked = 0;
    int failed_over = 0;
  };
  std::vector<Player> players(kPlayers);
  std::atomic<bool> a_dead{false};
  std::atomic<int> errors_on_b{0};
  std::atomic<int> acked_after_kill{0};
  const auto end = Clock::now() + std::chrono::milliseconds(1500);
  std::vector<std::thread> threads;
  for (int i = 0; i < kPlayers; ++i) {
    threads.emplace_back([&, i] {
      Player& p = players[static_cast<std::size_t>(i)];
      // Half the players start on each instance; those on a dead one move over.
      const bool starts_on_a = i % 2 == 0;
      httplib::Client on_a("127.0.0.1", a.port());
      httplib::Client on_b("127.0.0.1", b.port());
      for (auto* c : {&on_a, &on_b}) {
        c->set_connection_timeout(2);
        c->set_read_timeout(5);
      }
      auto login =
          post(starts_on_a ? on_a : on_b, "LoginWithAndroidDeviceID",
               {{"AndroidDeviceId", "load-" + std::to_string(i)}, {"CreateAccount", true}});
      if (login.http != 200) {
        ++errors_on_b;
        return;
      }
      p.ticket = login.body["data"]["SessionTicket"];
      bool use_a = starts_on_a;
      for (int value = 1; Clock::now() < end; ++value) {
        auto r = post(use_a ? on_a : on_b, "UpdatePlayerStatistics",
                      {{"Statistics", {{{"StatisticName", "PlayerLevel"}, {"Value", value}}}}},
                      p.ticket);
        if (r.http == 200) {
          p.acked = value;
          if (a_dead) {
            ++acked_after_kill;
          }
        } else if (use_a) {
          use_a = false;  // no answer from a: carry on with b, same ticket
          ++p.failed_over;
        } else {
          ++errors_on_b;
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  a.killHard();
  a_dead = true;
  for (auto& t : threads) {
    t.join();
  }
  EXPECT_EQ(errors_on_b.load(), 0);
  EXPECT_GT(acked_after_kill.load(), kPlayers);
  // Every player's last acknowledged value is what the survivor holds.
  httplib::Client on_b("127.0.0.1", b.port());
  int moved = 0;
  for (const auto& p : players) {
    ASSERT_FALSE(p.ticket.empty());
    auto stats = post(on_b, "GetPlayerStatistics", {{"StatisticNames", {"PlayerLevel"}}}, p.ticket);
    ASSERT_EQ(stats.http, 200) << stats.body.dump();
    ASSERT_EQ(stats.body["data"]["Statistics"].size(), 1u);
    EXPECT_EQ(stats.body["data"]["Statistics"][0]["Value"], p.acked);
    moved += p.failed_over;
  }
  EXPECT_EQ(moved, kPlayers / 2);  // everyone on a moved over, once
}

// Only PostgreSQL is shared between processes this way.
INSTANTIATE_TEST_SUITE_P(Stores, TwoInstancesTest, ::testing::ValuesIn([] {
                           std::vector<std::string> kinds;
                           for (const auto& k : testsupport::storesUnderTest()) {
                             if (k == "postgres") {
                               kinds.push_back(k);
                             }
                           }
                           return kinds;
                         }()),
                         [](const auto& param_info) { return param_info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TwoInstancesTest);

}  // namespace
