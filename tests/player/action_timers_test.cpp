/*
 * Exercises named action timers kept as text in the obscured settings, against a device clock that
 * moves only when a test advances it. Setting an action stores a time under its name plus "_time",
 * and the availability, delta and video window calls compare that time with the current one.
 * Stored times and the clock carry over from step to step, so steps must run in their listed
 * order, and each table case has its own action name to start fresh.
 */
#include "player/action_timers.hpp"

#include "player/time_test_env.hpp"

namespace {

using quillo::ActionTimers;

class ActionTimersTest : public timetest::TimeTest {};

TEST_F(ActionTimersTest, CurrentTimeIsLocalWallClock) {
  // Local time here is UTC plus 3.5 hours, so 12600 s are added first and the sum is then scaled
  // to days or milliseconds.
  EXPECT_DOUBLE_EQ(ActionTimers::GetCurrentTime(), kStartUtc + 3.5 * 3600);
  EXPECT_DOUBLE_EQ(ActionTimers::GetCurrentTimeInDays(), (kStartUtc + 3.5 * 3600) / 86400);
  EXPECT_DOUBLE_EQ(ActionTimers::GetCurrentTimeInMills(), (kStartUtc + 3.5 * 3600) * 1000);
}

TEST_F(ActionTimersTest, IsActionAvailableCases) {
  struct Step {
    const char* what;
    double advance_sec;  // device clock move before the call
    int time;
    bool first;
    bool expected;
  };
  struct Case {
    const char* action;
    std::vector<Step> steps;
  } cases[] = {
      {"wait_first",
       {{"fresh install starts the wait", 0, 60, false, false},
        {"59 s later", 59, 60, false, false},
        {"60 s later", 1, 60, false, true},
        {"still available", 1000, 60, false, true}}},
      {"free_first",
       {{"fresh install, available the first time", 0, 60, true, true},
        {"asking again changes nothing", 0, 60, true, true}}},
      {"partial",
       {{"start", 0, 10, false, false},
        {"9.99 s truncates to 9", 9.99, 10, false, false},
        {"10.01 s", 0.02, 10, false, true}}},
      {"back",
       {{"start", 0, 60, false, false},
        {"clock set back an hour restarts the wait", -3600, 60, false, false},
        {"59 s after that", 59, 60, false, false},
        {"60 s after that", 1, 60, false, true}}},
  };
  for (const auto& c : cases) {
    for (const auto& s : c.steps) {
      // Advances add up within a case: in "partial", 9.99 s and then 0.02 s make 10.01 s, the
      // first whole-second count to reach 10.
      platform::DeviceClock::advance(s.advance_sec);
      EXPECT_EQ(ActionTimers::IsActionAvailable(c.action, s.time, s.first), s.expected)
          << c.action << ": " << s.what;
    }
  }
}

TEST_F(ActionTimersTest, StoredAsRoundTripTextUnderTheActionKey) {
  // This literal has more digits than a double holds. The exact comparisons below demand that the
  // stored text gives back the same double, not merely a close one.
  double precise = 1700012345.123456789;
  ActionTimers::SetActionTime("out_game", precise);
  EXPECT_EQ(ActionTimers::GetActionTime("out_game"), precise);
  std::string text = obscured().getString("out_game_time");
  EXPECT_EQ(std::stod(text), precise);

  // A missing time gives a delta of 0, not the whole time since zero.
  EXPECT_EQ(ActionTimers::GetActionTime("never"), 0.0);
  EXPECT_EQ(ActionTimers::GetActionDeltaTime("never"), 0.0);
  ActionTimers::SetActionTime("video");
  platform::DeviceClock::advance(3600);
  EXPECT_NEAR(ActionTimers::GetActionDeltaTime("video"), 3600.0, 1e-6);

  // A plain std::stod would accept the leading 12, so the expected 0 means that trailing
  // characters spoil the whole value.
  obscured().setString("broken_time", "12abc");
  EXPECT_EQ(ActionTimers::GetActionTime("broken"), 0.0);
}

TEST_F(ActionTimersTest, VideoAllowanceWindow) {
  // Never a video reward: every start refills.
  EXPECT_TRUE(ActionTimers::VideoAllowanceWindowPassed());
  EXPECT_TRUE(ActionTimers::VideoAllowanceWindowPassed());
  // With "out_game" stored, the checks fall 1, 12 and 13 hours later, and only the last passes.
  ActionTimers::SetActionTime("out_game");
  platform::DeviceClock::advance(3600);
  EXPECT_FALSE(ActionTimers::VideoAllowanceWindowPassed());
  platform::DeviceClock::advance(11 * 3600);  // exactly half a day: not more than
  EXPECT_FALSE(ActionTimers::VideoAllowanceWindowPassed());
  platform::DeviceClock::advance(3600);
  EXPECT_TRUE(ActionTimers::VideoAllowanceWindowPassed());
}

}  // namespace
