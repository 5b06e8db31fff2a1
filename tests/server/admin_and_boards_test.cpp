/*
 * Tests the development server's admin routes and the leaderboards they affect. Admin requests go
 * over HTTP, so the token header and the status codes take part, while player calls go straight
 * into the backend of the same server; a change made on one path is read back on the other. Calls
 * made for a player carry the session ticket from an earlier login.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "dev_server.hpp"
#include "seed_players.hpp"
#include "support/devserver_fixture.hpp"

namespace {

using nlohmann::json;
using quillo::devserver::AdminCheck;
using quillo::devserver::checkAdminRequest;

TEST(AdminCheckTest, LoopbackAndTheRightTokenOnly) {
  struct Case {
    const char* remote;
    const char* given;
    const char* configured;
    AdminCheck expected;
  };
  const Case cases[] = {
      {"127.0.0.1", "s3cret", "s3cret", AdminCheck::Allowed},
      {"::1", "s3cret", "s3cret", AdminCheck::Allowed},
      {"::ffff:127.0.0.1", "s3cret", "s3cret", AdminCheck::Allowed},
      {"127.0.0.1", "", "s3cret", AdminCheck::BadToken},
      {"127.0.0.1", "s3cre", "s3cret", AdminCheck::BadToken},
      {"127.0.0.1", "s3cretX", "s3cret", AdminCheck::BadToken},
      {"127.0.0.1", "S3CRET", "s3cret", AdminCheck::BadToken},
      {"192.168.1.7", "s3cret", "s3cret", AdminCheck::NotLoopback},
      {"10.0.0.127", "s3cret", "s3cret", AdminCheck::NotLoopback},
      {"", "s3cret", "s3cret", AdminCheck::NotLoopback},
      {"127.0.0.1", "", "", AdminCheck::Disabled},
      {"127.0.0.1", "anything", "", AdminCheck::Disabled},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkAdminRequest(c.remote, c.given, c.configured), c.expected)
        << c.remote << " / " << c.given << " / " << c.configured;
  }
}

class AdminRoutesTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so each starts with its own server at period 4
  // and exam 2, whatever another test changed.
  testsupport::DevServerInstance ds{[](quillo::devserver::DevServerOptions& o) {
    o.admin_token = "tok-123";
    o.backend.title_data = {{"LeaguePeriodNumber", "4"}, {"ExamNumber", "2"}};
  }};

  httplib::Result admin(const std::string& path, const json& body, const char* token = "tok-123") {
    httplib::Client client(ds.url());
    httplib::Headers headers;
    // A null token sends no header at all, while an empty string sends an empty one; the refusal
    // test covers both.
    if (token) {
      headers.emplace("X-Admin-Token", token);
    }
    return client.Post(path, headers, body.dump(), "application/json");
  }
  // A client call straight into the backend.
  json call(const std::string& name, const json& body, const std::string& ticket = "") {
    auto r = ds.server().backend().handle(name, body.dump(), "application/json", ticket, false);
    return json::parse(r.body);
  }
  // CreateAccount lets an unknown device id in, so a test can name players freely; the returned
  // ticket stands for that player in later calls.
  std::string login(const std::string& device) {
    return call("LoginWithAndroidDeviceID",
                {{"AndroidDeviceId", device}, {"CreateAccount", true}})["data"]["SessionTicket"];
  }
  json board(const std::string& ticket, const char* stat) {
    return call("GetLeaderboard", {{"StatisticName", stat}, {"MaxResultsCount", 100}},
                ticket)["data"]["Leaderboard"];
  }
};

TEST_F(AdminRoutesTest, RefusedWithoutTheTokenAndWithAWrongOne) {
  ASSERT_TRUE(ds.started());
  // The cast gives the list a single element type; a bare nullptr beside string literals would not
  // deduce.
  for (const char* token : {static_cast<const char*>(nullptr), "", "tok-12", "tok-1234"}) {
    auto r = admin("/admin/title-data", {{"ExamNumber", "9"}}, token);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401) << (token ? token : "(none)");
  }
  // Reads the value back, since a 401 alone would not show that the write was held off.
  EXPECT_EQ(call("GetTitleData", json::object(), login("a"))["data"]["Data"]["ExamNumber"], "2")
      << "nothing changed";
  auto ok = admin("/admin/title-data", {{"ExamNumber", "9"}, {"StartTime", "10:00:00"}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200) << ok->body;
  auto data = call("GetTitleData", json::object(), login("a"))["data"]["Data"];
  EXPECT_EQ(data["ExamNumber"], "9");
  EXPECT_EQ(data["StartTime"], "10:00:00");
  EXPECT_EQ(data["LeaguePeriodNumber"], "4") << "other keys are kept";
  auto bad = admin("/admin/title-data", {{"ExamNumber", json::array()}});
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  // A JSON string parses well, so this 400 is about the body not being an object.
  auto garbage = admin("/admin/players", json("not an object"));
  ASSERT_TRUE(garbage);
  EXPECT_EQ(garbage->status, 400);
}

TEST(AdminRoutesOffTest, WithoutATokenConfiguredTheRoutesAreOff) {
  testsupport::DevServerInstance ds;
  ASSERT_TRUE(ds.started());
  httplib::Client client(ds.url());
  auto r = client.Post("/admin/players", httplib::Headers{{"X-Admin-Token", ""}}, R"({"count":3})",
                       "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(ds.server().store().playerCount(), 0u);
}

TEST_F(AdminRoutesTest, ANewLeaguePeriodEmptiesTheLeagueBoardOnTheServer) {
  ASSERT_TRUE(ds.started());
  auto seeded = admin("/admin/players", {{"count", 12}});
  ASSERT_TRUE(seeded);
  ASSERT_EQ(seeded->status, 200) << seeded->body;
  const std::string me = login("me");
  // The player me has logged in but posted no score and so is on neither board, which leaves the
  // 12 seeded rows.
  ASSERT_EQ(board(me, quillo::devserver::kLeagueStat).size(), 12u);
  ASSERT_EQ(board(me, quillo::devserver::kOverallStat).size(), 12u);
  for (const auto& row : board(me, quillo::devserver::kOverallStat)) {
    EXPECT_FALSE(row.value("DisplayName", "").empty());
  }

  // Without a period in the body the server moves one on from the current period, 4 to 5; a number
  // given there is taken as it is.
  auto next = admin("/admin/league-period", json::object());
  ASSERT_TRUE(next);
  ASSERT_EQ(next->status, 200) << next->body;
  EXPECT_EQ(json::parse(next->body)["LeaguePeriodNumber"], "5") << "the next period";
  EXPECT_TRUE(board(me, quillo::devserver::kLeagueStat).empty());
  EXPECT_EQ(board(me, quillo::devserver::kOverallStat).size(), 12u) << "the overall board stays";
  EXPECT_EQ(call("GetTitleData", json::object(), me)["data"]["Data"]["LeaguePeriodNumber"], "5");

  auto set = admin("/admin/league-period", {{"period", 11}});
  ASSERT_TRUE(set);
  EXPECT_EQ(json::parse(set->body)["LeaguePeriodNumber"], "11");
  auto refused = admin("/admin/league-period", {{"period", "x"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
}

TEST_F(AdminRoutesTest, TheProbeSwitchTakesTheMarkerAway) {
  ASSERT_TRUE(ds.started());
  httplib::Client client(ds.url());
  ASSERT_TRUE(admin("/admin/probe", {{"online", false}}));
  auto off = client.Get("/net/status?p=1001");
  ASSERT_TRUE(off);
  EXPECT_EQ(off->body.find("quillo-online-ok"), std::string::npos);
  ASSERT_TRUE(admin("/admin/probe", {{"online", true}}));
  auto on = client.Get("/net/status?p=1002");
  ASSERT_TRUE(on);
  EXPECT_NE(on->body.find("quillo-online-ok"), std::string::npos);
}

TEST_F(AdminRoutesTest, AvatarsOutsideOneToFourAreRefusedAndLeagueTiesKeepArrivalOrder) {
  ASSERT_TRUE(ds.started());
  const std::string a = login("a");
  // Some of these are near misses: "1 " and "12" begin with a valid digit, and the twenty-digit
  // number does not fit in 64 bits, yet each must give InvalidParams.
  for (const char* bad : {"0", "5", "99999999999999999999", "x", "", "1 ", "-1", "12"}) {
    auto r = call("UpdateAvatarUrl", {{"ImageUrl", bad}}, a);
    EXPECT_EQ(r["error"], "InvalidParams") << '"' << bad << '"';
  }
  for (const char* good : {"1", "4"}) {
    EXPECT_EQ(call("UpdateAvatarUrl", {{"ImageUrl", good}}, a)["code"], 200) << good;
  }
  // Equal league scores: whoever posted it first stays above; posting the
  // same value again does not move a player.
  const std::string b = login("b");
  const std::string c = login("c");
  // ASSERT_FALSE returns from the lambda only, so a failed post marks the test as failed but the
  // lines after the call still run.
  auto post = [&](const std::string& ticket, int score) {
    auto r = call("ExecuteCloudScript",
                  {{"FunctionName", "UpdatePlayerLeagueStats"},
                   {"FunctionParameter", {{"highScore", score}}}},
                  ticket);
    ASSERT_FALSE(r["data"].contains("Error")) << r.dump();
  };
  // The accounts were made in the order a, b, c but post in the order b, a, c, so the expected
  // ranking cannot come from account age. The second post by b must leave it first.
  post(b, 40);
  post(a, 40);
  post(c, 40);
  post(b, 40);
  auto rows = board(a, quillo::devserver::kLeagueStat);
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::string> order;
  for (const auto& r : rows) {
    order.push_back(r["PlayFabId"]);
  }
  // One result around the player is the player's own row, which gives the id behind a ticket.
  auto id = [&](const std::string& t) {
    return call("GetLeaderboardAroundPlayer",
                {{"StatisticName", quillo::devserver::kLeagueStat}, {"MaxResultsCount", 1}},
                t)["data"]["Leaderboard"][0]["PlayFabId"]
        .get<std::string>();
  };
  EXPECT_EQ(order, (std::vector<std::string>{id(b), id(a), id(c)}));
}

}  // namespace
