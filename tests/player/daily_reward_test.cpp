/*
 * Tests the daily reward, which compares the last stored server time with the last claim and opens
 * a dialog once more than a day lies between them. Server time goes into the settings first,
 * check() then decides, and claim() starts the next period. The reward reaches the claim time and
 * the dialog only through hooks, which here point at plain fields. The last test swaps in the
 * hooks that work on the real player record.
 */
#include "player/daily_reward.hpp"

#include <filesystem>
#include <random>

#include "player/game_data_controller.hpp"
#include "player/time_test_env.hpp"

namespace {

using quillo::DailyReward;

class DailyRewardTest : public timetest::TimeTest {
 protected:
  // The hooks capture the fixture and touch its fields only when called. This member is built
  // before those fields get their values, so its constructor must not call a hook.
  DailyReward reward{DailyReward::Hooks{[this] { return last_claim; },
                                        [this](std::int64_t v) {
                                          last_claim = v;
                                          ++saves;
                                        },
                                        [this] { ++dialogs; }}};
  std::int64_t last_claim = 0;
  int saves = 0;
  int dialogs = 0;
  static constexpr std::int64_t kT0 = 13222310400;  // 2020-01-01 in seconds since 1601
};

TEST_F(DailyRewardTest, NoServerTimeNoReward) {
  EXPECT_FALSE(reward.check());
  EXPECT_EQ(saves, 0);
  // A negative server time is treated like a missing one, so no period starts and the claim time
  // stays 0.
  DailyReward::storeServerTime(-5);
  EXPECT_FALSE(reward.check());
  EXPECT_EQ(last_claim, 0);
}

TEST_F(DailyRewardTest, DayBoundaries) {
  struct Case {
    const char* what;
    std::int64_t after_sec;
    bool dialog;
  } cases[] = {{"same moment", 0, false},
               {"just before a day", 86399, false},
               {"exactly one day", 86400, false},
               {"just after a day", 86401, true},
               {"a week later", 7 * 86400, true}};
  DailyReward::storeServerTime(kT0);
  ASSERT_FALSE(reward.check());  // the first server time starts a period that pays nothing
  ASSERT_EQ(last_claim, kT0);
  ASSERT_EQ(saves, 1);
  for (const auto& c : cases) {
    dialogs = 0;
    // Every offset counts from kT0 and checking leaves the claim time alone, so the cases do not
    // build on each other.
    DailyReward::storeServerTime(kT0 + c.after_sec);
    EXPECT_EQ(reward.check(), c.dialog) << c.what;
    EXPECT_EQ(dialogs, c.dialog ? 1 : 0) << c.what;
    EXPECT_EQ(last_claim, kT0) << c.what << ": checking never moves the period";
  }
}

TEST_F(DailyRewardTest, ClaimStartsTheNextPeriodAtTheCheckedTime) {
  DailyReward::storeServerTime(kT0);
  reward.check();
  // 90000 s is a day and an hour, enough for a reward.
  DailyReward::storeServerTime(kT0 + 90000);
  ASSERT_TRUE(reward.check());
  EXPECT_TRUE(reward.hasReward());
  // A later server time arriving before the wheel pays does not move the claim point.
  DailyReward::storeServerTime(kT0 + 95000);
  reward.claim();
  EXPECT_FALSE(reward.hasReward());
  // The claim uses the time check() saw. With the later 95000 the next reward would come 5000 s
  // late.
  EXPECT_EQ(last_claim, kT0 + 90000);
  DailyReward::storeServerTime(kT0 + 90000 + 86400);
  EXPECT_FALSE(reward.check());
  DailyReward::storeServerTime(kT0 + 90000 + 86401);
  EXPECT_TRUE(reward.check());
}

TEST_F(DailyRewardTest, DeviceClockPlaysNoPart) {
  DailyReward::storeServerTime(kT0);
  reward.check();
  DailyReward::storeServerTime(kT0 + 3600);
  // Only an hour of server time has passed throughout. The device clock goes 30 days back and then
  // 30 days ahead of its start, and neither opens the dialog.
  platform::DeviceClock::advance(-30 * 86400.0);
  EXPECT_FALSE(reward.check());
  platform::DeviceClock::advance(60 * 86400.0);
  EXPECT_FALSE(reward.check());
  EXPECT_EQ(dialogs, 0);
}

TEST_F(DailyRewardTest, DayLengthComesFromSettingsWithASafeFallback) {
  EXPECT_EQ(DailyReward::dayLengthSec(), 86400);
  obscured().setInt("DailyTimeInSeconds", 600);
  EXPECT_EQ(DailyReward::dayLengthSec(), 600);
  // A negative length would make nearly any moment count as a new day, so the 86400 default is
  // used instead.
  obscured().setInt("DailyTimeInSeconds", -1);
  EXPECT_EQ(DailyReward::dayLengthSec(), 86400);
}

TEST_F(DailyRewardTest, ReceivedTimeIsStoredAndCheckedOutsideTheIntro) {
  int checks = 0;
  // During the intro scene the time is stored but the check callback is not run; the next call,
  // from another scene, does both.
  quillo::receiveServerTime(kT0, "Loading Intro", [&] { ++checks; });
  EXPECT_EQ(DailyReward::storedServerTime(), kT0);
  EXPECT_EQ(checks, 0);
  quillo::receiveServerTime(kT0 + 1, "LevelMap", [&] { ++checks; });
  EXPECT_EQ(obscured().getLong("CurServerTime_"), kT0 + 1);
  EXPECT_EQ(checks, 1);
}

TEST_F(DailyRewardTest, GameDataHooksKeepThePeriodInThePlayerRecord) {
  // The random suffix keeps runs at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() /
             ("quillo-daily-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  {
    // The inner block ends the controller's life before the folder is deleted.
    quillo::GameDataController::Options options;
    options.data_dir = dir;
    quillo::GameDataController data(options);
    int opened = 0;
    // These hooks receive only the dialog callback and find the player record themselves, so the
    // controller must exist before they are used and outlive them.
    DailyReward live(DailyReward::gameDataHooks([&] { ++opened; }));
    DailyReward::storeServerTime(kT0);
    EXPECT_FALSE(live.check());
    EXPECT_EQ(static_cast<std::int64_t>(data.lastClaimDailyRewardServerTime), kT0);
    DailyReward::storeServerTime(kT0 + 86401);
    EXPECT_TRUE(live.check());
    EXPECT_EQ(opened, 1);
    live.claim();
    EXPECT_EQ(static_cast<std::int64_t>(data.lastClaimDailyRewardServerTime), kT0 + 86401);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
