#include "backend.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "migrations.hpp"
#include "password.hpp"
#include "store.hpp"
#include "support/log_capture.hpp"
#include "support/store_under_test.hpp"

namespace {

using nlohmann::json;
using quillo::devserver::Backend;
using quillo::devserver::BackendOptions;
using quillo::devserver::Store;

// A backend over a fresh database of the store under test (SQLite in memory,
// or a new schema on the private PostgreSQL server), called the way the HTTP
// layer calls it.
class BackendTest : public ::testing::TestWithParam<std::string> {
 protected:
  // Runs before each parameterised test, so a test body always starts with an empty database and
  // default options apart from the password cost.
  void SetUp() override {
    QUILLO_SKIP_WITHOUT_STORE(GetParam());
    make(BackendOptions{});
  }

  // A location for a new, empty database of the kind under test.
  std::string freshLocation() {
    // SQLite's ":memory:" database belongs to one connection and vanishes with it, so nothing
    // carries over between tests. It also means two stores opened on this location would not see
    // each other's data.
    return GetParam() == "sqlite" ? std::string(":memory:")
                                  : testsupport::freshStore(GetParam(), {});
  }

  void make(BackendOptions options) {
    options.password_iterations = 1000;
    // The cases' own statistics stand for the game's client-written ones.
    options.client_writable_statistics.insert({"Score", "Wins", "Best", "A", "Race", "S"});
    std::string error;
    backend.reset();
    store = Store::open(freshLocation(), error);
    ASSERT_TRUE(store) << error;
    backend = std::make_unique<Backend>(*store, std::move(options));
  }

  // The status is kept beside the body because the two can differ: with the report-as-success flag
  // the status is 200 while the body still holds the real code.
  struct Reply {
    int http;
    json body;
  };
  // Serialises the body and takes the same entry point as the HTTP layer. An empty ticket stands
  // for a caller who is not logged in, and the final false leaves errors with their own HTTP
  // status. The reply must be JSON, or the parse throws and fails the test.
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
    // CreateAccount makes this work for new and known devices alike, so calling it twice with one
    // id gives the same player. The check is an EXPECT because GoogleTest's ASSERT macros can't be
    // used in a function that returns a value.
    auto r = call("LoginWithAndroidDeviceID", {{"AndroidDeviceId", id}, {"CreateAccount", true}});
    EXPECT_EQ(r.http, 200) << r.body.dump();
    return {r.body["data"]["SessionTicket"], r.body["data"]["PlayFabId"]};
  }
  // A successful reply has no "error" member and yields "none", so a call that wrongly succeeds
  // shows up as a readable mismatch rather than an exception.
  static std::string errorOf(const Reply& r) { return r.body.value("error", std::string("none")); }

  // Declared before backend on purpose: members are destroyed in reverse order, so the backend
  // goes while its store still exists.
  std::unique_ptr<Store> store;
  std::unique_ptr<Backend> backend;
};

TEST_P(BackendTest, DeviceLoginCreatesOnceAndHonoursCreateAccount) {
  // The refusal comes first, while the device is still unknown. If it created the account anyway,
  // NewlyCreated would be false in the next login and the test would fail there.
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

  // CreateAccount is false again, but the device is now known, so the flag no longer matters. It
  // only decides what happens to a device without an account.
  auto again =
      call("LoginWithAndroidDeviceID", {{"AndroidDeviceId", "d1"}, {"CreateAccount", false}});
  EXPECT_FALSE(again.body["data"]["NewlyCreated"].get<bool>());
  EXPECT_EQ(again.body["data"]["PlayFabId"], id);
  // Each login issues a ticket of its own, even for the same player.
  EXPECT_NE(again.body["data"]["SessionTicket"], first.body["data"]["SessionTicket"]);
  // Three logins, one refused, one creating and one finding the account, must leave exactly one
  // player.
  EXPECT_EQ(store->playerCount(), 1u);
}

TEST_P(BackendTest, TitleIdIsCheckedWhenConfigured) {
  BackendOptions options;
  options.title_id = "AB12";
  // Takes the place of the backend from SetUp, which was built without this title id.
  make(options);
  auto wrong = call("LoginWithAndroidDeviceID",
                    {{"TitleId", "FFFF"}, {"AndroidDeviceId", "d"}, {"CreateAccount", true}});
  EXPECT_EQ(errorOf(wrong), "InvalidTitleId");
  auto right = call("LoginWithAndroidDeviceID",
                    {{"TitleId", "AB12"}, {"AndroidDeviceId", "d"}, {"CreateAccount", true}});
  EXPECT_EQ(right.http, 200);
}

TEST_P(BackendTest, TicketsAreCheckedOnEveryCall) {
  auto [ticket, id] = device("d1");
  EXPECT_EQ(call("GetTime", json::object(), ticket).http, 200);
  auto none = call("GetTime", json::object());
  EXPECT_EQ(none.http, 401);
  EXPECT_EQ(errorOf(none), "NotAuthenticated");
  EXPECT_EQ(none.body["errorCode"], 1074);
  // The text begins with a real player id, so this shows that a plausible prefix is not enough. A
  // ticket that is present but wrong gets another error than a missing one, though both are 401.
  auto forged = call("GetTime", json::object(), id + "-0000");
  EXPECT_EQ(forged.http, 401);
  EXPECT_EQ(errorOf(forged), "InvalidSessionTicket");
}

TEST_P(BackendTest, MalformedRequestsGetTheErrorEnvelope) {
  auto [ticket, id] = device("d1");
  // Each row breaks one thing and is sent with a valid ticket, so the expected error can only come
  // from that fault. The value 4294967296 is 2^32, which would become 0 if it were cut down to 32
  // bits; it has to be refused instead.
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
    // Goes to handle directly because the fixture's call would serialise the body, and then text
    // such as "{bad" could not be sent as it stands.
    auto r = backend->handle(c.call, c.body, c.content_type, ticket, false);
    // With exceptions turned off, a reply that isn't JSON gives a discarded value, which the next
    // check reports together with the name of the case.
    auto body = json::parse(r.body, nullptr, false);
    ASSERT_FALSE(body.is_discarded()) << c.what;
    EXPECT_NE(r.http_status, 200) << c.what;
    EXPECT_EQ(body.value("error", ""), c.error) << c.what << ": " << r.body;
    EXPECT_TRUE(body.contains("errorCode")) << c.what;
    // The envelope repeats the HTTP status in its own "code" member; they agree here because the
    // report-as-success flag is off.
    EXPECT_EQ(body["code"], r.http_status) << c.what;
  }
  // With the report-as-success header the HTTP status is 200 and the body keeps the real code.
  auto r = backend->handle("GetTime", "{bad", "application/json", ticket, true);
  EXPECT_EQ(r.http_status, 200);
  EXPECT_EQ(json::parse(r.body)["code"], 400);
}

TEST_P(BackendTest, DisplayNamesFollowLengthAndUniquenessRules) {
  auto [a, ida] = device("a");
  auto [b, idb] = device("b");
  // The accepted length runs from 3 to 25 characters, and the rows sit on both sides of each
  // limit. Characters are counted, not bytes: the last name has two letters in four bytes, so a
  // byte count would wrongly let it through.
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
    // The same player takes every name in turn, so the accepted rows also show that a name can be
    // changed.
    auto r = call("UpdateUserTitleDisplayName", {{"DisplayName", c.name}}, a);
    if (c.error) {
      EXPECT_EQ(errorOf(r), c.error) << c.name;
    } else {
      EXPECT_EQ(r.http, 200) << c.name << r.body.dump();
      EXPECT_EQ(r.body["data"]["DisplayName"], c.name);
    }
  }
  ASSERT_EQ(call("UpdateUserTitleDisplayName", {{"DisplayName", "Taken"}}, a).http, 200);
  // Differs from the first player's name only in case, so names are compared without regard to
  // case when looking for a clash.
  auto taken = call("UpdateUserTitleDisplayName", {{"DisplayName", "taken"}}, b);
  EXPECT_EQ(errorOf(taken), "NameNotAvailable");
  EXPECT_EQ(taken.body["errorCode"], 1058);
  // Setting one's own name again is not a clash.
  EXPECT_EQ(call("UpdateUserTitleDisplayName", {{"DisplayName", "Taken"}}, a).http, 200);
}

TEST_P(BackendTest, TicketsAreSignedCarryTheirExpiryAndHoldNoTable) {
  // The clock is held through a shared pointer because the options are copied into more than one
  // backend. Every copy then reads the same time, and the test can move it on for all of them.
  auto now = std::make_shared<std::atomic<double>>(1'700'000'000.0);
  BackendOptions options;
  options.ticket_lifetime_sec = 3600;
  options.now_utc_sec = [now] { return now->load(); };
  make(options);
  auto [ticket, id] = device("d1");
  ASSERT_TRUE(ticket.starts_with(id + "-")) << ticket;
  EXPECT_EQ(call("GetTime", json::object(), ticket).http, 200);

  // Any change to the text breaks the signature: another player's id, a later
  // expiry, a cut or a flipped signature digit.
  auto flip = [](std::string t, std::size_t at) {
    // Guarantees a different character: '0' becomes '1' and everything else becomes '0'.
    t[at] = t[at] == '0' ? '1' : '0';
    return t;
  };
  // The signature follows the last dot, so cutting here leaves a ticket with its signed text whole
  // and no signature.
  const auto dot = ticket.rfind('.');
  // The first three entries alter the start of each dash-separated part in turn, and the fourth
  // the last signature digit. The next three remove the signature, shorten it by two characters
  // and lengthen it by one. The rest are texts without the ticket's shape, including one far
  // longer than a real ticket.
  const std::string forged[] = {
      flip(ticket, 0),
      flip(ticket, ticket.find('-') + 1),
      flip(ticket, ticket.find('-', ticket.find('-') + 1) + 1),
      flip(ticket, ticket.size() - 1),
      ticket.substr(0, dot),
      ticket.substr(0, ticket.size() - 2),
      ticket + "0",
      "",
      ".",
      "-.-",
      std::string(300, 'a'),
  };
  for (const auto& t : forged) {
    auto r = call("GetTime", json::object(), t);
    EXPECT_EQ(r.http, 401) << t;
    // Either error is accepted because the empty text counts as no ticket at all, while the others
    // count as a wrong one.
    EXPECT_TRUE(errorOf(r) == "InvalidSessionTicket" || errorOf(r) == "NotAuthenticated") << t;
  }

  // A backend with another key (another deployment) refuses it.
  BackendOptions other = options;
  // Everything else is copied, including the shared clock and the store, so the ticket has not
  // expired here and the player exists. Only the key can be the cause of the refusal.
  other.ticket_key = "another deployment's key";
  Backend stranger(*store, other);
  EXPECT_EQ(stranger.handle("GetTime", "{}", "application/json", ticket, false).http_status, 401);

  // Valid until its lifetime has passed on the server's clock, not after.
  now->store(now->load() + 3599);
  EXPECT_EQ(call("GetTime", json::object(), ticket).http, 200);
  // The clock now stands 3599 + 2 = 3601 seconds after the login, just past the lifetime of 3600.
  now->store(now->load() + 2);
  auto expired = call("GetTime", json::object(), ticket);
  EXPECT_EQ(expired.http, 401);
  EXPECT_EQ(errorOf(expired), "InvalidSessionTicket");
}

TEST_P(BackendTest, ASecondInstanceOnTheSameDatabaseSharesEverything) {
  // Two backends, each with its own connection, on one database: what one
  // hands out or stores, the other honours and shows.
  std::string location;
  std::filesystem::path dir;
  if (GetParam() == "sqlite") {
    dir = std::filesystem::temp_directory_path() /
          ("quillo-two-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    location = (dir / "shared.db").string();
  } else {
    location = testsupport::freshStore(GetParam(), {});
  }
  std::string error;
  auto store_a = Store::open(location, error);
  ASSERT_TRUE(store_a) << error;
  auto store_b = Store::open(location, error);
  ASSERT_TRUE(store_b) << error;
  BackendOptions options;
  options.password_iterations = 1000;
  options.client_writable_statistics.insert("Score");
  options.title_data = {{"ExamNumber", "7"}};
  Backend a(*store_a, options);
  options.title_data.clear();  // the second instance starts without the file
  Backend b(*store_b, options);
  auto on = [](Backend& be, const std::string& name, const json& body,
               const std::string& ticket = "") {
    auto r = be.handle(name, body.dump(), "application/json", ticket, false);
    return Reply{r.http_status, json::parse(r.body)};
  };

  auto login =
      on(a, "LoginWithAndroidDeviceID", {{"AndroidDeviceId", "x"}, {"CreateAccount", true}});
  ASSERT_EQ(login.http, 200) << login.body.dump();
  const std::string ticket = login.body["data"]["SessionTicket"];
  ASSERT_EQ(on(a, "UpdatePlayerStatistics",
               {{"Statistics", {{{"StatisticName", "Score"}, {"Value", 41}}}}}, ticket)
                .http,
            200);
  auto board = on(b, "GetLeaderboard", {{"StatisticName", "Score"}}, ticket);
  ASSERT_EQ(board.http, 200) << board.body.dump();
  ASSERT_EQ(board.body["data"]["Leaderboard"].size(), 1u);
  EXPECT_EQ(board.body["data"]["Leaderboard"][0]["StatValue"], 41);
  EXPECT_EQ(board.body["data"]["Leaderboard"][0]["PlayFabId"], login.body["data"]["PlayFabId"]);
  EXPECT_EQ(on(b, "GetTitleData", json::object(), ticket).body["data"]["Data"]["ExamNumber"], "7");

  // Changes made through one instance reach the other at once.
  b.setTitleData({{"ExamNumber", "8"}});
  EXPECT_EQ(on(a, "GetTitleData", json::object(), ticket).body["data"]["Data"]["ExamNumber"], "8");
  store_a->resetStatistic("Score");
  EXPECT_EQ(
      errorOf(on(b, "UpdatePlayerStatistics",
                 {{"Statistics", {{{"StatisticName", "Score"}, {"Value", 1}, {"Version", 0}}}}},
                 ticket)),
      "StatisticVersionClosedForWrites");
  EXPECT_TRUE(on(b, "GetLeaderboard", {{"StatisticName", "Score"}}, ticket)
                  .body["data"]["Leaderboard"]
                  .empty());

  // The same new device signing in on both at once gets one account.
  std::vector<std::thread> racers;
  std::vector<std::string> ids(8);
  for (int i = 0; i < 8; ++i) {
    racers.emplace_back([&, i] {
      auto r = (i % 2 ? a : b)
                   .handle("LoginWithAndroidDeviceID",
                           json{{"AndroidDeviceId", "racer"}, {"CreateAccount", true}}.dump(),
                           "application/json", "", false);
      ids[static_cast<std::size_t>(i)] =
          json::parse(r.body)["data"].value("PlayFabId", std::string("failed"));
    });
  }
  for (auto& t : racers) {
    t.join();
  }
  for (const auto& id : ids) {
    EXPECT_EQ(id, ids[0]);
  }
  EXPECT_NE(ids[0], "failed");
  EXPECT_EQ(store_b->playerCount(), 2u);

  // Equal values written through either instance keep their order of arrival.
  std::vector<std::int64_t> tied;
  for (int i = 0; i < 4; ++i) {
    Store& through = i % 2 ? *store_b : *store_a;
    auto p = through.createDevicePlayer("tie-" + std::to_string(i));
    ASSERT_TRUE(p);
    ASSERT_EQ(through.updateStatistics(p->row, {{"Tie", 50, std::nullopt}}), Store::StatResult::Ok);
    tied.push_back(p->row);
  }
  for (std::size_t i = 0; i < tied.size(); ++i) {
    auto mine = store_a->leaderboardAround("Tie", tied[i], 1);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].position, static_cast<std::int32_t>(i));
  }
  store_a.reset();
  store_b.reset();
  if (!dir.empty()) {
    std::filesystem::remove_all(dir);
  }
}

TEST_P(BackendTest, UnknownAddressTakesAsLongAsAWrongPassword) {
  BackendOptions options;
  make(options);
  // Costly enough to measure; make() sets the count, so set it after.
  options.password_iterations = 40000;
  backend.reset();
  std::string error;
  // Repeats the steps of make by hand, again with the old backend gone first, so that the higher
  // count stays in force.
  store = Store::open(freshLocation(), error);
  ASSERT_TRUE(store) << error;
  backend = std::make_unique<Backend>(*store, options);
  auto reg = call("RegisterPlayFabUser", {{"TitleId", BackendOptions{}.title_id},
                                          {"Email", "known@quillo.test"},
                                          {"Password", "right-password"},
                                          {"Username", "known"}});
  ASSERT_EQ(reg.http, 200) << reg.body.dump();
  // Returns the median of five failed logins, so one or two slow runs on a busy machine don't
  // decide the result. Each run must also give the same error, so the reply itself doesn't tell
  // whether the address exists. The default failed_login_limit must be high enough for these
  // repeated failures, or a lockout error would appear instead.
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
  // Only the lower side is checked, with a wide margin for noise: if a wrong password takes 30 ms,
  // an unknown address must take more than 10 ms. An answer given without hashing the password
  // would be far quicker than that.
  EXPECT_GT(unknown, wrong / 3) << "unknown " << unknown << " s, wrong password " << wrong << " s";
}

// Not parameterised, because only SQLite keeps its database in a file whose permissions the store
// can set.
TEST(StoreFile, IsOwnerOnly) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("quillo-store-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "devserver.db";
  // The mask keeps the permission bits for owner, group and others, and drops the special bits, so
  // the comparisons below are exact.
  auto bits = [](const std::filesystem::path& p) {
    return std::filesystem::status(p).permissions() & std::filesystem::perms::all;
  };
  {
    // The inner block closes the store before the file is inspected and before it is opened again.
    std::string error;
    auto store = Store::open(file.string(), error);
    ASSERT_TRUE(store) << error;
  }
  EXPECT_EQ(bits(file), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Gives group and others read access, to show that opening an existing file tightens it again
  // and not only that new files are created tight.
  std::filesystem::permissions(file, std::filesystem::perms(0644));
  {
    std::string error;
    auto store = Store::open(file.string(), error);
    ASSERT_TRUE(store) << error;
  }
  EXPECT_EQ(bits(file), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::remove_all(dir);
}

TEST_P(BackendTest, RegistrationValidatesAndEmailLoginNeverCreates) {
  // Each body has a single fault, so the expected error names that fault whatever order the fields
  // are checked in.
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
  // The refused registrations used this address and password, so this also shows that none of them
  // left an account behind.
  EXPECT_EQ(errorOf(call("LoginWithEmailAddress", {{"Email", "a@b.co"}, {"Password", "secret1"}})),
            "InvalidEmailOrPassword");

  auto ok = call("RegisterPlayFabUser",
                 {{"Email", "a@b.co"}, {"Password", "secret1"}, {"Username", "abc"}});
  ASSERT_EQ(ok.http, 200) << ok.body.dump();
  EXPECT_EQ(ok.body["data"]["Username"], "abc");
  // Only the address clashes, and only when case is ignored, since the user name is new. The next
  // check turns this round, with a new address and a user name that differs in case.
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

TEST_P(BackendTest, RepeatedWrongPasswordsLockTheAddressForAWhile) {
  // The backend's clock refers to this local variable, so the backend must not be called once the
  // test body has ended.
  double now = 1000.0;
  BackendOptions options;
  options.failed_login_limit = 3;
  options.failed_login_window_sec = 60.0;
  options.now_utc_sec = [&now] { return now; };
  make(options);
  ASSERT_EQ(call("RegisterPlayFabUser",
                 {{"Email", "lock@x.org"}, {"Password", "right-one"}, {"Username", "locked"}})
                .http,
            200);
  auto login = [&](const char* email, const char* password) {
    return call("LoginWithEmailAddress", {{"Email", email}, {"Password", password}});
  };
  // A success clears the count, so two slips and a right password lock nothing.
  EXPECT_EQ(errorOf(login("lock@x.org", "wrong")), "InvalidEmailOrPassword");
  EXPECT_EQ(errorOf(login("lock@x.org", "wrong")), "InvalidEmailOrPassword");
  EXPECT_EQ(login("lock@x.org", "right-one").http, 200);
  // Exactly the limit of three failures, each still answered as a wrong password. Had the two
  // earlier slips still counted, the first guess would have been the third failure and the second
  // would already have met the lockout error.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(errorOf(login("lock@x.org", "guess")), "InvalidEmailOrPassword") << i;
  }
  // Now even the right password is refused unheard, whatever the case of the address.
  auto refused = login("LOCK@x.org", "right-one");
  EXPECT_EQ(errorOf(refused), "FailedLoginAttemptRateLimitExceeded");
  EXPECT_EQ(refused.body["errorCode"], 1356);
  EXPECT_EQ(refused.http, 429);
  // An address nobody registered still gets the ordinary wrong-password error, so the lock on one
  // address does not spill over to another.
  EXPECT_EQ(login("other@x.org", "whatever").body["errorCode"], 1142) << "one address only";
  // 61 seconds on a window of 60, measured on the test's own clock, so nothing has to sleep.
  now += 61.0;
  EXPECT_EQ(login("lock@x.org", "right-one").http, 200) << "the window passed";
}

TEST_P(BackendTest, AddUsernamePasswordUpgradesADeviceAccountOnce) {
  auto [ticket, id] = device("d1");
  json creds = {{"Email", "me@x.org"}, {"Password", "hunter22"}, {"Username", "meme"}};
  auto added = call("AddUsernamePassword", creds, ticket);
  ASSERT_EQ(added.http, 200) << added.body.dump();
  EXPECT_EQ(added.body["data"]["Username"], "meme");
  // The address and user name are taken by now as well, but the error must say that the account
  // already has credentials.
  EXPECT_EQ(errorOf(call("AddUsernamePassword", creds, ticket)), "AccountAlreadyLinked");
  auto login = call("LoginWithEmailAddress", {{"Email", "me@x.org"}, {"Password", "hunter22"}});
  // Logging in by address leads to the same player id as the device login, so the credentials were
  // added to the existing account and no second one was made.
  EXPECT_EQ(login.body["data"]["PlayFabId"], id);
}

TEST_P(BackendTest, LeaderboardIsInRankOrderWithTiesByArrival) {
  // Holds the ticket and the player id of each device, in that order, with the index matching the
  // one in values.
  std::vector<std::pair<std::string, std::string>> players;
  // Two pairs of equal values, posted in index order, so that the board has ties to settle by
  // arrival.
  int values[] = {50, 70, 50, 90, 70};
  for (int i = 0; i < 5; ++i) {
    players.push_back(device("p" + std::to_string(i)));
    call("UpdateUserTitleDisplayName", {{"DisplayName", "name" + std::to_string(i)}},
         players[i].first);
    // Avatars run through 1 to 4 and start again, so the leader, index 3, gets 3 % 4 + 1 = 4,
    // which the check on the first row relies on.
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
  // Positions count from zero: 90 stands at 0, the earlier 70 at 1, and this player's later 70 at
  // 2.
  EXPECT_EQ(mine.body["data"]["Leaderboard"][0]["Position"], 2);
  EXPECT_EQ(mine.body["data"]["Leaderboard"][0]["PlayFabId"], players[4].second);
  // The window shifts inwards at the end of the board.
  auto last = call("GetLeaderboardAroundPlayer",
                   {{"StatisticName", "Score"}, {"MaxResultsCount", 3}}, players[2].first);
  ASSERT_EQ(last.body["data"]["Leaderboard"].size(), 3u);
  // This player is last, at position 4. A window of three centred there would cover 3 to 5, so it
  // moves back to 2 to 4 and still returns three rows.
  EXPECT_EQ(last.body["data"]["Leaderboard"][0]["Position"], 2);
  // A player without a value stands after the five who have one, with value 0.
  auto [fresh, fresh_id] = device("fresh");
  auto none = call("GetLeaderboardAroundPlayer",
                   {{"StatisticName", "Score"}, {"MaxResultsCount", 1}}, fresh);
  EXPECT_EQ(none.body["data"]["Leaderboard"][0]["PlayFabId"], fresh_id);
  EXPECT_EQ(none.body["data"]["Leaderboard"][0]["StatValue"], 0);
  // Five players hold positions 0 to 4, so the next free position is 5.
  EXPECT_EQ(none.body["data"]["Leaderboard"][0]["Position"], 5);
  // Paging and the count cap.
  auto page =
      call("GetLeaderboard",
           {{"StatisticName", "Score"}, {"StartPosition", 3}, {"MaxResultsCount", 1000}}, fresh);
  // Five ranked players less the three skipped leaves positions 3 and 4. The player who asks has
  // no value and doesn't appear in the plain board.
  ASSERT_EQ(page.body["data"]["Leaderboard"].size(), 2u);
  EXPECT_EQ(page.body["data"]["Leaderboard"][0]["Position"], 3);
}

TEST_P(BackendTest, StatisticsVersionsAndAggregation) {
  auto [ticket, id] = device("d1");
  // Takes the array of statistics and wraps it in the request, always for the same player.
  auto post = [&](json stats) {
    return call("UpdatePlayerStatistics", {{"Statistics", stats}}, ticket);
  };
  ASSERT_EQ(post({{{"StatisticName", "Wins"}, {"Value", 3}}}).http, 200);
  auto read = call("GetPlayerStatistics", json::object(), ticket);
  ASSERT_EQ(read.body["data"]["Statistics"].size(), 1u);
  EXPECT_EQ(read.body["data"]["Statistics"][0]["Value"], 3);
  EXPECT_EQ(read.body["data"]["Statistics"][0]["Version"], 0);

  // The current version goes from 0 to 1. From here a post for version 0 comes too late, one for
  // version 5 names a version that doesn't exist, and one for version 1 is accepted.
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

  // With Max, a post replaces the stored value only when it is higher, so 10 followed by 4 leaves
  // 10.
  store->defineStatistic("Best", quillo::devserver::Aggregation::Max);
  post({{{"StatisticName", "Best"}, {"Value", 10}}});
  post({{{"StatisticName", "Best"}, {"Value", 4}}});
  auto best = call("GetPlayerStatistics", {{"StatisticNames", {"Best"}}}, ticket);
  EXPECT_EQ(best.body["data"]["Statistics"][0]["Value"], 10);

  BackendOptions closed;
  closed.client_statistics = false;
  // The database is new after this, so the earlier ticket's player no longer exists and another
  // device has to log in.
  make(closed);
  auto [t2, id2] = device("d2");
  EXPECT_EQ(errorOf(call("UpdatePlayerStatistics",
                         {{"Statistics", {{{"StatisticName", "A"}, {"Value", 1}}}}}, t2)),
            "APINotEnabledForGameClientAccess");
}

TEST_P(BackendTest, ServerFunctionsStoreTheirStatistics) {
  auto [ticket, id] = device("d1");
  // Pairs each server function with the statistic it writes. The names differ, so the value has to
  // be looked up under the second one.
  struct Case {
    const char* function;
    const char* statistic;
  } cases[] = {{"UpdatePlayerStats", "PlayerHighScore"},
               {"UpdatePlayerLeagueStats", "PlayerLeagueScore"}};
  for (const auto& c : cases) {
    // Only highScore ends up in the statistic; the distinct value 1234 shows it was not taken from
    // one of the other parameters.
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
  // A function that doesn't exist fails the whole call with an error envelope, unlike a function
  // that runs and then fails.
  auto missing = call("ExecuteCloudScript", {{"FunctionName", "NoSuchFunction"}}, ticket);
  EXPECT_EQ(errorOf(missing), "CloudScriptNotFound");
}

TEST_P(BackendTest, TitleDataAndTime) {
  BackendOptions options;
  options.title_data = {{"StartTime", "10:00:00"}, {"ExamNumber", "7"}};
  // The quarter second has an exact binary form, so the expected text can end in exactly .250
  // without any rounding.
  options.now_utc_sec = [] { return 1577836800.25; };  // 2020-01-01 00:00:00.250 UTC
  make(options);
  auto [ticket, id] = device("d1");
  auto all = call("GetTitleData", json::object(), ticket);
  EXPECT_EQ(all.body["data"]["Data"].size(), 2u);
  EXPECT_EQ(all.body["data"]["Data"]["ExamNumber"], "7");
  auto some = call("GetTitleData", {{"Keys", {"StartTime", "Nope"}}}, ticket);
  // A key that doesn't exist is left out of the answer and is not an error. The extra parentheses
  // keep the macro from splitting the braces at a comma.
  EXPECT_EQ(some.body["data"]["Data"], (json{{"StartTime", "10:00:00"}}));
  EXPECT_EQ(call("GetTime", json::object(), ticket).body["data"]["Time"],
            "2020-01-01T00:00:00.250Z");
}

TEST_P(BackendTest, ConcurrentPlayersLoseNoStatistic) {
  // 8 threads with 10 players each make 80 players, and 20 posts for each of them make 1600
  // updates on one statistic.
  constexpr int kThreads = 8;
  constexpr int kPlayersPerThread = 10;
  constexpr int kPosts = 20;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    // The threads only count failures in an atomic, and the checks run after the join. The thread
    // number is captured by value because the loop goes on while the threads start.
    threads.emplace_back([&, t] {
      for (int p = 0; p < kPlayersPerThread; ++p) {
        std::string device = "c" + std::to_string(t) + "-" + std::to_string(p);
        auto login =
            backend->handle("LoginWithAndroidDeviceID",
                            json{{"AndroidDeviceId", device}, {"CreateAccount", true}}.dump(),
                            "application/json", "", false);
        if (login.http_status != 200) {
          ++failures;
          // Without a ticket the posts for this player could only fail too, so one failed login
          // counts once.
          continue;
        }
        std::string ticket = json::parse(login.body)["data"]["SessionTicket"];
        for (int i = 1; i <= kPosts; ++i) {
          // Encodes the thread and the post in one number: the last post of thread 3 is 3 * 1000 +
          // 20 = 3020. The remainder by 1000 gives the post back, which holds as long as kPosts
          // stays below 1000.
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
  // The limit of 100 is above the 80 players, so the whole board comes back and a missing player
  // would show in the size.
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
  // The check is static and gets only the password and the record, so the salt and the iteration
  // count have to come from the record itself.
  EXPECT_TRUE(quillo::devserver::PasswordHasher::verify("correct horse", a));
  EXPECT_FALSE(quillo::devserver::PasswordHasher::verify("correct horsf", a));
  // Records that can't be used: empty, cut off after the scheme, zero iterations, another scheme,
  // and a salt that isn't hexadecimal. Each must give false and not throw or match.
  for (const char* broken :
       {"", "pbkdf2-sha256$", "pbkdf2-sha256$0$00$00", "md5$1$aa$bb", "pbkdf2-sha256$1000$zz$00"}) {
    EXPECT_FALSE(quillo::devserver::PasswordHasher::verify("x", broken)) << broken;
  }
}

TEST_P(BackendTest, PlayerDataIsKeptPerPlayerWithVersionsAndLimits) {
  auto [ticket, id] = device("saver");
  auto [other_ticket, other_id] = device("other");
  auto get = [&](const std::string& t, json body = json::object()) {
    auto r = call("GetUserData", body, t);
    EXPECT_EQ(r.http, 200) << r.body.dump();
    return r.body["data"];
  };
  EXPECT_EQ(get(ticket)["DataVersion"], 0);
  EXPECT_TRUE(get(ticket)["Data"].empty());

  auto set = call("UpdateUserData", {{"Data", {{"a", "1"}, {"b", "2"}}}}, ticket);
  ASSERT_EQ(set.http, 200) << set.body.dump();
  EXPECT_EQ(set.body["data"]["DataVersion"], 1);
  // A null value and KeysToRemove both remove; the version goes up once per call.
  set = call(
      "UpdateUserData",
      {{"Data", {{"a", nullptr}, {"c", "3"}}}, {"KeysToRemove", {"b"}}, {"Permission", "Public"}},
      ticket);
  ASSERT_EQ(set.http, 200) << set.body.dump();
  EXPECT_EQ(set.body["data"]["DataVersion"], 2);
  const json data = get(ticket);
  EXPECT_EQ(data["DataVersion"], 2);
  ASSERT_EQ(data["Data"].size(), 1u) << data.dump();
  EXPECT_EQ(data["Data"]["c"]["Value"], "3");
  EXPECT_EQ(data["Data"]["c"]["Permission"], "Public");
  EXPECT_TRUE(data["Data"]["c"]["LastUpdated"].get<std::string>().ends_with("Z"));
  // Nothing newer than the version the caller holds: no data.
  EXPECT_TRUE(get(ticket, {{"IfChangedFromDataVersion", 2}})["Data"].empty());
  EXPECT_EQ(get(ticket, {{"IfChangedFromDataVersion", 1}})["Data"].size(), 1u);

  // Each player has their own data; another player sees only public keys.
  EXPECT_TRUE(get(other_ticket)["Data"].empty());
  call("UpdateUserData", {{"Data", {{"secret", "x"}}}}, ticket);
  const json seen = get(other_ticket, {{"PlayFabId", id}});
  EXPECT_TRUE(seen["Data"].contains("c"));
  EXPECT_FALSE(seen["Data"].contains("secret"));

  struct Bad {
    json body;
    std::string error;
  };
  json eleven = json::object();
  for (int i = 0; i < 11; ++i) {
    eleven["k" + std::to_string(i)] = "v";
  }
  const std::vector<Bad> bad = {
      {{{"Data", {{"big", std::string(10001, 'x')}}}}, "DataLengthExceeded"},
      {{{"Data", eleven}}, "TooManyKeys"},
      {{{"Data", {{"a", std::string("x\0y", 3)}}}}, "InvalidParams"},
      {{{"Data", {{std::string("a\0b", 3), "1"}}}}, "InvalidParams"},
      {{{"Data", {{"n", 5}}}}, "InvalidParams"},
      {{{"Data", "text"}}, "InvalidParams"},
      {{{"Data", {{"a", "1"}}}, {"Permission", "Everyone"}}, "InvalidParams"},
  };
  // The numbers the official SDKs know these errors by.
  const std::map<std::string, int> codes = {
      {"DataLengthExceeded", 1146}, {"TooManyKeys", 1147}, {"InvalidParams", 1000}};
  for (const auto& b : bad) {
    auto r = call("UpdateUserData", b.body, ticket);
    const std::string what = b.body.dump().substr(0, 80);
    EXPECT_EQ(r.http, 400) << what;
    EXPECT_EQ(errorOf(r), b.error) << what;
    EXPECT_EQ(r.body.value("errorCode", 0), codes.at(b.error)) << what;
  }
  // A refused update leaves the data and its version as they were.
  EXPECT_EQ(get(ticket)["DataVersion"], 3);
  EXPECT_FALSE(get(ticket)["Data"].contains("big"));
  EXPECT_EQ(call("UpdateUserData", {{"Data", {{"a", "1"}}}}).http, 401);
}

TEST_P(BackendTest, DataSurvivesReopening) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("quillo-store-" + std::to_string(std::random_device{}()) + ".db");
  const std::string location =
      GetParam() == "sqlite" ? path.string() : testsupport::freshStore(GetParam(), {});
  std::string error;
  std::string id;
  {
    auto reopened = Store::open(location, error);
    ASSERT_TRUE(reopened) << error;
    auto p = reopened->createDevicePlayer("dev");
    ASSERT_TRUE(p);
    id = p->playfab_id;
    ASSERT_TRUE(reopened->setDisplayName(p->row, "Keeper"));
    reopened->updateStatistics(p->row, {{"S", 5, std::nullopt}});
    ASSERT_EQ(
        reopened->updateUserData(p->row, {{"save", "kept"}}, {}, "Private", 100, 1 << 20).version,
        1u);
  }
  {
    auto reopened = Store::open(location, error);
    ASSERT_TRUE(reopened) << error;
    auto p = reopened->playerByDevice("dev");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->playfab_id, id);
    EXPECT_EQ(p->display_name, "Keeper");
    auto board = reopened->leaderboard("S", 0, 10);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].value, 5);
    auto data = reopened->userData(p->row);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->version, 1u);
    EXPECT_EQ(data->entries["save"].value, "kept");
    EXPECT_EQ(reopened->schemaVersion(), quillo::devserver::latestSchemaVersion());
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(path.string() + suffix);
  }
}

TEST_P(BackendTest, RanksMatchAPlainSortAcrossValueRangesAndChanges) {
  // Values either side of the counters' range edges (256 and 65536 wide), the
  // extremes of the type, negatives and many ties; players move between
  // ranges, and a reset starts a board of its own.
  const std::int32_t values[] = {std::numeric_limits<std::int32_t>::min(),
                                 -65537,
                                 -65536,
                                 -257,
                                 -256,
                                 -1,
                                 0,
                                 1,
                                 255,
                                 256,
                                 257,
                                 65535,
                                 65536,
                                 65792,
                                 1'000'000,
                                 std::numeric_limits<std::int32_t>::max()};
  constexpr int kPlayers = 40;
  // The store's own key for each player, indexed by the player number of the loops below.
  std::vector<std::int64_t> rows;
  for (int i = 0; i < kPlayers; ++i) {
    auto p = store->createDevicePlayer("rank-" + std::to_string(i));
    ASSERT_TRUE(p);
    rows.push_back(p->row);
  }
  // What decides a rank: the value first, then the number that records when the player reached it.
  struct Entry {
    std::int32_t value;
    long seq;
  };
  // A plain copy of what the board should hold, keyed by player row. It changes with every post,
  // and check compares the store's answers with a sort of it.
  std::map<std::int64_t, Entry> model;
  long seq = 0;
  // The constant seed makes every run use the same sequence of posts, so a failure can be
  // repeated.
  std::mt19937 rng(7);
  // Sorts the model, then checks the store against it three ways for each player: the row on the
  // full board, the window of one and the window of five. The round number is printed so that a
  // failure can be placed.
  auto check = [&](int round) {
    std::vector<std::pair<std::int64_t, Entry>> order(model.begin(), model.end());
    // Higher values come first, and among equal values the one that arrived earlier.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
      return a.second.value != b.second.value ? a.second.value > b.second.value
                                              : a.second.seq < b.second.seq;
    });
    // The limit is above the 40 players, so this is the whole board and its size must equal the
    // model's.
    auto board = store->leaderboard("R", 0, 100);
    ASSERT_EQ(board.size(), order.size()) << round;
    for (std::size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(board[i].value, order[i].second.value) << round << " at " << i;
      auto mine = store->leaderboardAround("R", order[i].first, 1);
      ASSERT_EQ(mine.size(), 1u);
      EXPECT_EQ(mine[0].position, static_cast<std::int32_t>(i)) << round;
      EXPECT_EQ(mine[0].playfab_id, board[i].playfab_id) << round << " at " << i;
      auto window = store->leaderboardAround("R", order[i].first, 5);
      // While fewer than five players have a value the window is the whole board; otherwise it has
      // five rows even at either end.
      ASSERT_EQ(window.size(), std::min<std::size_t>(5, order.size())) << round;
      // Each row must be the one the full board has at that position, and the positions must run
      // on without a gap.
      for (std::size_t k = 0; k < window.size(); ++k) {
        const auto at = static_cast<std::size_t>(window[k].position);
        EXPECT_EQ(window[k].playfab_id, board[at].playfab_id) << round;
        if (k > 0) {
          EXPECT_EQ(window[k].position, window[k - 1].position + 1);
        }
      }
    }
  };
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < kPlayers; ++i) {
      // Leaves out about a third of the players in each round, so some have no value at first and
      // others keep an old one while their neighbours move.
      if (rng() % 3 == 0) {
        continue;
      }
      // With 40 players and only 16 values, ties are certain once more than 16 players have
      // posted.
      const std::int32_t v = values[rng() % std::size(values)];
      ASSERT_EQ(store->updateStatistics(rows[i], {{"R", v, std::nullopt}}), Store::StatResult::Ok);
      auto it = model.find(rows[i]);
      // Mirrors the store's rule for ties: a first or changed value gets a new arrival number, and
      // posting the same value again keeps the old one. A player at 256 who posts 256 again
      // therefore stays ahead of those who reached 256 later.
      if (it == model.end()) {
        model[rows[i]] = {v, ++seq};
      } else if (it->second.value != v) {
        it->second = {v, ++seq};
      }
    }
    check(round);
    // The last two rounds then build the new board from nothing. The arrival counter is not set
    // back, which does no harm because only the order of its numbers matters.
    if (round == 3) {
      store->resetStatistic("R");
      model.clear();
      EXPECT_TRUE(store->leaderboard("R", 0, 10).empty());
    }
  }
}

TEST_P(BackendTest, ALostDatabaseIsAServerErrorNeverASuccess) {
  if (GetParam() != "postgres") {
    GTEST_SKIP() << "only a database server can go away under a running store";
  }
  // A fresh store of its own, whose tables are then taken away underneath it.
  const std::string location = testsupport::freshStore(GetParam(), {});
  std::string error;
  auto own = Store::open(location, error);
  ASSERT_TRUE(own) << error;
  BackendOptions options;
  options.password_iterations = 1000;
  options.client_writable_statistics.insert("S");
  Backend be(*own, options);
  auto on = [&](const std::string& name, const json& body, const std::string& ticket = "") {
    auto r = be.handle(name, body.dump(), "application/json", ticket, false);
    return Reply{r.http_status, json::parse(r.body)};
  };
  auto login = on("LoginWithAndroidDeviceID", {{"AndroidDeviceId", "d"}, {"CreateAccount", true}});
  ASSERT_EQ(login.http, 200);
  const std::string ticket = login.body["data"]["SessionTicket"];
  const std::string schema = location.substr(location.find("search_path%3D") + 14);
  ASSERT_TRUE(testsupport::sharedPostgres().sql("DROP SCHEMA " + schema + " CASCADE"));

  testsupport::LogCapture log;
  const std::pair<std::string, json> calls[] = {
      {"UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", "S"}, {"Value", 1}}}}}},
      {"GetPlayerStatistics", json::object()},
      {"GetLeaderboard", {{"StatisticName", "S"}}},
      {"GetLeaderboardAroundPlayer", {{"StatisticName", "S"}}},
      {"UpdateAvatarUrl", {{"ImageUrl", "2"}}},
      {"GetTitleData", json::object()},
      {"UpdateUserData", {{"Data", {{"k", "v"}}}}},
      {"GetUserData", json::object()},
      {"LoginWithAndroidDeviceID", {{"AndroidDeviceId", "d"}, {"CreateAccount", true}}},
  };
  for (const auto& [name, body] : calls) {
    auto r = on(name, body, ticket);
    EXPECT_EQ(r.http, 500) << name << ": " << r.body.dump();
    EXPECT_EQ(errorOf(r), "InternalServerError") << name;
  }
  EXPECT_TRUE(log.contains("database")) << "no log line names the database";
}

TEST_P(BackendTest, BoardsComeFromTheReplicaAndFromThePrimaryWhenItIsDown) {
  if (GetParam() != "postgres") {
    GTEST_SKIP() << "read replicas are a PostgreSQL set-up";
  }
  // The "replica" here is another database whose board differs, so it shows
  // which one answered.
  const std::string replica = testsupport::freshStore(GetParam(), {});
  std::string error;
  {
    // Filled and closed before the primary is opened, with a value, 999, that the primary never
    // holds.
    auto r = Store::open(replica, error);
    ASSERT_TRUE(r) << error;
    auto p = r->createDevicePlayer("on-the-replica");
    ASSERT_TRUE(p);
    ASSERT_EQ(r->updateStatistics(p->row, {{"S", 999, std::nullopt}}), Store::StatResult::Ok);
  }
  // Each call makes a new, empty primary; only the location used for reading boards comes from the
  // caller.
  auto openWith = [&](const std::string& board_replica) {
    quillo::devserver::StoreOptions options;
    options.board_replica = board_replica;
    return Store::open(testsupport::freshStore(GetParam(), {}), error, options);
  };
  auto primary = openWith(replica);
  ASSERT_TRUE(primary) << error;
  auto me = primary->createDevicePlayer("me");
  ASSERT_TRUE(me);
  ASSERT_EQ(primary->updateStatistics(me->row, {{"S", 5, std::nullopt}}), Store::StatResult::Ok);
  ASSERT_EQ(primary->leaderboard("S", 0, 10).size(), 1u);
  // The primary was given 5 and the replica 999, so the value shows that the board was read from
  // the replica.
  EXPECT_EQ(primary->leaderboard("S", 0, 10)[0].value, 999);
  EXPECT_EQ(primary->statistics(me->row, {}).at(0).value, 5);  // own values: the primary

  testsupport::LogCapture log;
  // The host is a path, which PostgreSQL takes as a socket directory, and this one doesn't exist.
  // Opening must still succeed, since the replica only serves boards. The log capture is already
  // running, so a message from the opening is caught too.
  auto fallback = openWith("postgresql:///postgres?host=/nonexistent-quillo&user=quillo");
  ASSERT_TRUE(fallback) << error;
  auto other = fallback->createDevicePlayer("me");
  ASSERT_TRUE(other);
  ASSERT_EQ(fallback->updateStatistics(other->row, {{"S", 7, std::nullopt}}),
            Store::StatResult::Ok);
  // Repeated so that the fallback is tested for later reads as well as the first, and for both the
  // plain board and the window around a player.
  for (int i = 0; i < 3; ++i) {
    auto board = fallback->leaderboard("S", 0, 10);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].value, 7);
    EXPECT_EQ(fallback->leaderboardAround("S", other->row, 1).at(0).value, 7);
  }
  EXPECT_TRUE(log.contains("board replica unavailable"));
}

TEST_P(BackendTest, ANulInAnyTextIsRefusedAndNothingIsStored) {
  auto [ticket, id] = device("d1");
  const std::string nul("a\0b", 3);
  struct Case {
    const char* call;
    json body;
    bool signed_in;
  } cases[] = {
      {"LoginWithAndroidDeviceID",
       {{"AndroidDeviceId", "dev" + nul}, {"CreateAccount", true}},
       false},
      {"LoginWithEmailAddress", {{"Email", "x" + nul + "@y.org"}, {"Password", "secret1"}}, false},
      {"RegisterPlayFabUser",
       {{"Email", "n@y.org"}, {"Username", "user" + nul}, {"Password", "secret1"}},
       false},
      {"UpdateUserTitleDisplayName", {{"DisplayName", "name" + nul}}, true},
      {"UpdatePlayerStatistics",
       {{"Statistics", {{{"StatisticName", "Score" + nul}, {"Value", 1}}}}},
       true},
      {"GetPlayerStatistics", {{"StatisticNames", {"Score" + nul}}}, true},
      {"UpdateUserData", {{"Data", {{"k", "v" + nul}}}}, true},
      {"ExecuteCloudScript",
       {{"FunctionName", "ReportWord"},
        {"FunctionParameter", {{"word", "کتاب" + nul}, {"level", 1}}}},
       true},
  };
  for (const auto& c : cases) {
    auto r = call(c.call, c.body, c.signed_in ? ticket : "");
    EXPECT_EQ(r.http, 400) << c.call;
    EXPECT_EQ(errorOf(r), "InvalidParams") << c.call;
    EXPECT_EQ(r.body.value("errorCode", 0), 1000) << c.call;
  }
  EXPECT_EQ(store->playerCount(), 1u);
  EXPECT_TRUE(store->statistics(1, {}).empty());
  EXPECT_TRUE(store->userData(1)->entries.empty());
  EXPECT_TRUE(store->wordReports(10).empty());
}

TEST_P(BackendTest, APlayersDataAllTogetherIsCapped) {
  // The per-call limits alone let a player fill the disk a few keys at a time.
  auto [ticket, id] = device("d1");
  const std::string value(10000, 'x');
  auto write = [&](int from) {
    json data = json::object();
    for (int k = from; k < from + 6; ++k) {  // a body under the 64 KiB cap
      data["key" + std::to_string(k)] = value;
    }
    return call("UpdateUserData", {{"Data", data}}, ticket);
  };
  for (int i = 0; i < 17; ++i) {
    ASSERT_EQ(write(i * 6).http, 200) << "call " << i;  // 1,020,000 bytes and the keys
  }
  auto over = write(102);
  EXPECT_EQ(errorOf(over), "DataLengthExceeded");
  EXPECT_EQ(over.body["errorCode"], 1146);
  EXPECT_EQ(store->userData(1)->entries.size(), 102u) << "nothing of the refused call is kept";
  // Room made by removing keys can be used again, in the same call.
  json swap = {{"KeysToRemove", {"key0", "key1", "key2", "key3"}},
               {"Data", {{"new", value}, {"newer", value}}}};
  EXPECT_EQ(call("UpdateUserData", swap, ticket).http, 200);
}

TEST_P(BackendTest, LoginsTellThePreviousLoginTime) {
  auto first =
      call("LoginWithAndroidDeviceID", {{"AndroidDeviceId", "d"}, {"CreateAccount", true}});
  EXPECT_FALSE(first.body["data"].contains("LastLoginTime")) << "no login before the first";
  auto second =
      call("LoginWithAndroidDeviceID", {{"AndroidDeviceId", "d"}, {"CreateAccount", true}});
  const std::string last = second.body["data"].value("LastLoginTime", "");
  ASSERT_EQ(last.size(), 24u) << second.body.dump();
  EXPECT_TRUE(last.ends_with("Z"));
  EXPECT_EQ(last.substr(0, 2), "20");
}

TEST_P(BackendTest, OlderPasswordRecordsAreRehashedAtTheNextSignIn) {
  EXPECT_EQ(BackendOptions{}.password_iterations, 600000);
  EXPECT_EQ(quillo::devserver::PasswordHasher::iterationsOf(
                quillo::devserver::PasswordHasher().hash("x")),
            600000);
  ASSERT_EQ(call("RegisterPlayFabUser",
                 {{"Email", "old@x.org"}, {"Password", "right-one"}, {"Username", "olduser"}})
                .http,
            200);
  auto iterations = [&] {
    return quillo::devserver::PasswordHasher::iterationsOf(
        store->playerByEmail("old@x.org")->password_record);
  };
  ASSERT_EQ(iterations(), 1000);
  // The same database under a server that asks more of new records.
  BackendOptions stronger;
  stronger.password_iterations = 3000;
  Backend raised(*store, stronger);
  auto login = [&](const char* password) {
    auto r = raised.handle("LoginWithEmailAddress",
                           json{{"Email", "old@x.org"}, {"Password", password}}.dump(),
                           "application/json", "", false);
    return r.http_status;
  };
  EXPECT_EQ(login("wrong-one"), 400);
  EXPECT_EQ(iterations(), 1000) << "a wrong password changes nothing";
  EXPECT_EQ(login("right-one"), 200);
  EXPECT_EQ(iterations(), 3000);
  EXPECT_EQ(login("right-one"), 200) << "the new record holds the same password";
}

TEST_P(BackendTest, ALinkedCustomIdSignsInToTheAccountUntilUnlinked) {
  ASSERT_EQ(call("RegisterPlayFabUser",
                 {{"Email", "me@x.org"}, {"Password", "right-one"}, {"Username", "meuser"}})
                .http,
            200);
  auto email = call("LoginWithEmailAddress", {{"Email", "me@x.org"}, {"Password", "right-one"}});
  const std::string ticket = email.body["data"]["SessionTicket"];
  const std::string account = email.body["data"]["PlayFabId"];
  auto custom = [&](const std::string& id) {
    return call("LoginWithCustomID", {{"CustomId", id}, {"CreateAccount", false}});
  };
  EXPECT_EQ(errorOf(custom("key-1")), "AccountNotFound");
  ASSERT_EQ(call("LinkCustomID", {{"CustomId", "key-1"}}, ticket).http, 200);
  auto again = custom("key-1");
  ASSERT_EQ(again.http, 200);
  EXPECT_EQ(again.body["data"]["PlayFabId"], account);

  // Another account claims the key only with ForceLink.
  auto [other, other_id] = device("someone-else");
  EXPECT_EQ(call("LinkCustomID", {{"CustomId", "key-1"}}, other).body["errorCode"], 1012);
  EXPECT_EQ(custom("key-1").body["data"]["PlayFabId"], account);
  ASSERT_EQ(call("LinkCustomID", {{"CustomId", "key-1"}, {"ForceLink", true}}, other).http, 200);
  EXPECT_EQ(custom("key-1").body["data"]["PlayFabId"], other_id);
  EXPECT_EQ(errorOf(call("UnlinkCustomID", {{"CustomId", "key-1"}}, ticket)), "AccountNotLinked");
  ASSERT_EQ(call("UnlinkCustomID", {{"CustomId", "key-1"}}, other).http, 200);
  EXPECT_EQ(errorOf(custom("key-1")), "AccountNotFound");
  // The device's own account is still its own.
  EXPECT_EQ(device("someone-else").second, other_id);
}

INSTANTIATE_TEST_SUITE_P(Stores, BackendTest, ::testing::ValuesIn(testsupport::storesUnderTest()),
                         [](const auto& param_info) { return param_info.param; });

}  // namespace
