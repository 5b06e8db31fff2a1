#include "backend.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "password.hpp"
#include "store.hpp"

namespace {

using nlohmann::json;
using quillo::devserver::Backend;
using quillo::devserver::BackendOptions;
using quillo::devserver::Store;

// A backend over an in-memory database, called the way the HTTP layer calls it.
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override { make(BackendOptions{}); }

  void make(BackendOptions options) {
    options.password_iterations = 1000;
    std::string error;
    backend.reset();
    store = Store::open(":memory:", error);
    ASSERT_TRUE(store) << error;
    backend = std::make_unique<Backend>(*store, std::move(options));
  }

  struct Reply {
    int http;
    json body;
  };
  Reply call(const std::string& name, const json& body, const std::string& ticket = "",
             const std::string& content_type = "application/json") {
    auto r = backend->handle(name, body.dump(), content_type, ticket, false);
    return {r.http_status, json::parse(r.body)};
  }
  Reply raw(const std::string& name, const std::string& body, const std::string& ticket = "") {
    auto r = backend->handle(name, body, "application/json", ticket, false);
    return {r.http_status, json::parse(r.body)};
  }
  // Logs a device in and returns its ticket and id.
  std::pair<std::string, std::string> device(const std::string& id) {
    auto r = call("LoginWithAndroidDeviceID", {{"AndroidDeviceId", id}, {"CreateAccount", true}});
    EXPECT_EQ(r.http, 200) << r.body.dump();
    return {r.body["data"]["SessionTicket"], r.body["data"]["PlayFabId"]};
  }
  static std::string errorOf(const Reply& r) { return r.body.value("error", std::string("none")); }

  std::unique_ptr<Store> store;
  std::unique_ptr<Backend> backend;
};

TEST_F(BackendTest, DeviceLoginCreatesOnceAndHonoursCreateAccount) {
  auto unknown =
      call("LoginWithAndroidDeviceID", {{"AndroidDeviceId", "d1"}, {"CreateAccount", false}});
  EXPECT_EQ(errorOf(unknown), "AccountNotFound");
  EXPECT_EQ(unknown.body["errorCode"], 1001);

  auto first =
      call("LoginWithAndroidDeviceID", {{"AndroidDeviceId", "d1"}, {"CreateAccount", true}});
  ASSERT_EQ(first.http, 200);
  EXPECT_TRUE(first.body["data"]["NewlyCreated"].get<bool>());
  std::string id = first.body["data"]["PlayFabId"];
  EXPECT_EQ(id.size(), 16u);

  auto again =
      call("LoginWithAndroidDeviceID", {{"AndroidDeviceId", "d1"}, {"CreateAccount", false}});
  EXPECT_FALSE(again.body["data"]["NewlyCreated"].get<bool>());
  EXPECT_EQ(again.body["data"]["PlayFabId"], id);
  EXPECT_NE(again.body["data"]["SessionTicket"], first.body["data"]["SessionTicket"]);
  EXPECT_EQ(store->playerCount(), 1u);
}

TEST_F(BackendTest, TitleIdIsCheckedWhenConfigured) {
  BackendOptions options;
  options.title_id = "AB12";
  make(options);
  auto wrong = call("LoginWithAndroidDeviceID",
                    {{"TitleId", "FFFF"}, {"AndroidDeviceId", "d"}, {"CreateAccount", true}});
  EXPECT_EQ(errorOf(wrong), "InvalidTitleId");
  auto right = call("LoginWithAndroidDeviceID",
                    {{"TitleId", "AB12"}, {"AndroidDeviceId", "d"}, {"CreateAccount", true}});
  EXPECT_EQ(right.http, 200);
}

TEST_F(BackendTest, TicketsAreCheckedOnEveryCall) {
  auto [ticket, id] = device("d1");
  EXPECT_EQ(call("GetTime", json::object(), ticket).http, 200);
  auto none = call("GetTime", json::object());
  EXPECT_EQ(none.http, 401);
  EXPECT_EQ(errorOf(none), "NotAuthenticated");
  EXPECT_EQ(none.body["errorCode"], 1074);
  auto forged = call("GetTime", json::object(), id + "-0000");
  EXPECT_EQ(forged.http, 401);
  EXPECT_EQ(errorOf(forged), "InvalidSessionTicket");
}

TEST_F(BackendTest, MalformedRequestsGetTheErrorEnvelope) {
  auto [ticket, id] = device("d1");
  struct Case {
    const char* what;
    std::string call;
    std::string body;
    std::string content_type;
    const char* error;
  } cases[] = {
      {"not JSON", "GetTime", "{bad", "application/json", "InvalidRequest"},
      {"JSON but not an object", "GetTime", "[1,2]", "application/json", "InvalidRequest"},
      {"wrong content type", "GetTime", "{}", "text/plain", "InvalidContentType"},
      {"unknown call", "DeleteEverything", "{}", "application/json", "InvalidAPIEndpoint"},
      {"field of the wrong type", "GetLeaderboard", R"({"StatisticName":5})", "application/json",
       "InvalidParams"},
      {"value out of int32", "UpdatePlayerStatistics",
       R"({"Statistics":[{"StatisticName":"A","Value":4294967296}]})", "application/json",
       "InvalidParams"},
      {"fractional value", "UpdatePlayerStatistics",
       R"({"Statistics":[{"StatisticName":"A","Value":1.5}]})", "application/json",
       "InvalidParams"},
      {"duplicate statistic", "UpdatePlayerStatistics",
       R"({"Statistics":[{"StatisticName":"A","Value":1},{"StatisticName":"A","Value":2}]})",
       "application/json", "DuplicateStatisticName"},
  };
  for (const auto& c : cases) {
    auto r = backend->handle(c.call, c.body, c.content_type, ticket, false);
    auto body = json::parse(r.body, nullptr, false);
    ASSERT_FALSE(body.is_discarded()) << c.what;
    EXPECT_NE(r.http_status, 200) << c.what;
    EXPECT_EQ(body.value("error", ""), c.error) << c.what << ": " << r.body;
    EXPECT_TRUE(body.contains("errorCode")) << c.what;
    EXPECT_EQ(body["code"], r.http_status) << c.what;
  }
  // With the report-as-success header the HTTP status is 200 and the body keeps the real code.
  auto r = backend->handle("GetTime", "{bad", "application/json", ticket, true);
  EXPECT_EQ(r.http_status, 200);
  EXPECT_EQ(json::parse(r.body)["code"], 400);
}

TEST_F(BackendTest, DisplayNamesFollowLengthAndUniquenessRules) {
  auto [a, ida] = device("a");
  auto [b, idb] = device("b");
  struct Case {
    std::string name;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"ab", "InvalidParams"},
      {"abc", nullptr},
      {std::string(25, 'x'), nullptr},
      {std::string(26, 'x'), "InvalidParams"},
      {"بازیکن", nullptr},                    // six letters, twelve bytes
      {"\xD8\xA8\xD8\xA7", "InvalidParams"},  // two letters
  };
  for (const auto& c : cases) {
    auto r = call("UpdateUserTitleDisplayName", {{"DisplayName", c.name}}, a);
    if (c.error) {
      EXPECT_EQ(errorOf(r), c.error) << c.name;
    } else {
      EXPECT_EQ(r.http, 200) << c.name << r.body.dump();
      EXPECT_EQ(r.body["data"]["DisplayName"], c.name);
    }
  }
  ASSERT_EQ(call("UpdateUserTitleDisplayName", {{"DisplayName", "Taken"}}, a).http, 200);
  auto taken = call("UpdateUserTitleDisplayName", {{"DisplayName", "taken"}}, b);
  EXPECT_EQ(errorOf(taken), "NameNotAvailable");
  EXPECT_EQ(taken.body["errorCode"], 1058);
  // Setting one's own name again is not a clash.
  EXPECT_EQ(call("UpdateUserTitleDisplayName", {{"DisplayName", "Taken"}}, a).http, 200);
}

TEST_F(BackendTest, ExpiredTicketsAreSweptOnATimerWhateverTheirNumber) {
  BackendOptions options;
  options.ticket_lifetime_sec = 0.2;
  make(options);
  for (int i = 0; i < 50; ++i) {
    device("sweep-" + std::to_string(i));
  }
  EXPECT_GE(backend->ticketCount(), 50u);
  // Waits, up to a real-time limit, for the sweep after the tickets expired.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (backend->ticketCount() > 2 && std::chrono::steady_clock::now() < deadline) {
    // Longer than a ticket lives, so only the newest ticket is still valid.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    device("sweep-late");
  }
  EXPECT_LE(backend->ticketCount(), 2u);
}

TEST_F(BackendTest, UnknownAddressTakesAsLongAsAWrongPassword) {
  BackendOptions options;
  make(options);
  // Costly enough to measure; make() sets the count, so set it after.
  options.password_iterations = 40000;
  backend.reset();
  std::string error;
  store = Store::open(":memory:", error);
  backend = std::make_unique<Backend>(*store, options);
  auto reg = call("RegisterPlayFabUser", {{"TitleId", BackendOptions{}.title_id},
                                          {"Email", "known@quillo.test"},
                                          {"Password", "right-password"},
                                          {"Username", "known"}});
  ASSERT_EQ(reg.http, 200) << reg.body.dump();
  auto timeOf = [&](const std::string& email) {
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
      const auto start = std::chrono::steady_clock::now();
      auto r = call("LoginWithEmailAddress", {{"TitleId", BackendOptions{}.title_id},
                                              {"Email", email},
                                              {"Password", "wrong-password"}});
      runs.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      EXPECT_EQ(errorOf(r), "InvalidEmailOrPassword");
    }
    std::sort(runs.begin(), runs.end());
    return runs[2];
  };
  timeOf("nobody@quillo.test");  // the stand-in record is made once
  const double wrong = timeOf("known@quillo.test");
  const double unknown = timeOf("nobody@quillo.test");
  EXPECT_GT(unknown, wrong / 3) << "unknown " << unknown << " s, wrong password " << wrong << " s";
}

TEST(StoreFile, IsOwnerOnly) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("quillo-store-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "devserver.db";
  auto bits = [](const std::filesystem::path& p) {
    return std::filesystem::status(p).permissions() & std::filesystem::perms::all;
  };
  {
    std::string error;
    auto store = Store::open(file.string(), error);
    ASSERT_TRUE(store) << error;
  }
  EXPECT_EQ(bits(file), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::permissions(file, std::filesystem::perms(0644));
  {
    std::string error;
    auto store = Store::open(file.string(), error);
    ASSERT_TRUE(store) << error;
  }
  EXPECT_EQ(bits(file), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::remove_all(dir);
}

TEST_F(BackendTest, RegistrationValidatesAndEmailLoginNeverCreates) {
  struct Case {
    json body;
    const char* error;
  } cases[] = {
      {{{"Email", "a@b.co"}, {"Password", "secret1"}}, "InvalidParams"},  // no user name
      {{{"Email", "a@b.co"}, {"Password", "secret1"}, {"Username", "ab"}}, "InvalidUsername"},
      {{{"Email", "not-an-address"}, {"Password", "secret1"}, {"Username", "abc"}},
       "InvalidEmailAddress"},
      {{{"Email", "a@b.co"}, {"Password", "short"}, {"Username", "abc"}}, "InvalidPassword"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(call("RegisterPlayFabUser", c.body)), c.error) << c.body.dump();
  }
  EXPECT_EQ(errorOf(call("LoginWithEmailAddress", {{"Email", "a@b.co"}, {"Password", "secret1"}})),
            "InvalidEmailOrPassword");

  auto ok = call("RegisterPlayFabUser",
                 {{"Email", "a@b.co"}, {"Password", "secret1"}, {"Username", "abc"}});
  ASSERT_EQ(ok.http, 200) << ok.body.dump();
  EXPECT_EQ(ok.body["data"]["Username"], "abc");
  EXPECT_EQ(errorOf(call("RegisterPlayFabUser",
                         {{"Email", "A@B.co"}, {"Password", "secret1"}, {"Username", "xyz"}})),
            "EmailAddressNotAvailable");
  EXPECT_EQ(errorOf(call("RegisterPlayFabUser",
                         {{"Email", "c@d.co"}, {"Password", "secret1"}, {"Username", "ABC"}})),
            "UsernameNotAvailable");

  auto wrong = call("LoginWithEmailAddress", {{"Email", "a@b.co"}, {"Password", "secret2"}});
  EXPECT_EQ(errorOf(wrong), "InvalidEmailOrPassword");
  EXPECT_EQ(wrong.body["errorCode"], 1142);
  auto right = call("LoginWithEmailAddress", {{"Email", "a@b.co"}, {"Password", "secret1"}});
  EXPECT_EQ(right.body["data"]["PlayFabId"], ok.body["data"]["PlayFabId"]);
  // The stored record is a salted hash, not the password.
  auto player = store->playerByEmail("a@b.co");
  ASSERT_TRUE(player);
  EXPECT_EQ(player->password_record.find("secret1"), std::string::npos);
  EXPECT_TRUE(player->password_record.starts_with("pbkdf2-sha256$"));
}

TEST_F(BackendTest, AddUsernamePasswordUpgradesADeviceAccountOnce) {
  auto [ticket, id] = device("d1");
  json creds = {{"Email", "me@x.org"}, {"Password", "hunter22"}, {"Username", "meme"}};
  auto added = call("AddUsernamePassword", creds, ticket);
  ASSERT_EQ(added.http, 200) << added.body.dump();
  EXPECT_EQ(added.body["data"]["Username"], "meme");
  EXPECT_EQ(errorOf(call("AddUsernamePassword", creds, ticket)), "AccountAlreadyLinked");
  auto login = call("LoginWithEmailAddress", {{"Email", "me@x.org"}, {"Password", "hunter22"}});
  EXPECT_EQ(login.body["data"]["PlayFabId"], id);
}

TEST_F(BackendTest, LeaderboardIsInRankOrderWithTiesByArrival) {
  std::vector<std::pair<std::string, std::string>> players;
  int values[] = {50, 70, 50, 90, 70};
  for (int i = 0; i < 5; ++i) {
    players.push_back(device("p" + std::to_string(i)));
    call("UpdateUserTitleDisplayName", {{"DisplayName", "name" + std::to_string(i)}},
         players[i].first);
    call("UpdateAvatarUrl", {{"ImageUrl", std::to_string(i % 4 + 1)}}, players[i].first);
    auto r = call("UpdatePlayerStatistics",
                  {{"Statistics", {{{"StatisticName", "Score"}, {"Value", values[i]}}}}},
                  players[i].first);
    ASSERT_EQ(r.http, 200) << r.body.dump();
  }
  auto board = call("GetLeaderboard",
                    {{"StatisticName", "Score"},
                     {"StartPosition", 0},
                     {"MaxResultsCount", 10},
                     {"ProfileConstraints", {{"ShowDisplayName", true}, {"ShowAvatarUrl", true}}}},
                    players[0].first);
  ASSERT_EQ(board.http, 200);
  const auto& rows = board.body["data"]["Leaderboard"];
  ASSERT_EQ(rows.size(), 5u);
  // 90 (p3), 70 (p1 before p4), 50 (p0 before p2)
  const char* expected[] = {"name3", "name1", "name4", "name0", "name2"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rows[i]["Position"], i);
    EXPECT_EQ(rows[i]["DisplayName"], expected[i]) << i;
    EXPECT_EQ(rows[i]["Profile"]["DisplayName"], expected[i]);
  }
  EXPECT_EQ(rows[0]["StatValue"], 90);
  EXPECT_EQ(rows[0]["Profile"]["AvatarUrl"], "4");

  // A window of one around a player is that player's own entry.
  auto mine = call("GetLeaderboardAroundPlayer",
                   {{"StatisticName", "Score"}, {"MaxResultsCount", 1}}, players[4].first);
  ASSERT_EQ(mine.body["data"]["Leaderboard"].size(), 1u);
  EXPECT_EQ(mine.body["data"]["Leaderboard"][0]["Position"], 2);
  EXPECT_EQ(mine.body["data"]["Leaderboard"][0]["PlayFabId"], players[4].second);
  // The window shifts inwards at the end of the board.
  auto last = call("GetLeaderboardAroundPlayer",
                   {{"StatisticName", "Score"}, {"MaxResultsCount", 3}}, players[2].first);
  ASSERT_EQ(last.body["data"]["Leaderboard"].size(), 3u);
  EXPECT_EQ(last.body["data"]["Leaderboard"][0]["Position"], 2);
  // A player without a value stands after the five who have one, with value 0.
  auto [fresh, fresh_id] = device("fresh");
  auto none = call("GetLeaderboardAroundPlayer",
                   {{"StatisticName", "Score"}, {"MaxResultsCount", 1}}, fresh);
  EXPECT_EQ(none.body["data"]["Leaderboard"][0]["PlayFabId"], fresh_id);
  EXPECT_EQ(none.body["data"]["Leaderboard"][0]["StatValue"], 0);
  EXPECT_EQ(none.body["data"]["Leaderboard"][0]["Position"], 5);
  // Paging and the count cap.
  auto page =
      call("GetLeaderboard",
           {{"StatisticName", "Score"}, {"StartPosition", 3}, {"MaxResultsCount", 1000}}, fresh);
  ASSERT_EQ(page.body["data"]["Leaderboard"].size(), 2u);
  EXPECT_EQ(page.body["data"]["Leaderboard"][0]["Position"], 3);
}

TEST_F(BackendTest, StatisticsVersionsAndAggregation) {
  auto [ticket, id] = device("d1");
  auto post = [&](json stats) {
    return call("UpdatePlayerStatistics", {{"Statistics", stats}}, ticket);
  };
  ASSERT_EQ(post({{{"StatisticName", "Wins"}, {"Value", 3}}}).http, 200);
  auto read = call("GetPlayerStatistics", json::object(), ticket);
  ASSERT_EQ(read.body["data"]["Statistics"].size(), 1u);
  EXPECT_EQ(read.body["data"]["Statistics"][0]["Value"], 3);
  EXPECT_EQ(read.body["data"]["Statistics"][0]["Version"], 0);

  store->resetStatistic("Wins");
  // The old version is closed; an unknown future one is invalid.
  EXPECT_EQ(errorOf(post({{{"StatisticName", "Wins"}, {"Value", 9}, {"Version", 0}}})),
            "StatisticVersionClosedForWrites");
  EXPECT_EQ(errorOf(post({{{"StatisticName", "Wins"}, {"Value", 9}, {"Version", 5}}})),
            "StatisticVersionInvalid");
  // The reset board is empty until a new value arrives.
  EXPECT_TRUE(
      call("GetPlayerStatistics", json::object(), ticket).body["data"]["Statistics"].empty());
  ASSERT_EQ(post({{{"StatisticName", "Wins"}, {"Value", 1}, {"Version", 1}}}).http, 200);
  auto after = call("GetPlayerStatistics", {{"StatisticNames", {"Wins"}}}, ticket);
  EXPECT_EQ(after.body["data"]["Statistics"][0]["Version"], 1);
  auto board = call("GetLeaderboard", {{"StatisticName", "Wins"}}, ticket);
  EXPECT_EQ(board.body["data"]["Version"], 1);

  store->defineStatistic("Best", quillo::devserver::Aggregation::Max);
  post({{{"StatisticName", "Best"}, {"Value", 10}}});
  post({{{"StatisticName", "Best"}, {"Value", 4}}});
  auto best = call("GetPlayerStatistics", {{"StatisticNames", {"Best"}}}, ticket);
  EXPECT_EQ(best.body["data"]["Statistics"][0]["Value"], 10);

  BackendOptions closed;
  closed.client_statistics = false;
  make(closed);
  auto [t2, id2] = device("d2");
  EXPECT_EQ(errorOf(call("UpdatePlayerStatistics",
                         {{"Statistics", {{{"StatisticName", "A"}, {"Value", 1}}}}}, t2)),
            "APINotEnabledForGameClientAccess");
}

TEST_F(BackendTest, ServerFunctionsStoreTheirStatistics) {
  auto [ticket, id] = device("d1");
  struct Case {
    const char* function;
    const char* statistic;
  } cases[] = {{"UpdatePlayerStats", "PlayerHighScore"},
               {"UpdatePlayerLeagueStats", "PlayerLeagueScore"}};
  for (const auto& c : cases) {
    auto r = call("ExecuteCloudScript",
                  {{"FunctionName", c.function},
                   {"FunctionParameter", {{"Level", 3}, {"highScore", 1234}, {"apple", 0}}},
                   {"GeneratePlayStreamEvent", true}},
                  ticket);
    ASSERT_EQ(r.http, 200) << r.body.dump();
    EXPECT_TRUE(r.body["data"]["FunctionResult"]["messageValue"].is_string());
    auto stats = call("GetPlayerStatistics", {{"StatisticNames", {c.statistic}}}, ticket);
    ASSERT_EQ(stats.body["data"]["Statistics"].size(), 1u) << c.function;
    EXPECT_EQ(stats.body["data"]["Statistics"][0]["Value"], 1234);
  }
  // A bad argument is the function's failure: HTTP 200 with data.Error, nothing stored.
  auto bad =
      call("ExecuteCloudScript",
           {{"FunctionName", "UpdatePlayerStats"}, {"FunctionParameter", {{"highScore", "lots"}}}},
           ticket);
  EXPECT_EQ(bad.http, 200);
  EXPECT_EQ(bad.body["data"]["Error"]["Error"], "JavascriptException");
  EXPECT_FALSE(bad.body["data"].contains("FunctionResult"));
  auto missing = call("ExecuteCloudScript", {{"FunctionName", "NoSuchFunction"}}, ticket);
  EXPECT_EQ(errorOf(missing), "CloudScriptNotFound");
}

TEST_F(BackendTest, TitleDataAndTime) {
  BackendOptions options;
  options.title_data = {{"StartTime", "10:00:00"}, {"ExamNumber", "7"}};
  options.now_utc_sec = [] { return 1577836800.25; };  // 2020-01-01 00:00:00.250 UTC
  make(options);
  auto [ticket, id] = device("d1");
  auto all = call("GetTitleData", json::object(), ticket);
  EXPECT_EQ(all.body["data"]["Data"].size(), 2u);
  EXPECT_EQ(all.body["data"]["Data"]["ExamNumber"], "7");
  auto some = call("GetTitleData", {{"Keys", {"StartTime", "Nope"}}}, ticket);
  EXPECT_EQ(some.body["data"]["Data"], (json{{"StartTime", "10:00:00"}}));
  EXPECT_EQ(call("GetTime", json::object(), ticket).body["data"]["Time"],
            "2020-01-01T00:00:00.250Z");
}

TEST_F(BackendTest, ConcurrentPlayersLoseNoStatistic) {
  constexpr int kThreads = 8;
  constexpr int kPlayersPerThread = 10;
  constexpr int kPosts = 20;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int p = 0; p < kPlayersPerThread; ++p) {
        std::string device = "c" + std::to_string(t) + "-" + std::to_string(p);
        auto login =
            backend->handle("LoginWithAndroidDeviceID",
                            json{{"AndroidDeviceId", device}, {"CreateAccount", true}}.dump(),
                            "application/json", "", false);
        if (login.http_status != 200) {
          ++failures;
          continue;
        }
        std::string ticket = json::parse(login.body)["data"]["SessionTicket"];
        for (int i = 1; i <= kPosts; ++i) {
          json body = {{"Statistics", {{{"StatisticName", "Race"}, {"Value", t * 1000 + i}}}}};
          if (backend
                  ->handle("UpdatePlayerStatistics", body.dump(), "application/json", ticket, false)
                  .http_status != 200) {
            ++failures;
          }
        }
      }
    });
  }
  for (auto& th : threads) {
    th.join();
  }
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(store->playerCount(), static_cast<std::size_t>(kThreads * kPlayersPerThread));
  auto board = store->leaderboard("Race", 0, 100);
  ASSERT_EQ(board.size(), static_cast<std::size_t>(kThreads * kPlayersPerThread));
  for (const auto& row : board) {
    EXPECT_EQ(row.value % 1000, kPosts) << row.playfab_id;  // every player's last post stands
  }
}

TEST(PasswordHasherTest, SaltedAndVerified) {
  quillo::devserver::PasswordHasher hasher(1000);
  auto a = hasher.hash("correct horse");
  auto b = hasher.hash("correct horse");
  EXPECT_NE(a, b);  // fresh salt each time
  EXPECT_TRUE(quillo::devserver::PasswordHasher::verify("correct horse", a));
  EXPECT_FALSE(quillo::devserver::PasswordHasher::verify("correct horsf", a));
  for (const char* broken :
       {"", "pbkdf2-sha256$", "pbkdf2-sha256$0$00$00", "md5$1$aa$bb", "pbkdf2-sha256$1000$zz$00"}) {
    EXPECT_FALSE(quillo::devserver::PasswordHasher::verify("x", broken)) << broken;
  }
}

TEST(StoreTest, DataSurvivesReopening) {
  auto path = std::filesystem::temp_directory_path() /
              ("quillo-store-" + std::to_string(std::random_device{}()) + ".db");
  std::string error;
  std::string id;
  {
    auto store = Store::open(path.string(), error);
    ASSERT_TRUE(store) << error;
    auto p = store->createDevicePlayer("dev");
    ASSERT_TRUE(p);
    id = p->playfab_id;
    ASSERT_TRUE(store->setDisplayName(p->row, "Keeper"));
    store->updateStatistics(p->row, {{"S", 5, std::nullopt}});
  }
  {
    auto store = Store::open(path.string(), error);
    ASSERT_TRUE(store) << error;
    auto p = store->playerByDevice("dev");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->playfab_id, id);
    EXPECT_EQ(p->display_name, "Keeper");
    auto board = store->leaderboard("S", 0, 10);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].value, 5);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(path.string() + suffix);
  }
}

}  // namespace
