#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/scene_table.hpp"
#include "online/invitation_prize.hpp"
#include "online/invite_friends.hpp"
#include "online/online_settings.hpp"
#include "online/update_check.hpp"
#include "platform/http_transport.hpp"
#include "player/currency_handler.hpp"
#include "support/fake_http_transport.hpp"
#include "support/temp_data_dir.hpp"
#include "support/temp_profile.hpp"

namespace quillo::online {
namespace {

// A scene with a dialog manager on an app without a window (so nothing is
// rendered), a fake network, and fresh stores.
class OnlineScreens : public ::testing::Test {
 protected:
  // Transport and settings are installed before the app and its scene exist, so components already
  // find them when they start. Pending loads are processed by hand and one frame is run, so a test
  // begins with the scene in place.
  void SetUp() override {
    http_ = std::make_shared<testsupport::FakeHttpTransport>();
    platform::setDefaultHttp(http_);
    OnlineSettings s;
    s.version_url = "http://versions.test/version.txt";
    configure(s);
    engine::AppConfig cfg;
    cfg.video = false;
    const char* dir = std::getenv("QUILLO_ASSET_DIR");
    cfg.asset_dir = dir ? dir : "assets";
    app_ = std::make_unique<engine::App>(cfg);
    app_->addPreUpdateHook([this] { http_->poll(); });
    registerFrameworkScenes(app_->scenes());
    RegisterOnlineDialogTemplates();
    app_->scenes().loadScene(kLexoraScene);
    app_->scenes().processPendingLoads();
    frames(1);
  }
  // The app goes first because its hook uses http_. The process-wide transport and settings are
  // then reset, so that nothing carries over into the next test.
  void TearDown() override {
    app_.reset();
    platform::setDefaultHttp(nullptr);
    configure({});
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(1.0 / 60.0);
    }
  }
  std::vector<std::string> dialogs() { return DialogController::instance->dialogNames(); }

  testsupport::TempDataDir data_;
  std::shared_ptr<testsupport::FakeHttpTransport> http_;
  std::unique_ptr<engine::App> app_;
};

TEST_F(OnlineScreens, TheUpdateDialogOpensOnlyForALaterVersionOnASuccessfulPage) {
  struct Case {
    const char* what;
    long status;
    std::string body;
    std::string error;
    bool offered;
  } cases[] = {
      {"a later version", 200, "1.0.10\n", "", true},
      {"the same version", 200, "1.0.9", "", false},
      {"an older version", 200, "1.0.8", "", false},
      {"an error page with a dot in it", 404, "Not found. 1.2.3", "", false},
      {"a page that is no version", 200, "<html>hello.</html>", "", false},
      {"no answer at all", 0, "", "connection refused", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    http_->responder = [&c](const platform::HttpRequest&) {
      platform::HttpResponse r;
      r.status = c.status;
      r.body = c.body;
      r.error = c.error;
      return r;
    };
    auto& node = app_->scenes().activeScene()->root().addChild("UpdateCheck");
    auto& check = node.addComponent<UpdateCheck>();
    check.appVersion = "1.0.9";
    frames(3);
    ASSERT_FALSE(http_->sent.empty());
    EXPECT_EQ(http_->sent.back().url.rfind("http://versions.test/version.txt?p=", 0), 0u);
    EXPECT_EQ(check.updateOffered(), c.offered);
    EXPECT_EQ(dialogs(),
              c.offered ? std::vector<std::string>{"updateMenu"} : std::vector<std::string>{});
    if (DialogController::instance->current) {
      DialogController::instance->CloseCurrentDialog();
      frames(60);
    }
    node.destroy();
    frames(1);
  }
}

TEST_F(OnlineScreens, AFailedCaptureBringsTheScreenBackAsItWas) {
  CurrencyHandler::SetPlayerReferral("");
  DialogController::instance->ShowDialog(DialogType::InviteFriends, DialogShow::REPLACE_CURRENT);
  frames(30);
  InviteFriends* invite = InviteFriends::instance;
  ASSERT_NE(invite, nullptr);
  EXPECT_EQ(invite->ShareMessage().back(), ' ') << "no code yet: the message ends in a space";
  auto& hidden_extra = app_->scenes().activeScene()->root().addChild("ShownForThePicture");
  hidden_extra.setActive(false);
  auto& already_on = app_->scenes().activeScene()->root().addChild("AlreadyOn");
  // One node is off and one is on, because the capture must restore each to its earlier state and
  // not simply switch both off.
  invite->showWhileCapturing = {&hidden_extra, &already_on};

  invite->OnInviteClick();
  EXPECT_TRUE(invite->sharing());
  EXPECT_FALSE(invite->rootPanel->activeSelf()) << "the panel steps aside for the picture";
  EXPECT_TRUE(hidden_extra.activeSelf());
  invite->OnInviteClick();  // a second tap while it runs changes nothing
  frames(1);                // this app renders nothing: the capture fails
  EXPECT_FALSE(invite->sharing());
  EXPECT_TRUE(invite->rootPanel->activeSelf()) << "the panel is back after a failure";
  EXPECT_TRUE(invite->shade->activeSelf());
  EXPECT_FALSE(hidden_extra.activeSelf()) << "what was switched on is off again";
  EXPECT_TRUE(already_on.activeSelf()) << "what was on stays on";
  EXPECT_NE(invite->statusText->logicalText().find("نشد"), std::string::npos)
      << "the player is told";
}

TEST(InviteBand, TheTopOfTheScreenAndClampedToIt) {
  struct Case {
    const char* what;
    float height, width;
    int first, count;  // rows of a 1920-row frame; count 0: nothing
  } cases[] = {
      {"the default top 48 %", 0.52f, 0.48f, 0, 922},
      {"a band in the middle", 0.25f, 0.5f, 480, 960},
      {"reaching above the top", 0.6f, 0.6f, 0, 768},
      {"below the bottom edge", -0.2f, 0.4f, 1536, 384},
      {"wholly above the screen", 1.2f, 0.3f, 0, 0},
      {"no height", 0.5f, 0.f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto rows = engine::bandRows(InviteBand(c.height, c.width), 1920);
    if (c.count == 0) {
      EXPECT_FALSE(rows.has_value());
      continue;
    }
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->first, c.first);
    EXPECT_EQ(rows->count, c.count);
  }
}

}  // namespace
}  // namespace quillo::online

namespace quillo::online {
namespace {

TEST(InvitationPrize, EachInvitedFriendIsPaidForOnceAcrossRestarts) {
  testsupport::TempProfile profile;
  CurrencyHandler::SetReferralPrizeMount(50);
  // Payments are measured from the balance the profile starts with, so that balance need not be
  // zero.
  const int start = profile.game().coins.get();
  struct Step {
    const char* what;
    std::int32_t friends;  // what the backend counts
    bool restart_first;
    std::int32_t paid;  // coins this look pays
  } steps[] = {
      {"nobody yet", 0, false, 0},
      {"two friends came", 2, false, 100},
      {"the same two, looked at again", 2, false, 0},
      {"the same two after a restart", 2, true, 0},
      {"a third friend", 3, false, 50},
      {"a backend that counts fewer never takes back", 1, true, 0},
  };
  int total = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.restart_first) {
      profile.restart();
    }
    // Pays 50 for each friend above the number already settled: two give 100, a third gives 50.
    // The count of 1 after 3 pays nothing and takes nothing back, and the restarts show that the
    // settled number is stored.
    EXPECT_EQ(InvitationPrize::Settle(s.friends), s.paid);
    total += s.paid;
    EXPECT_EQ(profile.game().coins.get(), start + total);
    EXPECT_TRUE(CurrencyHandler::Alert()) << "the coin record moved with the coins";
  }
}

}  // namespace
}  // namespace quillo::online
