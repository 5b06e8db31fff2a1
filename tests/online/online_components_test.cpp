#include "online/online_components.hpp"

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "online_test_env.hpp"
#include "player/currency_handler.hpp"

namespace {

using namespace quillo::online;

// An app without video whose scenes hold the online components, talking to a dev
// server through the game's own client and transport.
class OnlineComponentsTest : public ::testing::Test {
 protected:
  OnlineComponentsTest() {
    platform::DataPaths::setDataDir(server.dir());
    configureFromCommandLine(server.dir(), std::nullopt, server.url());
    engine::AppConfig config;
    config.video = false;
    app = std::make_unique<engine::App>(config);
    app->scenes().registerScene(1, "LevelMap", [this](engine::Scene& s) {
      auto& startup = s.root().addChild("Startup").addComponent<StartupSignInComponent>();
      startup.daily_reward_check = [this] { ++daily_checks; };
      s.root().addChild("Account").addComponent<PlayFabControllerComponent>();
    });
  }
  ~OnlineComponentsTest() override {
    app.reset();
    playFab().forgetSession();
    configure({});
    platform::setDefaultHttp(nullptr);
    platform::DataPaths::reset();
  }
  // Frames with the transport polled each one, until done (bounded).
  bool framesUntil(const std::function<bool()>& done) {
    for (int frame = 0; frame < 3000; ++frame) {
      if (done()) {
        return true;
      }
      platform::pollHttp();
      app->tick(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  onlinetest::ScopedStores stores;
  testsupport::DevServerInstance server;
  std::unique_ptr<engine::App> app;
  int daily_checks = 0;
};

TEST_F(OnlineComponentsTest, SceneStartSignsInAndKeepsOneAccountController) {
  app->scenes().loadScene(1);
  app->scenes().processPendingLoads();
  // A server time above zero is the sign that the sign-in has got far enough for the checks below.
  ASSERT_TRUE(framesUntil([] { return quillo::CurrencyHandler::GetCurServerTime() > 0; }));
  EXPECT_EQ(daily_checks, 1);
  EXPECT_FALSE(quillo::CurrencyHandler::GetPlayerReferral().empty());
  ASSERT_NE(PlayFabController::PFC, nullptr);
  PlayFabController* first = PlayFabController::PFC;

  // Loading the scene again brings a second controller, which removes itself.
  app->scenes().loadScene(1);
  app->scenes().processPendingLoads();
  // The second daily check shows that the reloaded scene ran its own sign-in, so the controllers
  // are compared after the new scene has really started.
  ASSERT_TRUE(framesUntil([this] { return daily_checks == 2; }));
  EXPECT_EQ(PlayFabController::PFC, first);
  int controllers = 0;
  // Counted under the persistent root, where the surviving controller lives across scene loads.
  for (const auto& child : app->scenes().persistentRoot().children()) {
    controllers += child->getComponent<PlayFabControllerComponent>() != nullptr ? 1 : 0;
  }
  EXPECT_EQ(controllers, 1);
}

}  // namespace
