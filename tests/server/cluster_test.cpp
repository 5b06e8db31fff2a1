// The distributed shape as scripts/cluster starts it: HAProxy, health-checked
// on /ready, onto two instances that share one PostgreSQL.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v haproxy >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "haproxy is not installed (scripts/setup installs it)";
    }
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("quillo-cluster-test-" + std::to_string(rd()));
    const std::string cmd = "timeout 120 '" + script() + "' start '" + dir_.string() +
                            "' --bin '" QUILLO_DEVSERVER "' -- --password-iterations 1000 > '" +
                            dir_.string() + ".out' 2>&1";
    started_ = std::system(cmd.c_str()) == 0;
    std::ifstream env(dir_ / "cluster.env");
    for (std::string line; std::getline(env, line);) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) {
        env_[line.substr(0, eq)] = line.substr(eq + 1);
      }
    }
  }
  void TearDown() override {
    if (HasFailure() && !dir_.empty()) {
      std::ifstream in(dir_ / "haproxy.log");
      std::cerr << "haproxy.log:\n" << std::string(std::istreambuf_iterator<char>(in), {});
    }
    if (!dir_.empty()) {
      std::system(("'" + script() + "' stop '" + dir_.string() + "' >/dev/null 2>&1").c_str());
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
      std::filesystem::remove(dir_.string() + ".out", ec);
    }
  }
  static std::string script() { return std::string(QUILLO_SOURCE_DIR) + "/scripts/cluster"; }
  std::string startLog() const {
    std::ifstream in(dir_.string() + ".out");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
  bool started_ = false;
  std::map<std::string, std::string> env_;
};

httplib::Result call(httplib::Client& http, const std::string& name, const json& body,
                     const std::string& ticket = {}) {
  httplib::Headers headers;
  if (!ticket.empty()) {
    headers.emplace("X-Authorization", ticket);
  }
  return http.Post("/Client/" + name, headers, body.dump(), "application/json");
}

TEST_F(ClusterTest, PlayersKeepPlayingWhenAnInstanceDies) {
  ASSERT_TRUE(started_) << startLog();
  ASSERT_FALSE(env_["QUILLO_CLUSTER_URL"].empty()) << startLog();
  httplib::Client lb(env_["QUILLO_CLUSTER_URL"]);
  lb.set_read_timeout(20, 0);
  auto ready = lb.Get("/ready");
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 200);
  // Through the balancer every caller would look like loopback to an instance.
  auto admin = lb.Post("/admin/probe", R"({"online":false})", "application/json");
  ASSERT_TRUE(admin);
  EXPECT_EQ(admin->status, 404);

  auto login = call(lb, "LoginWithAndroidDeviceID",
                    {{"TitleId", "Q1"}, {"AndroidDeviceId", "cluster-1"}, {"CreateAccount", true}});
  ASSERT_TRUE(login);
  ASSERT_EQ(login->status, 200) << login->body;
  const std::string ticket = json::parse(login->body)["data"]["SessionTicket"];
  auto post = call(lb, "UpdatePlayerStatistics",
                   {{"Statistics", {{{"StatisticName", "PlayerLevel"}, {"Value", 7}}}}}, ticket);
  ASSERT_TRUE(post);
  ASSERT_EQ(post->status, 200) << post->body;

  // Either instance takes the ticket and reads the same database.
  auto levelOn = [&ticket](httplib::Client& http) {
    auto r = call(http, "GetPlayerStatistics", {{"StatisticNames", {"PlayerLevel"}}}, ticket);
    if (!r || r->status != 200) {
      ADD_FAILURE() << (r ? std::to_string(r->status) + " " + r->body
                          : "no answer: " + httplib::to_string(r.error()));
      return -1;
    }
    const auto stats = json::parse(r->body)["data"]["Statistics"];
    return stats.empty() ? 0 : stats[0]["Value"].get<int>();
  };
  httplib::Client a(env_["QUILLO_INSTANCE_A"]);
  httplib::Client b(env_["QUILLO_INSTANCE_B"]);
  EXPECT_EQ(levelOn(a), 7);
  EXPECT_EQ(levelOn(b), 7);

  // One instance dies at once; the balancer retries its calls on the other
  // and its health check takes it out.
  std::ifstream pid_file(dir_ / "a.pid");
  pid_t pid = 0;
  ASSERT_TRUE(pid_file >> pid);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    httplib::Client fresh(env_["QUILLO_CLUSTER_URL"]);
    fresh.set_read_timeout(20, 0);
    EXPECT_EQ(levelOn(fresh), 7);
  }
}

}  // namespace
