#include "levelmap/notification_controller.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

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
  const double days[] = {1, 2, 4, 7, 14, 30, 90, 180};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_DOUBLE_EQ(items[i].fire_at_utc, 1'800'000'000.0 + days[i] * 86400.0) << i;
    EXPECT_EQ(items[i].title, "❤️️ Zuror Needs Help! ❤️️");
    EXPECT_EQ(items[i].body, "The daily prize is ready. Let's go . . .");
    EXPECT_GE(items[i].id, 0);
  }
  EXPECT_FALSE(NotificationController::instance->ingame);
  app_->setPaused(false);
  EXPECT_TRUE(notifications_->list().empty());
  EXPECT_TRUE(NotificationController::instance->ingame);
  // A second resume has nothing to do.
  const int cancels = notifications_->cancelAlls;
  app_->setPaused(false);
  EXPECT_EQ(notifications_->cancelAlls, cancels);
}

TEST_F(NotificationTest, PauseThenQuitLeavesTwoLaddersUntilTheNextStart) {
  app_->setPaused(true);
  app_->shutdown();
  EXPECT_EQ(notifications_->list().size(), 16u);
  app_.reset();
  makeApp();
  start(quillo::kIntroScene);
  frames(2);
  EXPECT_TRUE(notifications_->list().empty()) << "the first frame cancels every reminder";
}

TEST_F(NotificationTest, TheVideoAllowanceComesBackAfterHalfADay) {
  struct Case {
    const char* what;
    double hours_since;  // < 0: never
    bool reset;
  };
  const Case cases[] = {
      {"never a video reward", -1.0, true},
      {"an hour ago", 1.0, false},
      {"thirteen hours ago", 13.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game().allowedVideoRewardNum = 0;
    if (c.hours_since >= 0) {
      quillo::ActionTimers::SetActionTime(
          "out_game", quillo::ActionTimers::GetCurrentTime() - c.hours_since * 3600.0);
    }
    NotificationController::ResetTimeVideoHint();
    EXPECT_EQ(game().allowedVideoRewardNum.get(), c.reset ? 3 : 0);
  }
}

TEST(DesktopNotifications, KeptInTheDataFolderAndSurviveADamagedFile) {
  testsupport::TempDataDir dir;
  platform::DesktopNotifications a(dir.path());
  a.schedule({7, "t", "b", 200.0});
  a.schedule({8, "t", "b", 100.0});
  a.schedule({7, "t2", "b2", 300.0});
  platform::DesktopNotifications b(dir.path());
  auto items = b.list();
  ASSERT_EQ(items.size(), 2u) << "the same id replaces";
  EXPECT_EQ(items[0].id, 8) << "soonest first";
  EXPECT_EQ(items[1].title, "t2");
  b.cancel(8);
  EXPECT_EQ(a.list().size(), 1u);
  b.cancelAll();
  EXPECT_TRUE(a.list().empty());

  std::ofstream(a.file()) << "{\"notifications\": [ {\"id\": ";
  testsupport::LogCapture log;
  EXPECT_TRUE(a.list().empty()) << "a damaged file reads as none";
  EXPECT_TRUE(a.schedule({1, "t", "b", 5.0}));
  EXPECT_EQ(b.list().size(), 1u) << "and the service goes on";
}

}  // namespace
