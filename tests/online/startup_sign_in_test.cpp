#include "online/startup_sign_in.hpp"

#include "online/device_login.hpp"
#include "online_test_env.hpp"
#include "player/daily_reward.hpp"

namespace {

using namespace quillo::online;

// The dev server's clock fixed at 2020-01-01 00:00:00.999 UTC.
class StartupSignInTest : public onlinetest::OnlineTest {
 protected:
  StartupSignInTest() {
    // Replace the fixture's server with one whose clock is fixed.
    fixed = std::make_unique<testsupport::DevServerInstance>(
        [](quillo::devserver::DevServerOptions& o) {
          o.backend.now_utc_sec = [] { return 1577836800.999; };
        });
    settings.useServer(fixed->url());
  }
  ~StartupSignInTest() override { http.closeIdleConnections(); }
  void runStartUp(const std::string& scene) {
    demo.device_id = "startup-device";
    demo.active_scene = [scene] { return scene; };
    demo.daily_reward_check = [this] { ++checks; };
    demo.start();
    ASSERT_TRUE(settle());
  }
  std::unique_ptr<testsupport::DevServerInstance> fixed;
  testsupport::RecordingTransport recorder{http};
  PlayFabClient recorded{recorder, &settings};
  StartupSignIn demo{recorded};
  int checks = 0;
};

TEST_F(StartupSignInTest, SignsInKeepsTheCodeAndStoresServerTime) {
  runStartUp("LevelMap");
  EXPECT_EQ(stores.obscured().getString(DeviceLogin::kPlayerReferralId), recorded.playFabId());
  EXPECT_EQ(stores.obscured().getLong("CurServerTime_"), 13222310400LL);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(recorder.count("GetTitleData"), 1u);
  EXPECT_EQ(recorder.count("GetTime"), 1u);
  // The avatar is drawn at start-up too, and sent to the backend.
  int avatar = stores.obscured().getInt(DeviceLogin::kUserAvatarNum);
  EXPECT_GE(avatar, 1);
  EXPECT_LE(avatar, 4);
  EXPECT_EQ(recorder.count("UpdateAvatarUrl"), 1u);
}

TEST_F(StartupSignInTest, IntroSceneStoresTheTimeWithoutTheDailyCheck) {
  runStartUp("Loading Intro");
  EXPECT_EQ(stores.obscured().getLong("CurServerTime_"), 13222310400LL);
  EXPECT_EQ(checks, 0);
}

TEST_F(StartupSignInTest, EmptyTitleSettingKeepsTheConfiguredTitle) {
  quillo::online::settings().title_id = "QD01";
  demo.playFabTitleId = "";
  runStartUp("LevelMap");
  EXPECT_EQ(quillo::online::settings().title_id, "QD01");
  demo.playFabTitleId = "BEEF";
  runStartUp("LevelMap");
  EXPECT_EQ(quillo::online::settings().title_id, "BEEF");
}

TEST_F(StartupSignInTest, FailuresAreSilentAndStoreNothing) {
  settings.useServer("http://127.0.0.1:1");
  runStartUp("LevelMap");
  EXPECT_EQ(stores.obscured().getLong("CurServerTime_"), 0);
  EXPECT_EQ(checks, 0);
  EXPECT_FALSE(demo.serverTimeStored());
}

}  // namespace
