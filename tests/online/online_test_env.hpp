#pragma once

#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "online/online_settings.hpp"
#include "online/playfab_client.hpp"
#include "platform/curl_http_client.hpp"
#include "platform/data_paths.hpp"
#include "platform/settings.hpp"
#include "support/devserver_fixture.hpp"
#include "support/fake_http_transport.hpp"
#include "support/log_capture.hpp"

namespace onlinetest {

// Fresh in-memory settings stores for one test.
class ScopedStores {
 public:
  // The installed settings are process-wide, so two of these must not be alive at once: the first
  // to go would uninstall the stores for both.
  ScopedStores() { platform::Settings::install(platform::Settings::openInMemory()); }
  ~ScopedStores() { platform::Settings::uninstall(); }
  platform::ObscuredStore& obscured() { return platform::Settings::current().obscured(); }
  platform::PlainStore& plain() { return platform::Settings::current().plain(); }
};

// The outcome of one call: exactly one of the two is set once it has answered.
template <typename R>
struct Outcome {
  // The callbacks keep a pointer to this object, so it must stay in place until the answer arrives
  // or the client is gone. The counter goes past 1 if a call answers twice, which the two
  // optionals alone would not show.
  std::optional<R> ok;
  std::optional<quillo::online::PlayFabError> failed;
  int answers = 0;
  bool done() const { return answers > 0; }
  quillo::online::PlayFabSuccess<R> onOk() {
    return [this](const R& r) {
      ok = r;
      ++answers;
    };
  }
  quillo::online::PlayFabFailure onFail() {
    return [this](const quillo::online::PlayFabError& e) {
      failed = e;
      ++answers;
    };
  }
};

// A dev server, a real HTTP client and a PlayFab client pointed at it.
class OnlineTest : public ::testing::Test {
 protected:
  OnlineTest() {
    platform::DataPaths::setDataDir(server.dir());  // device id and secrets stay in the temp folder
    settings.useServer(server.url());
    settings.title_id = "QD01";
    quillo::online::configure(settings);
  }
  ~OnlineTest() override {
    quillo::online::configure({});
    platform::DataPaths::reset();
  }

  // True means answered, by success or by failure; false means the time ran out.
  template <typename R>
  bool wait(const Outcome<R>& o, double max_sec = 20.0) {
    return testsupport::pumpUntil(
        http, [&] { return o.done(); }, max_sec);
  }
  // Waits for the requests of every client that shares http, not just those of one call.
  bool settle(double max_sec = 20.0) {
    return testsupport::pumpUntil(
        http, [&] { return http.pending() == 0; }, max_sec);
  }
  quillo::online::LoginResult loginDevice(quillo::online::PlayFabClient& c, const std::string& id) {
    // Uses EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
    // value. After a failure the caller gets an empty LoginResult, so its PlayFabId is worth
    // checking.
    Outcome<quillo::online::LoginResult> o;
    c.LoginWithAndroidDeviceID({id, true, {}, {}}, o.onOk(), o.onFail());
    EXPECT_TRUE(wait(o));
    EXPECT_TRUE(o.ok) << (o.failed ? o.failed->GenerateErrorReport() : "no answer");
    return o.ok.value_or(quillo::online::LoginResult{});
  }

  ScopedStores stores;
  // "Unrelated" stands for a statistic another version of the game writes.
  testsupport::DevServerInstance server{[](quillo::devserver::DevServerOptions& o) {
    o.backend.client_writable_statistics.insert("Unrelated");
  }};
  platform::CurlHttpClient http;
  quillo::online::OnlineSettings settings;
  quillo::online::PlayFabClient client{http, &settings};
};

}  // namespace onlinetest
