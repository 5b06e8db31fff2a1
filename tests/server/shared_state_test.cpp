#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend_on_database.hpp"
#include "support/log_capture.hpp"
#include "title_day.hpp"

namespace {

using nlohmann::json;
using quillo::devserver::BackendOptions;
using testsupport::BackendOnDatabase;

// What every instance and every restart must see alike, so it lives in the database.
class SharedStateTest : public BackendOnDatabase {};

TEST_P(SharedStateTest, ARestartWithTheTitleDataFileKeepsLiveEdits) {
  BackendOptions with_file;
  with_file.title_data = {{"LeaguePeriodNumber", "1"}, {"StartTime", "09:00:00"}};
  auto& first = instance(with_file);
  auto [ticket, id] = device(first, "p");
  first.setTitleData({{"LeaguePeriodNumber", "2"}, {"StartTime", "09:00:00"}});  // an admin edit

  auto& restarted = instance(with_file);
  EXPECT_EQ(
      call(restarted, "GetTitleData", json::object(), ticket).data()["Data"]["LeaguePeriodNumber"],
      "2");
  // Only when asked does the file win.
  BackendOptions overwrite = with_file;
  overwrite.title_data_overwrite = true;
  auto& forced = instance(overwrite);
  EXPECT_EQ(
      call(forced, "GetTitleData", json::object(), ticket).data()["Data"]["LeaguePeriodNumber"],
      "1");
}

TEST_P(SharedStateTest, TheFailedLoginLockHoldsAcrossInstancesAndRestarts) {
  double now = 1'800'000'000.0;
  BackendOptions o;
  o.failed_login_limit = 4;
  o.failed_login_window_sec = 600.0;
  o.now_utc_sec = [&now] { return now; };
  auto& a = instance(o);
  auto& b = instance(o);
  ASSERT_EQ(call(a, "RegisterPlayFabUser",
                 {{"Email", "target@x.org"}, {"Password", "right-one"}, {"Username", "target"}})
                .http,
            200);
  auto login = [](quillo::devserver::Backend& on, const char* password) {
    return call(on, "LoginWithEmailAddress", {{"Email", "target@x.org"}, {"Password", password}});
  };
  // Guesses spread over both instances count together.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(login(i % 2 == 0 ? a : b, "guess").error(), "InvalidEmailOrPassword") << i;
  }
  EXPECT_EQ(login(a, "right-one").error(), "FailedLoginAttemptRateLimitExceeded");
  EXPECT_EQ(login(b, "right-one").body["errorCode"], 1356);
  auto& restarted = instance(o);
  EXPECT_EQ(login(restarted, "right-one").error(), "FailedLoginAttemptRateLimitExceeded");
  now += 601.0;
  EXPECT_EQ(login(restarted, "right-one").http, 200) << "the window passed";
}

TEST_P(SharedStateTest, EachDayHasItsExamChosenByTheServerInTheTitlesZone) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("quillo-exams-" + std::to_string(::getpid()) + GetParam());
  std::filesystem::create_directories(dir);
  for (const char* name : {"day1", "day2", "day3", "notes"}) {
    std::ofstream(dir / (std::string(name) + ".json")) << "{}";
  }
  // 2027-01-04 20:00 UTC: 23:30 that day in Tehran.
  double now = 1'799'020'800.0 + 20 * 3600.0;
  ASSERT_EQ(quillo::devserver::dayDate(quillo::devserver::localDayNumber(now, 0)), "2027-01-04");
  std::ofstream(dir / "2027-01-06.json") << "{}";  // a date of its own
  BackendOptions o;
  o.exam_dir = dir.string();
  o.server_url = "http://host";
  o.now_utc_sec = [&now] { return now; };
  o.ticket_lifetime_sec = 30 * 86400.0;  // one sign-in for the whole fortnight
  auto& server = instance(o);
  auto [ticket, id] = device(server, "p");
  auto exam = [&] {
    const auto r = call(server, "GetTitleData", json::object(), ticket);
    EXPECT_EQ(r.http, 200) << r.body.dump();
    auto d = r.data().value("Data", json::object());
    return std::make_pair(d.value("ExamNumber", ""), d.value("ExamUrl", ""));
  };
  const auto [n1, url1] = exam();
  EXPECT_EQ(url1.rfind("http://host/exam/day", 0), 0u) << url1;
  now += 3600.0;  // 00:30 in Tehran: the next day there, still the 4th in UTC
  const auto [n2, url2] = exam();
  EXPECT_EQ(std::stoll(n2), std::stoll(n1) + 1);
  EXPECT_NE(url2, url1) << "the exam moves on with the day";
  now += 86400.0;  // the 6th in Tehran
  EXPECT_EQ(exam().second, "http://host/exam/2027-01-06.json");
  // Three days later the week's exams come round again.
  now += 86400.0;
  const auto [n4, url4] = exam();
  now += 3 * 86400.0;
  EXPECT_EQ(exam().second, url4);

  // The title's zone moves the day; an exam the title data names is kept.
  server.setTitleData({{"TimeZone", "UTC"}});
  now = 1'799'020'800.0 + 21 * 3600.0;
  EXPECT_EQ(std::stoll(exam().first), quillo::devserver::localDayNumber(now, 0));
  server.setTitleData({{"ExamUrl", "{server}/exam/day2.json"}, {"ExamNumber", "40"}});
  EXPECT_EQ(exam(), std::make_pair(std::string("40"), std::string("http://host/exam/day2.json")));
  std::filesystem::remove_all(dir);
}

TEST_P(SharedStateTest, ALostDatabaseConnectionIsOpenedAgainNotAnError) {
  if (GetParam() != "postgres") {
    GTEST_SKIP() << "only a database server drops connections";
  }
  auto& server = instance();
  auto [ticket, id] = device(server, "p");
  ASSERT_EQ(statistic(server, ticket, "PlayerLevel"), 0);
  // As a database restart does to every connection sitting in the pool.
  ASSERT_TRUE(testsupport::sharedPostgres().sql(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
      "AND backend_type = 'client backend'"));
  testsupport::LogCapture log;
  for (const char* name : {"GetPlayerStatistics", "GetTitleData", "GetUserData"}) {
    auto r = call(server, name, json::object(), ticket);
    EXPECT_EQ(r.http, 200) << name << " " << r.body.dump();
  }
  EXPECT_TRUE(log.contains("connecting again"));
}

TEST(TitleDay, ZonesAndTheTimePage) {
  using namespace quillo::devserver;
  struct Case {
    const char* text;
    std::optional<int> minutes;
  } cases[] = {{"Asia/Tehran", 210},    {"+03:30", 210},
               {"-05:00", -300},        {"UTC", 0},
               {"+3:30", std::nullopt}, {"Europe/Paris", std::nullopt},
               {"+15:00", std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(zoneOffsetMinutes(c.text), c.minutes) << c.text;
  }
  EXPECT_EQ(utcTimePageText(1577836800.0 + 6.5 * 3600, 210), "2020-01-01/06:30:00/+03:30");
  EXPECT_EQ(utcTimePageText(951782400.0, -300), "2000-02-29/00:00:00/-05:00");
  EXPECT_EQ(dayDate(localDayNumber(1577836800.0 - 1, 210)), "2020-01-01");
  EXPECT_EQ(dayDate(localDayNumber(1577836800.0 - 1, 0)), "2019-12-31");
}

INSTANTIATE_TEST_SUITE_P(Stores, SharedStateTest,
                         ::testing::ValuesIn(testsupport::storesUnderTest()),
                         [](const auto& param_info) { return param_info.param; });

}  // namespace
