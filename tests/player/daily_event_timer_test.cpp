#include "player/daily_event_timer.hpp"

#include "player/time_manager.hpp"
#include "player/time_test_env.hpp"
#include "support/fake_http_transport.hpp"

namespace {

using quillo::DailyEventTimer;
using quillo::TimeManager;
using testsupport::FakeHttpTransport;

// The time page answers with whatever `page` holds; frames step by 1/60 s.
class DailyEventTimerTest : public timetest::TimeTest {
 protected:
  DailyEventTimerTest() {
    // The page is read when a request is made, so a test can change it between checks; empty text
    // stands for a failed connection.
    http.responder = [this](const platform::HttpRequest&) {
      return page.empty() ? FakeHttpTransport::failure("offline") : FakeHttpTransport::ok(page);
    };
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Polling comes first so that an answer delivered in this frame is already known when the
      // timer updates.
      http.poll();
      timer.update(1.0 / 60.0);
    }
  }
  // Runs frames for `sec` seconds of game time.
  void run(double sec) { frames(static_cast<int>(sec * 60.0 + 0.5)); }

  // Members are built from top to bottom and destroyed in reverse. The time manager holds the
  // transport and the timer holds the time manager, so this order must stay.
  FakeHttpTransport http;
  std::string page;
  TimeManager time_manager{http, "http://web/time"};
  std::int32_t last_exam = 0;
  DailyEventTimer timer{time_manager, [this] { return last_exam; }};
};

TEST_F(DailyEventTimerTest, BeforeInsideAndAfterTheWindow) {
  page = "2020-01-01/09:59:00";
  timer.StartTimer("10:00:00", "22:00:00", 5);
  EXPECT_EQ(timer.label(), "Checking the time");
  frames(1);
  // From 09:59:00 to 10:00:00 is 60 s. Seconds are rounded up, so a frame already counted down
  // does not turn this into 00:00:59.
  EXPECT_EQ(timer.label(), "Starting Soon : 00:01:00");
  EXPECT_FALSE(timer.buttonInteractable());
  run(30);
  EXPECT_EQ(timer.label(), "Starting Soon : 00:00:30");

  page = "2020-01-01/10:00:00";
  run(30.1);  // the countdown runs out, the time is read again
  frames(2);
  EXPECT_EQ(timer.label(), "Event Started! Time Remaining : 12:00:00");
  EXPECT_TRUE(timer.buttonInteractable());
  run(1);
  EXPECT_EQ(timer.label(), "Event Started! Time Remaining : 11:59:59");

  // The player takes exam 5; the next check says the event is over.
  last_exam = 5;
  timer.StartTimer("10:00:00", "22:00:00", 5);
  frames(2);
  EXPECT_EQ(timer.label(), "Event is over, comeback tomorrow");
  EXPECT_FALSE(timer.buttonInteractable());

  page = "2020-01-01/22:00:01";
  // Exam 5 is no longer the last one taken, so this time the message comes from the clock, one
  // second past the end.
  last_exam = 4;
  timer.StartTimer("10:00:00", "22:00:00", 5);
  frames(2);
  EXPECT_EQ(timer.label(), "Event is over, comeback tomorrow");
}

TEST_F(DailyEventTimerTest, UnreachableOrMalformedPageKeepsCheckingAndTheButton) {
  struct Case {
    const char* what;
    std::string page;
  } cases[] = {{"no answer", ""}, {"no slash", "10:00:00"}, {"time not a time", "2020-01-01/noon"}};
  for (const auto& c : cases) {
    page = "2020-01-01/12:00:00";
    // Each case first gets a good answer that enables the button. The bad answer that follows must
    // then leave it enabled while the label goes back to checking.
    timer.StartTimer("10:00:00", "22:00:00", 9);
    frames(2);
    ASSERT_TRUE(timer.buttonInteractable()) << c.what;
    page = c.page;
    timer.CheckTime();
    frames(3);
    EXPECT_EQ(timer.label(), "Checking the time") << c.what;
    EXPECT_TRUE(timer.buttonInteractable()) << c.what;
  }
}

TEST_F(DailyEventTimerTest, BadWindowKeepsTheExamClosed) {
  page = "2020-01-01/12:00:00";
  timer.StartTimer("ten", "22:00:00", 1);
  frames(2);
  EXPECT_FALSE(timer.buttonInteractable());
  // A window that cannot be parsed stops the timer before it asks for the time at all.
  EXPECT_TRUE(http.sent.empty());
}

TEST(DailyEventTimerFormatTest, CountdownText) {
  struct Case {
    double ms;
    const char* text;
  } cases[] = {{0, "00:00:00"},        {-500, "00:00:00"},    {1, "00:00:01"},
               {59983, "00:01:00"},    {60000, "00:01:00"},   {3599000, "00:59:59"},
               {43200000, "12:00:00"}, {90061000, "01:01:01"}};  // a day and more wraps
  for (const auto& c : cases) {
    // Part seconds round up, so 59983 ms shows a full minute. 90061000 ms is 25 h 1 min 1 s, and
    // the hours start again after 24, giving 01:01:01.
    EXPECT_EQ(DailyEventTimer::GetRemainingTime(c.ms), c.text) << c.ms;
  }
}

TEST(DailyEventTimerFormatTest, TimeSpans) {
  struct Case {
    const char* text;
    std::optional<double> sec;
  } cases[] = {{"10:00:00", 36000}, {"0:00:05", 5},   {"22:30", 81000}, {"1.02:00:00", 93600},
               {"24:00:00", {}},    {"10:60:00", {}}, {"", {}},         {"10", {}},
               {"aa:bb:cc", {}}};
  for (const auto& c : cases) {
    // A number before a dot counts days: 1.02:00:00 is 86400 + 7200 = 93600 s. Two parts are hours
    // and minutes, and an hour of 24 or a minute of 60 gives no value.
    EXPECT_EQ(DailyEventTimer::parseTimeSpan(c.text), c.sec) << c.text;
  }
}

TEST(TimeManagerSplitTest, DateAndTimeOfDay) {
  // The date is passed on as text, so a year from another calendar is fine, and the trailing
  // newline is removed from the time.
  auto parts = TimeManager::split("1403-10-02/09:15:00\n");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->first, "1403-10-02");
  EXPECT_EQ(parts->second, "09:15:00");
  EXPECT_FALSE(TimeManager::split("09:15:00"));
}

TEST(TimeManagerSplitTest, UtcWithAZoneBecomesThatZonesClock) {
  struct Case {
    const char* page;
    const char* date;
    const char* time;
  } cases[] = {
      {"2027-01-04/04:36:10/+03:30\n", "2027-01-04", "08:06:10"},
      {"2027-01-04/21:00:00/+03:30", "2027-01-05", "00:30:00"},  // already tomorrow in Tehran
      {"2027-01-01/02:00:00/-05:00", "2026-12-31", "21:00:00"},
      {"2028-02-28/23:00:00/+01:00", "2028-02-29", "00:00:00"},
      {"2027-01-04/04:36:10/+00:00", "2027-01-04", "04:36:10"},
      {"2027-01-04/04:36:10/Tehran", "2027-01-04", "04:36:10"},  // not a zone: as it stands
  };
  for (const auto& c : cases) {
    auto parts = TimeManager::split(c.page);
    ASSERT_TRUE(parts) << c.page;
    EXPECT_EQ(parts->first, c.date) << c.page;
    EXPECT_EQ(parts->second, c.time) << c.page;
  }
}

}  // namespace
