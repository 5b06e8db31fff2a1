/*
 * Drives the timers on a frozen device clock, where time moves by advance() alone, so a test can
 * stop exactly on the second an action falls due.
 */
#include "player/timed_actions.hpp"

#include "player/action_timers.hpp"
#include "player/time_test_env.hpp"

namespace {

using namespace quillo;

class TimedActionsTest : public timetest::TimeTest {};

TEST_F(TimedActionsTest, ClockTextCountsDownThenCompletesOnce) {
  ClockText clock;
  clock.action = "gift";
  // 3661 seconds are 1 h, 1 min and 1 s; taking off 61 leaves a round hour, and 3600 more end the
  // countdown.
  clock.duration = 3661;
  clock.contentWhenComplete = "Ready!";
  clock.availableFirstTime = false;
  int completions = 0;
  clock.onClockComplete = [&] { ++completions; };
  EXPECT_EQ(clock.update(), "01:01:01");
  platform::DeviceClock::advance(61);
  EXPECT_EQ(clock.update(), "01:00:00");
  platform::DeviceClock::advance(3600);
  EXPECT_EQ(clock.update(), "Ready!");
  clock.update();
  EXPECT_EQ(completions, 1);
}

TEST_F(TimedActionsTest, RepeatingActionFirstComesAfterInTimeThenEveryRate) {
  RepeatingAction action;
  action.actionName = "bonus";
  action.repeatRateSeconds = 600;
  action.inTimeSeconds = 60;
  int reached = 0;
  action.onActionReached = [&] { ++reached; };
  action.start();
  EXPECT_EQ(reached, 0);
  // The first call comes at second 60 and the next at 660; each is tried one second early as well.
  platform::DeviceClock::advance(59);
  action.UpdateAction();
  EXPECT_EQ(reached, 0);
  platform::DeviceClock::advance(1);
  action.UpdateAction();
  EXPECT_EQ(reached, 1);
  platform::DeviceClock::advance(599);
  action.UpdateAction();
  EXPECT_EQ(reached, 1);
  platform::DeviceClock::advance(1);
  action.UpdateAction();
  EXPECT_EQ(reached, 2);
}

TEST_F(TimedActionsTest, DayActionFiresOncePerInterval) {
  // The clock stands at day 0, 0, 1, 2, -3, -1.5 and -1. Setting it back restarts the wait, so the
  // last firing comes two days after day -3.
  struct Step {
    double advance_days;
    bool fires;
  } steps[] = {{0, true},   {0, false},   {1, false}, {1, true},
               {-5, false}, {1.5, false}, {0.5, true}};
  int fired = 0;
  int expected = 0;
  for (const auto& s : steps) {
    platform::DeviceClock::advance(s.advance_days * 86400);
    // A new object per step means the last firing must be remembered outside it.
    DayAction day;
    day.dayInterval = 2;
    day.actionName = "visit";
    day.onActionReached = [&] { ++fired; };
    day.start();
    expected += s.fires ? 1 : 0;
    EXPECT_EQ(fired, expected) << "after moving " << s.advance_days << " days";
  }
}

}  // namespace
