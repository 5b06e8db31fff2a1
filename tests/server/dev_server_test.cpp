#include "dev_server.hpp"

#include <fstream>
#include <regex>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "support/devserver_fixture.hpp"
#include "support/log_capture.hpp"
#include "support/store_under_test.hpp"

namespace {

using nlohmann::json;

// The HTTP server over each store under test.
class DevServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { QUILLO_SKIP_WITHOUT_STORE(GetParam()); }
  // Points the server at a fresh database of the kind under test.
  void useStore(quillo::devserver::DevServerOptions& o) {
    // For "sqlite" db_path keeps what the options already hold; another kind needs a location made
    // for it, and no folder is passed along.
    if (GetParam() != "sqlite") {
      o.db_path = testsupport::freshStore(GetParam(), {});
    }
  }
};

TEST_P(DevServerTest, WebHostPages) {
  testsupport::DevServerInstance ds([this](quillo::devserver::DevServerOptions& o) {
    useStore(o);
    o.latest_version = "1.0.7";
    o.time_page_zone_min = 210;                                        // +03:30
    o.backend.now_utc_sec = [] { return 1577836800.0 + 6.5 * 3600; };  // 06:30 UTC
    o.static_dir =
        (std::filesystem::temp_directory_path() / ("quillo-static-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(o.static_dir);
    std::ofstream(std::filesystem::path(o.static_dir) / "probe.json") << "{\"q\":1}";
  });
  ASSERT_TRUE(ds.started());
  httplib::Client client(ds.url());

  auto probe = client.Get("/net/status?p=1234");
  ASSERT_TRUE(probe);
  EXPECT_NE(probe->body.find("quillo-online-ok"), std::string::npos);

  auto time = client.Get("/time");
  ASSERT_TRUE(time);
  // UTC, with the zone the game turns it into its players' time by.
  EXPECT_EQ(time->body, "2020-01-01/06:30:00/+03:30");

  auto version = client.Get("/version.txt?p=2000");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->body, "1.0.7");

  auto file = client.Get("/files/probe.json");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->body, "{\"q\":1}");
  std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                              ("quillo-static-" + std::to_string(::getpid())));
}

TEST_P(DevServerTest, ApiErrorsOverHttpKeepTheEnvelope) {
  testsupport::DevServerInstance ds(
      [this](quillo::devserver::DevServerOptions& o) { useStore(o); });
  ASSERT_TRUE(ds.started());
  httplib::Client client(ds.url());
  auto big = client.Post("/Client/GetTime", std::string(200 * 1024, ' '), "application/json");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  // With exceptions off, a body that isn't JSON comes back as discarded, and the assertion can
  // print it.
  auto body = json::parse(big->body, nullptr, false);
  ASSERT_FALSE(body.is_discarded()) << big->body;
  EXPECT_EQ(body["errorCode"], 1071);

  httplib::Headers as_success = {{"X-ReportErrorAsSuccess", "true"}};
  auto garbage =
      client.Post("/Client/LoginWithAndroidDeviceID", as_success, "{{{", "application/json");
  ASSERT_TRUE(garbage);
  // With this header the HTTP status stays 200 and the failure shows only in the envelope's code.
  EXPECT_EQ(garbage->status, 200);
  EXPECT_EQ(json::parse(garbage->body)["code"], 400);
}

TEST(TitleDataFile, IsLoadedAndABadOneIsReported) {
  auto dir = std::filesystem::temp_directory_path();
  auto tag = std::to_string(::getpid());
  auto good = dir / ("quillo-title-good-" + tag + ".json");
  auto bad = dir / ("quillo-title-bad-" + tag + ".json");
  std::ofstream(good) << R"({"StartTime":"10:00:00","ExamNumber":3,"ExamUrl":"http://x/e.json"})";
  std::ofstream(bad) << R"(["not", "an", "object"])";
  auto data = quillo::devserver::loadTitleData(good.string());
  ASSERT_TRUE(data);
  EXPECT_EQ(data->at("StartTime"), "10:00:00");
  EXPECT_EQ(data->at("ExamNumber"), "3");  // values become texts
  // Capturing starts after the good load, so the message found below comes from the failed ones.
  testsupport::LogCapture log;
  EXPECT_FALSE(quillo::devserver::loadTitleData(bad.string()));
  EXPECT_FALSE(quillo::devserver::loadTitleData((dir / "quillo-title-missing.json").string()));
  EXPECT_TRUE(log.contains("not a JSON object"));
  std::filesystem::remove(good);
  std::filesystem::remove(bad);
}

TEST(TimePage, Text) {
  struct Case {
    double utc;
    // Seconds here, unlike time_page_zone_min: -3600 turns midnight into 23:00 the day before.
    int zone;
    const char* text;
  } cases[] = {{0, 0, "1970-01-01/00:00:00"},
               {1577836799.9, 0, "2019-12-31/23:59:59"},
               {1577836800.0, -3600, "2019-12-31/23:00:00"},
               {951782400.0, 0, "2000-02-29/00:00:00"}};
  for (const auto& c : cases) {
    // The 1577836799.9 case shows that a fraction is dropped, not rounded up into the new year.
    EXPECT_EQ(quillo::devserver::timePageText(c.utc, c.zone), c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, DevServerTest, ::testing::ValuesIn(testsupport::storesUnderTest()),
                         [](const auto& param_info) { return param_info.param; });

}  // namespace
