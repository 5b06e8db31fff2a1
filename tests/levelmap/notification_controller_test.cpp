#include "levelmap/notification_controller.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ads/video_allowance.hpp"
#include "framework/reminders.hpp"
#include "map_fixture.hpp"
#include "platform/device_clock.hpp"
#include "player/action_timers.hpp"
#include "player/currency_handler.hpp"
#include "support/log_capture.hpp"
#include "support/temp_data_dir.hpp"

namespace {

using quillo::NotificationController;

class NotificationTest : public maptest::MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    // These players turned reminders on; with them off nothing is scheduled.
    quillo::Reminders::SetOn(true);
    platform::DeviceClock::freezeAt(1'800'000'000.0);
    start(quillo::kIntroScene);
    frames(2);
  }
  void TearDown() override {
    platform::DeviceClock::unfreeze();
    MapTest::TearDown();
  }
};

TEST_F(NotificationTest, PauseSchedulesTheLadderAndResumeCancelsIt) {
  ASSERT_NE(NotificationController::instance, nullptr)
      << "the controller lives from the first scene";
  EXPECT_TRUE(NotificationController::instance->ingame);
  app_->setPaused(true);
  auto items = notifications_->list();
  ASSERT_EQ(items.size(), 8u);
  // Days counted from the pause, not from the previous reminder: the first fires at 1'800'086'400
  // and the last, 180 days on, at 1'815'552'000.
  const double days[] = {1, 2, 4, 7, 14, 30, 90, 180};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_DOUBLE_EQ(items[i].fire_at_utc, 1'800'000'000.0 + days[i] * 86400.0) << i;
    EXPECT_EQ(items[i].title, NotificationController::kTitle);
    EXPECT_EQ(items[i].body, NotificationController::kMessage);
    EXPECT_GE(items[i].id, 0);
  }
  EXPECT_FALSE(NotificationController::instance->ingame);
  app_->setPaused(false);
  EXPECT_TRUE(notifications_->list().empty());
  EXPECT_TRUE(NotificationController::instance->ingame);
  // A second resume has nothing to do.
  const int cancels = notifications_->cancelAlls;
  // The list is empty already and could not show a needless cancel, so the fake's call counter is
  // compared instead.
  app_->setPaused(false);
  EXPECT_EQ(notifications_->cancelAlls, cancels);
}

TEST_F(NotificationTest, PauseThenQuitLeavesTwoLaddersUntilTheNextStart) {
  app_->setPaused(true);
  app_->shutdown();
  // Pausing and shutting down each add eight reminders, and the second set does not replace the
  // first.
  EXPECT_EQ(notifications_->list().size(), 16u);
  // The app is rebuilt by hand instead of through restart(), so only the app changes. The fake
  // belongs to the installed service and keeps its 16 entries across the rebuild.
  app_.reset();
  makeApp();
  start(quillo::kIntroScene);
  frames(2);
  EXPECT_TRUE(notifications_->list().empty()) << "the first frame cancels every reminder";
}

// The allowance comes back half a day after its first video, on the server's
// clock: the device's clock and restarts do not move it.
TEST_F(NotificationTest, TheVideoAllowanceComesBackAfterHalfADayOnTheTrustedClock) {
  constexpr std::int64_t kT = 13'222'310'400;  // a server time, seconds since 1601
  quillo::CurrencyHandler::SetCurServerTime(kT);
  // Three videos use up the whole allowance, all at server time kT, so the half day of 43'200
  // seconds runs from kT.
  for (int i = 0; i < 3; ++i) {
    quillo::ads::VideoAllowance::Use();
  }
  ASSERT_EQ(quillo::ads::VideoAllowance::Left(), 0);
  struct Step {
    const char* what;
    std::int64_t server_after_sec;  // the server time of the latest sign-in, after kT
    double device_move_sec;         // the device's clock moved by the player
    bool restart;
    int left;
  } steps[] = {
      {"an hour later", 3600, 0.0, false, 0},
      {"the device clock a day ahead", 3600, 86400.0, false, 0},
      {"a restart mid-day", 2 * 3600, 0.0, true, 0},
      {"the device clock back again", 11 * 3600, -2 * 86400.0, false, 0},
      {"a minute short of half a day", 12 * 3600 - 60, 0.0, false, 0},
      {"half a day on the server", 12 * 3600, 0.0, false, 3},
      {"and it stays full", 13 * 3600, 0.0, true, 3},
  };
  // Server times are each counted from kT, while the device moves add up: a day ahead, then two
  // days back, leaves the device one day behind. At 43'140 seconds the count is still 0, at 43'200
  // it is 3.
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    if (st.restart) {
      restart();
    }
    platform::DeviceClock::advance(st.device_move_sec);
    // Both clocks have to be in place before ResetTimeVideoHint runs and the count is read; after
    // a restart this also gives the new app its server time.
    quillo::CurrencyHandler::SetCurServerTime(kT + st.server_after_sec);
    NotificationController::ResetTimeVideoHint();
    EXPECT_EQ(quillo::ads::VideoAllowance::Left(), st.left);
  }
  // Takes back whatever the steps added to the device clock, so no offset reaches a later test.
  platform::DeviceClock::advance(-platform::DeviceClock::offsetSec());
}

TEST(DesktopNotifications, KeptInTheDataFolderAndSurviveADamagedFile) {
  testsupport::TempDataDir dir;
  platform::DesktopNotifications a(dir.path());
  a.schedule({7, "t", "b", 200.0});
  a.schedule({8, "t", "b", 100.0});
  a.schedule({7, "t2", "b2", 300.0});
  // A second object on the same folder shows that the entries live in the file and not in the
  // memory of the first.
  platform::DesktopNotifications b(dir.path());
  // Scheduling id 7 again moves it from 200 to 300, so id 8 at 100 comes first and id 7 second,
  // with its new title.
  auto items = b.list();
  ASSERT_EQ(items.size(), 2u) << "the same id replaces";
  EXPECT_EQ(items[0].id, 8) << "soonest first";
  EXPECT_EQ(items[1].title, "t2");
  b.cancel(8);
  EXPECT_EQ(a.list().size(), 1u);
  b.cancelAll();
  EXPECT_TRUE(a.list().empty());

  // The temporary stream closes at the end of this statement, so the cut-off JSON is on disk
  // before the list is read.
  std::ofstream(a.file()) << "{\"notifications\": [ {\"id\": ";
  testsupport::LogCapture log;
  EXPECT_TRUE(a.list().empty()) << "a damaged file reads as none";
  // Scheduling over the damaged file writes a readable one again, in which the other object finds
  // just this entry.
  EXPECT_TRUE(a.schedule({1, "t", "b", 5.0}));
  EXPECT_EQ(b.list().size(), 1u) << "and the service goes on";
}

}  // namespace
