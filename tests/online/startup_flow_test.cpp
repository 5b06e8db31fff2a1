// The game's own start-up path against a dev server: settings from the command
// line, the process-wide client and transport polled once per frame, the start-up
// sign-in, then an online screen's device login with the avatar step.
#include "online/device_login.hpp"
#include "online/startup_sign_in.hpp"
#include "online_test_env.hpp"
#include "player/currency_handler.hpp"

namespace {

using namespace quillo::online;

TEST(StartupFlowTest, SignsInStoresServerTimeAndTheBackendHoldsNameAndAvatar) {
  onlinetest::ScopedStores stores;
  testsupport::DevServerInstance server;
  ASSERT_TRUE(server.started());
  platform::DataPaths::setDataDir(server.dir());
  configureFromCommandLine(server.dir(), std::nullopt, server.url());

  StartupSignIn startup(playFab());
  startup.active_scene = [] { return std::string("LevelMap"); };
  int daily_checks = 0;
  startup.daily_reward_check = [&] { ++daily_checks; };
  startup.start();
  // One poll per frame, as the app loop does; bounded so a fault cannot hang.
  for (int frame = 0; frame < 2000 && !startup.serverTimeStored(); ++frame) {
    platform::pollHttp();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(startup.serverTimeStored());
  EXPECT_GT(quillo::CurrencyHandler::GetCurServerTime(), 13222310400LL);  // after 2020
  EXPECT_EQ(daily_checks, 1);

  bool leaderboard_ready = false;
  DeviceLogin::Options screen;
  screen.steps = {LoginStep::Avatar, LoginStep::NameAndId};
  screen.next = [&](const LoginResult&) { leaderboard_ready = true; };
  DeviceLogin::run(playFab(), std::move(screen));
  for (int frame = 0; frame < 2000 && (!leaderboard_ready || platform::defaultHttp().pending() > 0);
       ++frame) {
    platform::pollHttp();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(leaderboard_ready);

  std::string id = quillo::CurrencyHandler::GetPlayerReferral();
  auto player = server.server().store().playerById(id);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->display_name, DeviceLogin::displayNameFromId(id));
  EXPECT_EQ(player->avatar_url, std::to_string(quillo::CurrencyHandler::GetUserAvatarNum()));
  EXPECT_EQ(quillo::CurrencyHandler::GetPlayerDisplayName(), player->display_name);

  playFab().forgetSession();
  configure({});
  platform::setDefaultHttp(nullptr);  // closes its connections before the server stops
  platform::DataPaths::reset();
}

}  // namespace
