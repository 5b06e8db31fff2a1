/*
 * Drives the PlayFab client over real HTTP, against the dev server for normal calls and errors and
 * against a small fake server for broken or stalled answers. Each call gets an Outcome whose
 * callbacks run while the transport is polled. Calls that depend on one another are separated by a
 * wait, because requests in flight together have no fixed order. A client reads its address
 * through a pointer to settings, so tests redirect it by changing that object or by giving a
 * client its own copy.
 */
#include <condition_variable>
#include <thread>

#include <httplib.h>

#include "online/playfab_codec.hpp"
#include "online_test_env.hpp"

namespace {

using namespace quillo::online;
using onlinetest::Outcome;

class PlayFabClientTest : public onlinetest::OnlineTest {};

TEST_F(PlayFabClientTest, EveryCallSucceedsAgainstTheDevServer) {
  server.server().backend().setTitleData({{"PrizeMountText", "جایزه"}, {"ExamNumber", "4"}});
  // This sign-in gives the client the session that the calls below need.
  LoginResult login = loginDevice(client, "device-all-calls");
  ASSERT_FALSE(login.PlayFabId.empty());
  EXPECT_TRUE(client.IsClientLoggedIn());
  EXPECT_EQ(client.playFabId(), login.PlayFabId);

  Outcome<UpdateUserTitleDisplayNameResult> name;
  client.UpdateUserTitleDisplayName({"Quillo"}, name.onOk(), name.onFail());
  Outcome<EmptyResult> avatar;
  client.UpdateAvatarUrl({"3"}, avatar.onOk(), avatar.onFail());
  Outcome<EmptyResult> stats;
  client.UpdatePlayerStatistics({{{"PlayerLevel", 5, {}}, {"PlayerHighScore", 900, {}}}},
                                stats.onOk(), stats.onFail());
  // The three updates may finish in any order, but they must all be done before the reads, which
  // expect the name, avatar and scores to be there.
  ASSERT_TRUE(wait(name) && wait(avatar) && wait(stats));
  ASSERT_TRUE(name.ok) << name.failed->GenerateErrorReport();
  EXPECT_EQ(name.ok->DisplayName, "Quillo");
  EXPECT_TRUE(avatar.ok);
  EXPECT_TRUE(stats.ok);

  Outcome<GetPlayerStatisticsResult> read;
  client.GetPlayerStatistics({}, read.onOk(), read.onFail());
  Outcome<GetLeaderboardResult> board;
  // Asks for up to 20 entries from position 0, with profile details, so that the avatar set above
  // comes back in the entry.
  client.GetLeaderboard({"PlayerHighScore", 0, 20, PlayerProfileViewConstraints{true, true}},
                        board.onOk(), board.onFail());
  Outcome<GetLeaderboardResult> around;
  client.GetLeaderboardAroundPlayer(
      {"PlayerHighScore", 1, PlayerProfileViewConstraints{true, true}, {}}, around.onOk(),
      around.onFail());
  Outcome<GetTitleDataResult> title;
  client.GetTitleData({}, title.onOk(), title.onFail());
  Outcome<GetTimeResult> time;
  client.GetTime({}, time.onOk(), time.onFail());
  ASSERT_TRUE(wait(read) && wait(board) && wait(around) && wait(title) && wait(time));
  // Only after the reads: the server function adds a statistic of its own,
  // and requests in flight together may be served in any order.
  Outcome<ExecuteCloudScriptResult> script;
  client.ExecuteCloudScript({"UpdatePlayerLeagueStats", {{"highScore", 77}}, true}, script.onOk(),
                            script.onFail());
  ASSERT_TRUE(wait(script));

  ASSERT_TRUE(read.ok);
  // The two statistics sent above and no more, which holds because the server function has not run
  // when this is read.
  ASSERT_EQ(read.ok->Statistics.size(), 2u);
  ASSERT_TRUE(board.ok);
  // A single player has a high score on this fresh server, so the board has one entry, at position
  // 0 since positions count from zero.
  ASSERT_EQ(board.ok->Leaderboard.size(), 1u);
  const auto& top = board.ok->Leaderboard[0];
  EXPECT_EQ(top.Position, 0);
  EXPECT_EQ(top.StatValue, 900);
  EXPECT_EQ(top.DisplayName, "Quillo");
  ASSERT_TRUE(top.Profile);
  EXPECT_EQ(top.Profile->AvatarUrl, "3");
  ASSERT_TRUE(around.ok);
  EXPECT_EQ(around.ok->Leaderboard.at(0).PlayFabId, login.PlayFabId);
  ASSERT_TRUE(title.ok);
  EXPECT_EQ(title.ok->Data.at("PrizeMountText"), "جایزه");
  ASSERT_TRUE(time.ok);
  // The bound is 2020-01-01T00:00:00Z in milliseconds. A time given in seconds by mistake would be
  // about a thousand times too small and fail.
  EXPECT_GT(time.ok->TimeUnixMs, 1577836800000LL);
  ASSERT_TRUE(script.ok) << script.failed->GenerateErrorReport();
  EXPECT_TRUE(script.ok->FunctionResult["messageValue"].is_string());

  Outcome<RegisterPlayFabUserResult> reg;
  client.RegisterPlayFabUser({"new@quillo.test", "secret99", "newbie", {}}, reg.onOk(),
                             reg.onFail());
  ASSERT_TRUE(wait(reg));
  ASSERT_TRUE(reg.ok) << reg.failed->GenerateErrorReport();
  Outcome<LoginResult> email;
  client.LoginWithEmailAddress({"new@quillo.test", "secret99"}, email.onOk(), email.onFail());
  ASSERT_TRUE(wait(email));
  ASSERT_TRUE(email.ok);
  // Both calls lead to the same account, so the e-mail login found the one just registered.
  EXPECT_EQ(email.ok->PlayFabId, reg.ok->PlayFabId);

  // Switches the client to a new device account, so the user name and e-mail are attached to an
  // account that has neither yet.
  loginDevice(client, "device-to-attach");
  Outcome<AddUsernamePasswordResult> attach;
  client.AddUsernamePassword({"attached@quillo.test", "secret99", "attacher"}, attach.onOk(),
                             attach.onFail());
  ASSERT_TRUE(wait(attach));
  ASSERT_TRUE(attach.ok) << attach.failed->GenerateErrorReport();
  EXPECT_EQ(attach.ok->Username, "attacher");
}

TEST_F(PlayFabClientTest, BackendErrorsReachTheFailureCallbackWithNameCodeAndMessage) {
  loginDevice(client, "first");
  Outcome<UpdateUserTitleDisplayNameResult> mine;
  client.UpdateUserTitleDisplayName({"Unique"}, mine.onOk(), mine.onFail());
  // The first player must hold the name before the second asks for it, or either of them could win
  // it.
  ASSERT_TRUE(wait(mine));

  PlayFabClient other(http, &settings);
  loginDevice(other, "second");
  Outcome<UpdateUserTitleDisplayNameResult> taken;
  other.UpdateUserTitleDisplayName({"Unique"}, taken.onOk(), taken.onFail());
  Outcome<LoginResult> wrong;
  other.LoginWithEmailAddress({"nobody@quillo.test", "whatever1"}, wrong.onOk(), wrong.onFail());
  Outcome<ExecuteCloudScriptResult> script;
  // The high score is a text where the function is given a number elsewhere, which makes the
  // script fail on the server. The HTTP answer is still a 200, so the failure has to be found in
  // the body.
  other.ExecuteCloudScript({"UpdatePlayerStats", {{"highScore", "high"}}, true}, script.onOk(),
                           script.onFail());
  ASSERT_TRUE(wait(taken) && wait(wrong) && wait(script));

  // The errors are references to the optionals in the Outcomes above, which stay alive for the
  // whole table. The success flag is kept beside them so that a call that filled both sides would
  // be noticed.
  struct Case {
    const char* what;
    const std::optional<PlayFabError>& error;
    bool succeeded;
    const char* name;
    int code;
  } cases[] = {
      {"taken display name", taken.failed, taken.ok.has_value(), "NameNotAvailable", 1058},
      {"wrong e-mail login", wrong.failed, wrong.ok.has_value(), "InvalidEmailOrPassword", 1142},
      {"server function failure in a 200 answer", script.failed, script.ok.has_value(),
       "JavascriptException", 1099},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.succeeded) << c.what;
    ASSERT_TRUE(c.error) << c.what;
    EXPECT_EQ(c.error->error, c.name) << c.what;
    EXPECT_EQ(c.error->error_code, c.code) << c.what;
    EXPECT_FALSE(c.error->error_message.empty()) << c.what;
    EXPECT_NE(c.error->GenerateErrorReport().find(c.name), std::string::npos) << c.what;
  }
}

TEST_F(PlayFabClientTest, TicketsAreNeededAndCheckedByTheServer) {
  // No login yet: refused without a request, answered later.
  Outcome<GetTimeResult> before;
  client.GetTime({}, before.onOk(), before.onFail());
  // The failure must not arrive inside the call itself, so callers can finish their own set-up
  // before a callback runs.
  EXPECT_FALSE(before.done());
  ASSERT_TRUE(wait(before));
  ASSERT_TRUE(before.failed);
  EXPECT_EQ(before.failed->error, "NotAuthenticated");

  // A ticket from one server means nothing to another: the server rejects it.
  loginDevice(client, "ticket-holder");
  testsupport::DevServerInstance second;
  OnlineSettings elsewhere = settings;
  elsewhere.useServer(second.url());
  // Overwriting the object that the client points to sends it to the second server while it still
  // holds the first server's ticket.
  settings = elsewhere;
  Outcome<GetTimeResult> foreign;
  client.GetTime({}, foreign.onOk(), foreign.onFail());
  ASSERT_TRUE(wait(foreign));
  ASSERT_TRUE(foreign.failed);
  EXPECT_EQ(foreign.failed->error, "InvalidSessionTicket");
  // The HTTP status shows that the refusal came from the server, unlike the first case, which was
  // refused without a request.
  EXPECT_EQ(foreign.failed->http_code, 401);
  http.closeIdleConnections();  // lets the second server stop at once
}

// A server that answers every call with the same body, or stalls until released.
class FakeBackendServer {
 public:
  // The handler copies the status and body because it runs long after the constructor's parameters
  // are gone. The pattern matches any path under /Client/, so the answer does not depend on the
  // call.
  FakeBackendServer(int status, std::string body, bool stall = false) {
    server_.Post(R"(/Client/.*)", [=, this](const httplib::Request&, httplib::Response& res) {
      if (stall) {
        std::unique_lock lock(mutex_);
        // Waits for the destructor to release it, for at most 20 seconds. The condition guards
        // against waking up without a release.
        cv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
      }
      res.status = status;
      res.set_content(body, "application/json");
    });
    // Binding before the thread starts means the port is known, and written by one thread, before
    // url() is used.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Holds the constructor until the server accepts requests, so a test can call it at once.
    while (!server_.is_running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~FakeBackendServer() {
    {
      // The flag is set under the lock so that a handler cannot check it, miss the wake-up and
      // sleep on. Stalled handlers have to be let go before stop and join, or the join would wait
      // for them until their 20 seconds are over.
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
};

TEST_F(PlayFabClientTest, BrokenServersFailEveryCallAndNeverReportSuccess) {
  // A body that is not JSON gives JsonParseError whatever the HTTP status, as the 502 page shows.
  // Login data without a ticket is refused as well, because the client could not make later calls
  // with it. In the last case the HTTP status is 200 but the code of 400 inside the body decides.
  struct Case {
    const char* what;
    int status;
    std::string body;
    const char* error;
  } cases[] = {
      {"HTML instead of JSON", 200, "<html>hello</html>", "JsonParseError"},
      {"server error page", 502, "Bad gateway", "JsonParseError"},
      {"envelope without data shape", 200, R"({"code":200,"status":"OK","data":[1]})",
       "JsonParseError"},
      {"login data without a ticket", 200, R"({"code":200,"status":"OK","data":{"PlayFabId":"X"}})",
       "JsonParseError"},
      {"error reported as success", 200,
       R"({"code":400,"status":"BadRequest","error":"AccountBanned","errorCode":1002,"errorMessage":"banned"})",
       "AccountBanned"},
  };
  for (const auto& c : cases) {
    FakeBackendServer fake(c.status, c.body);
    // A copy of the settings leaves the fixture's own client pointed at the dev server.
    OnlineSettings s = settings;
    s.useServer(fake.url());
    PlayFabClient broken(http, &s);
    Outcome<LoginResult> login;
    broken.LoginWithAndroidDeviceID({"dev", true, {}, {}}, login.onOk(), login.onFail());
    ASSERT_TRUE(wait(login)) << c.what;
    EXPECT_FALSE(login.ok) << c.what;
    ASSERT_TRUE(login.failed) << c.what;
    EXPECT_EQ(login.failed->error, c.error) << c.what;
    // A failed login must not leave a half-made session behind.
    EXPECT_FALSE(broken.IsClientLoggedIn()) << c.what;
    // Idle connections are closed before the fake server is destroyed at the end of the round, so
    // they cannot delay its stop.
    http.closeIdleConnections();
  }
}

TEST_F(PlayFabClientTest, ServerDownIsAConnectionError) {
  OnlineSettings s = settings;
  // Nothing is expected to listen on port 1, so the connection is refused at once and no timeout
  // is involved.
  s.useServer("http://127.0.0.1:1");
  PlayFabClient down(http, &s);
  Outcome<LoginResult> login;
  down.LoginWithAndroidDeviceID({"dev", true, {}, {}}, login.onOk(), login.onFail());
  ASSERT_TRUE(wait(login));
  ASSERT_TRUE(login.failed);
  EXPECT_EQ(login.failed->error, "ConnectionError");
  EXPECT_EQ(login.failed->error_code, 2);
}

TEST_F(PlayFabClientTest, StalledServerHitsTheTotalTimeout) {
  FakeBackendServer stalled(200, R"({"code":200,"status":"OK","data":{}})", true);
  OnlineSettings s = settings;
  s.useServer(stalled.url());
  // The server would hold its answer for 20 seconds, so a failure within the 5 seconds waited
  // below must come from this limit.
  s.total_timeout_sec = 0.5;
  PlayFabClient slow(http, &s);
  Outcome<LoginResult> login;
  slow.LoginWithAndroidDeviceID({"dev", true, {}, {}}, login.onOk(), login.onFail());
  ASSERT_TRUE(wait(login, 5.0));
  ASSERT_TRUE(login.failed);
  EXPECT_EQ(login.failed->error, "ConnectionError");
  EXPECT_NE(login.failed->error_message.find("timed out"), std::string::npos);
  // Closing the timed-out request must not produce a second answer.
  EXPECT_EQ(login.answers, 1);
  http.closeIdleConnections();
}

// The real limits: a server that says nothing for longer than 15 s is given up
// on at 15 s (this test takes that long).
TEST_F(PlayFabClientTest, StalledServerHitsTheTimeoutAtTheRealLimits) {
  FakeBackendServer stalled(200, R"({"code":200,"status":"OK","data":{}})", true);
  OnlineSettings s = settings;
  s.useServer(stalled.url());
  // Checks the defaults first, so the test stops here if they change, and does not quietly measure
  // other limits.
  ASSERT_DOUBLE_EQ(s.total_timeout_sec, 15.0);
  ASSERT_DOUBLE_EQ(s.connect_timeout_sec, 5.0);
  PlayFabClient slow(http, &s);
  Outcome<LoginResult> login;
  slow.LoginWithAndroidDeviceID({"dev", true, {}, {}}, login.onOk(), login.onFail());
  // The 19 seconds lie between the client's limit of 15 and the server's own release at 20, so an
  // answer in that time is the client giving up and not the server waking.
  ASSERT_TRUE(wait(login, 19.0));
  ASSERT_TRUE(login.failed);
  EXPECT_EQ(login.failed->error, "ConnectionError");
  http.closeIdleConnections();
}

TEST_F(PlayFabClientTest, DestroyedClientNeverCallsBack) {
  Outcome<LoginResult> login;
  {
    // The scope ends with two answers outstanding: a login in flight, and a GetTime that is
    // refused without a request for want of a session but answered later. Destroying the client
    // must cancel both.
    PlayFabClient shortLived(http, &settings);
    shortLived.LoginWithAndroidDeviceID({"dev", true, {}, {}}, login.onOk(), login.onFail());
    shortLived.GetTime({}, nullptr, [&](const PlayFabError&) { ++login.answers; });
  }
  // Gives late answers time to arrive while the Outcome still exists, so a stray callback would be
  // counted.
  settle(5.0);
  EXPECT_EQ(login.answers, 0);
}

TEST_F(PlayFabClientTest, NoBackendConfiguredFailsWithoutARequest) {
  // Default settings have neither a server nor a title id, so no address can be formed. The caller
  // still hears of it through the failure callback.
  OnlineSettings empty;
  PlayFabClient nowhere(http, &empty);
  Outcome<LoginResult> login;
  nowhere.LoginWithAndroidDeviceID({"dev", true, {}, {}}, login.onOk(), login.onFail());
  ASSERT_TRUE(wait(login));
  ASSERT_TRUE(login.failed);
}

}  // namespace
