/*
 * Runs the connectivity probe against a fake transport with scripted answers, and once against the
 * dev server's own probe page. The probe asks for a page and reports online when a good answer
 * contains the marker text. Its callback is expected to run once, and for a request that was sent
 * it runs during a later poll, not inside run.
 */
#include "online/connectivity_probe.hpp"

#include "online_test_env.hpp"

namespace {

using quillo::online::ConnectivityProbe;
using testsupport::FakeHttpTransport;

TEST(ConnectivityProbeTest, OnlineOnlyWithTheMarker) {
  struct Case {
    const char* what;
    platform::HttpResponse response;
    bool online;
  } cases[] = {
      {"page with marker", FakeHttpTransport::ok("<html>quillo-online-ok</html>"), true},
      {"captive portal page", FakeHttpTransport::ok("<html>please log in</html>"), false},
      {"marker on an error page", FakeHttpTransport::ok("quillo-online-ok", 500), false},
      {"no answer", FakeHttpTransport::failure("Couldn't connect to server"), false},
  };
  for (const auto& c : cases) {
    FakeHttpTransport http;
    http.responder = [&](const platform::HttpRequest&) { return c.response; };
    int answers = 0;
    // Starting from the opposite of the expected value makes a callback that never writes its
    // result fail the check below.
    bool online = !c.online;
    ConnectivityProbe::run(http, "http://probe/net/status", "quillo-online-ok", [&](bool ok) {
      ++answers;
      online = ok;
    });
    EXPECT_EQ(answers, 0) << c.what;
    http.poll();
    EXPECT_EQ(answers, 1) << c.what;
    EXPECT_EQ(online, c.online) << c.what;
    ASSERT_EQ(http.sent.size(), 1u);
    const std::string& url = http.sent[0].url;
    auto at = url.find("?p=");
    ASSERT_NE(at, std::string::npos) << url;
    // Skips the three characters of "?p=" and reads the digits after them. The number changes the
    // address between requests, and the accepted range is 1000 to 2999.
    int nonce = std::stoi(url.substr(at + 3));
    EXPECT_GE(nonce, 1000);
    EXPECT_LE(nonce, 2999);
  }
}

TEST(ConnectivityProbeTest, NoNetworkFailsWithoutARequest) {
  FakeHttpTransport http;
  int answers = 0;
  // The weights tell the outcomes apart in one number: a single failure gives 1, two failures give
  // 2 and a success adds 100. The last argument reports that there is no network.
  ConnectivityProbe::run(
      http, "http://probe/net/status", "m", [&](bool ok) { answers += ok ? 100 : 1; },
      [] { return false; });
  http.poll();
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(http.sent.empty());
}

// A suite name of its own is needed because GoogleTest does not allow TEST and TEST_F to share
// one.
class ConnectivityProbeDevServerTest : public onlinetest::OnlineTest {};

TEST_F(ConnectivityProbeDevServerTest, DevServerProbePageIsOnline) {
  int answers = 0;
  bool online = false;
  ConnectivityProbe::run(http, settings.probe_url, settings.probe_marker, [&](bool ok) {
    ++answers;
    online = ok;
  });
  // The wait ends on the first answer of either kind, so the value is checked separately
  // afterwards.
  ASSERT_TRUE(testsupport::pumpUntil(http, [&] { return answers > 0; }));
  EXPECT_TRUE(online);
}

}  // namespace
