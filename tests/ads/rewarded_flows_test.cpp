#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/interstitials.hpp"
#include "ads/rewarded_videos.hpp"
#include "ads/shop_dialog.hpp"
#include "ads/video_allowance.hpp"
#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/scene_table.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "support/fake_ad_network.hpp"
#include "support/log_capture.hpp"
#include "support/temp_profile.hpp"

namespace quillo::ads {
namespace {

using testsupport::FakeAdNetwork;
using Outcome = void (*)(FakeAdNetwork&);

// A scene with a dialog manager, a fresh player with 300 coins, a scripted
// network whose reports arrive at the end of each frame, and the videos' clock.
class RewardedFlows : public ::testing::Test {
 protected:
  // Scenes and dialog templates are registered before the scene is loaded, so both are known by
  // the time the load is carried out. The clock sits under the persistent root rather than in the
  // loaded scene, and one frame is run before the test body starts.
  void SetUp() override {
    engine::AppConfig cfg;
    cfg.video = false;
    const char* dir = std::getenv("QUILLO_ASSET_DIR");
    cfg.asset_dir = dir ? dir : "assets";
    app_ = std::make_unique<engine::App>(cfg);
    registerFrameworkScenes(app_->scenes());
    RegisterAdDialogTemplates();
    app_->scenes().persistentRoot().addChild("Ads").addComponent<RewardedVideosClock>();
    // The hook hands over the network's reports once the frame's own work is done, so a Fill() or
    // Finish() in a test changes nothing in the game until the next frames() call.
    app_->addEndOfFrameHook([this] { fake_->Deliver(); });
    app_->scenes().loadScene(kLexoraScene);
    app_->scenes().processPendingLoads();
    frames(1);
  }
  // The app goes first, while the profile and the fake network its hook uses still exist.
  void TearDown() override { app_.reset(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(1.0 / 60.0);
    }
  }
  // The extra frame keeps a rounded-down product from falling short: wait(6.0) runs 361 frames and
  // wait(4.5) runs 271.
  void wait(double sec) { frames(static_cast<int>(sec * 60.0) + 1); }
  std::vector<std::string> dialogs() { return DialogController::instance->dialogNames(); }
  // Each close gets 40 frames, two thirds of a second, before the current dialog is looked at
  // again, so a stack is taken down one by one.
  void closeDialogs() {
    while (DialogController::instance->current) {
      DialogController::instance->CloseCurrentDialog();
      frames(40);
    }
  }
  int coins() { return profile_.game().coins.get(); }
  FakeAdNetwork& ads() { return *fake_; }

  testsupport::TempProfile profile_;
  testsupport::ScopedFakeAds fake_;
  std::unique_ptr<engine::App> app_;
};

// One table covers the ways a request can end. Each case opens the shop anew, asks for the video,
// applies its outcome and compares coins, allowance and the topmost dialog.
TEST_F(RewardedFlows, TheShopsCoinVideoOnEveryOutcome) {
  const int prize = CurrencyHandler::GetVideoPrizeMount();
  struct Case {
    const char* what;
    bool loaded;      // a video is ready when the player asks
    Outcome outcome;  // what then happens
    int coins;        // paid
    int allowance_used;
    std::vector<std::string> dialogs;  // on top of the shop afterwards
  } cases[] = {
      {"watched to the end",
       true,
       [](FakeAdNetwork& a) { a.Finish(); },
       prize,
       1,
       {"RewardedVideoPrize"}},
      {"closed during the video", true, [](FakeAdNetwork& a) { a.CloseEarly(); }, 0, 0, {"Shop"}},
      {"failed to show", true, [](FakeAdNetwork& a) { a.FailShow(); }, 0, 0, {"adsProcessError"}},
      {"arrives while waiting, then watched",
       false,
       [](FakeAdNetwork& a) { a.Fill(); },
       prize,
       1,
       {"RewardedVideoPrize"}},
      {"failed to load",
       false,
       [](FakeAdNetwork& a) { a.FailLoad(LoadError::NoFill); },
       0,
       0,
       {"adsProcessError"}},
      {"offline",
       false,
       [](FakeAdNetwork& a) { a.FailLoad(LoadError::NoInternet); },
       0,
       0,
       {"NoInternet"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The allowance is refilled for each case, and the coins are read afresh because earlier
    // prizes stay in the same profile.
    profile_.game().ResetAllowedVideoRewardNum();
    const int before = coins();
    if (c.loaded) {
      ads().Fill();
      frames(1);
    }
    DialogController::instance->ShowDialog(DialogType::Shop, DialogShow::REPLACE_CURRENT);
    frames(30);
    auto* shop = dynamic_cast<ShopDialog*>(DialogController::instance->current);
    ASSERT_NE(shop, nullptr);
    shop->WatchVideo();
    frames(1);
    // A loaded video plays at once, so only the cases without one may be waiting here.
    EXPECT_EQ(RewardedVideos::Waiting(), !c.loaded);
    c.outcome(ads());
    frames(2);
    // This serves the case whose outcome is Fill(): the video starts by itself after the wait and
    // still has to be watched before the prize is due.
    if (RewardedVideos::IsShowing()) {
      ads().Finish();  // the video that arrived while waiting
      frames(2);
    }
    frames(40);
    EXPECT_EQ(coins(), before + c.coins);
    EXPECT_TRUE(CurrencyHandler::Alert()) << "coins only on the coin road";
    EXPECT_EQ(VideoAllowance::Left(), RewardedVideos::kDailyAllowance - c.allowance_used);
    EXPECT_FALSE(RewardedVideos::Waiting()) << "no panel left behind";
    ASSERT_FALSE(dialogs().empty());
    // Only the last name, the dialog on top, is compared.
    EXPECT_EQ(dialogs().back(), c.dialogs.back());
    closeDialogs();
  }
}

// The callbacks count into separate variables, so a reward given to the wrong request shows up as
// well as one given twice.
TEST_F(RewardedFlows, AFinishedVideoRewardsOnlyTheRequestThatAskedAndOnlyOnce) {
  int hint = 0;
  int shop = 0;
  ads().Fill();
  frames(1);
  ASSERT_TRUE(RewardedVideos::Show(kHintPlacement, [&hint] { ++hint; }));
  frames(1);
  // A second request while the first video plays is refused, not swapped in.
  EXPECT_FALSE(RewardedVideos::Show(
      kShopPlacement, [&shop] { ++shop; }, [] {}));
  ads().Finish();
  ads().Finish();  // a network that reports twice pays once
  frames(2);
  EXPECT_EQ(hint, 1);
  EXPECT_EQ(shop, 0);
  EXPECT_EQ(RewardedVideos::LastReward(), "Hint");
}

TEST_F(RewardedFlows, ARewardForAScreenThatHasGoneIsDroppedAndSaysSo) {
  testsupport::LogCapture log;
  int hint = 0;
  int no_video = 0;
  ads().Fill();
  frames(1);
  ASSERT_TRUE(RewardedVideos::Show(
      kHintPlacement, [&hint] { ++hint; }, [&no_video] { ++no_video; }));
  frames(1);
  // The scene that asked is left (for a new one) while its video plays.
  app_->scenes().loadScene(kLexoraScene);
  app_->scenes().processPendingLoads();
  frames(1);
  ads().Finish();
  frames(2);
  EXPECT_EQ(hint, 0) << "nothing lands in a screen that is gone";
  EXPECT_TRUE(
      log.contains("ads: the reward for Hint is dropped: the screen that asked for it is gone"));
  EXPECT_EQ(VideoAllowance::Left(), RewardedVideos::kDailyAllowance) << "and nothing is counted";
  // A failure for a screen that has gone is not shown over the new one either.
  RewardedVideos::Show(
      kShopPlacement, [] {}, [&no_video] { ++no_video; });
  app_->scenes().loadScene(kLexoraScene);
  app_->scenes().processPendingLoads();
  frames(1);
  ads().FailLoad(LoadError::NoFill);
  frames(2);
  EXPECT_EQ(no_video, 0);
}

// The second request starts about 6 seconds in. At 12 seconds the first would have run out, yet
// nothing is reported. At about 16.5 seconds the second has waited 10.5, past its ten, and one
// call is counted.
TEST_F(RewardedFlows, EveryWaitHasItsOwnTenSecondsAndCanBeLeft) {
  int no_video = 0;
  RewardedVideos::Show(
      kHintPlacement, [] {}, [&no_video] { ++no_video; });
  wait(6.0);
  // A new request replaces the waiting one and starts its own wait.
  RewardedVideos::Show(
      kShopPlacement, [] {}, [&no_video] { ++no_video; });
  wait(6.0);
  EXPECT_TRUE(RewardedVideos::Waiting()) << "six seconds into the second wait";
  EXPECT_EQ(no_video, 0);
  wait(4.5);
  EXPECT_FALSE(RewardedVideos::Waiting());
  EXPECT_EQ(no_video, 1) << "one 'no video' for the request that was left waiting";
  RewardedVideos::Show(
      kHintPlacement, [] {}, [&no_video] { ++no_video; });
  RewardedVideos::CancelWaiting();
  // Eleven seconds is longer than a full wait, so a cancelled request that still ran out would be
  // counted by now.
  wait(11.0);
  EXPECT_EQ(no_video, 1) << "the player left the wait; nothing more is said";
}

// With the allowance at 0 the hint and shop placements are refused and a dialog says so. The
// wheel's placement counts as loaded once a video is there, although the allowance is still 0.
TEST_F(RewardedFlows, AUsedUpAllowanceOffersNothingButTheWheelsStillSpin) {
  profile_.game().allowedVideoRewardNum = 0;
  EXPECT_FALSE(RewardedVideos::IsLoaded(kHintPlacement));
  EXPECT_FALSE(RewardedVideos::Show(kShopPlacement, [] {}));
  frames(30);
  EXPECT_EQ(dialogs(), std::vector<std::string>{"noAdsReady"});
  ads().Fill();
  frames(1);
  EXPECT_TRUE(RewardedVideos::IsLoaded(kVideoWheelPlacement)) << "the wheels keep their own rule";
}

// Due() takes the number of moments already counted, so step 1 stands for the second moment; hence
// the step + 1.
TEST(InterstitialPace, TheSecondFourthSeventhTenthAndThirteenthMoments) {
  std::vector<int> due;
  for (int step = 0; step < 13; ++step) {
    if (Interstitials::Due(step)) {
      due.push_back(step + 1);
    }
  }
  EXPECT_EQ(due, (std::vector<int>{2, 4, 7, 10, 13}));
}

// The pace only moves on when a moment counts. The first moment takes the step from 0 to 1, and an
// offer made under a dialog leaves it at 1.
TEST_F(RewardedFlows, AnInterstitialNeverOverADialogAndAMissingOneIsAskedFor) {
  Interstitials::ResetPace();
  EXPECT_FALSE(Interstitials::OfferMoment()) << "the first moment shows none";
  DialogController::instance->ShowDialog(DialogType::Shop, DialogShow::REPLACE_CURRENT);
  frames(30);
  ads().Fill(AdType::Interstitial);
  frames(1);
  EXPECT_FALSE(Interstitials::OfferMoment()) << "a dialog is up: not a moment";
  EXPECT_EQ(Interstitials::step(), 1);
  closeDialogs();
  EXPECT_TRUE(Interstitials::OfferMoment()) << "the second moment";
  ads().CloseEarly();
  frames(2);
  // The fourth moment has none loaded: it asks and the next moment acts.
  EXPECT_FALSE(Interstitials::OfferMoment());
  EXPECT_FALSE(Interstitials::OfferMoment());
  // The third moment moved the step from 2 to 3 and the fourth, with nothing loaded, left it
  // there. The fourth is therefore still due when an ad arrives.
  EXPECT_EQ(Interstitials::step(), 3);
  ads().Fill(AdType::Interstitial);
  frames(1);
  EXPECT_TRUE(Interstitials::OfferMoment());
}

}  // namespace
}  // namespace quillo::ads

#include "ads/tapligh.hpp"

namespace quillo::ads {
namespace {

// The listeners write into one list, so the order of the answers is checked together with their
// content.
TEST_F(RewardedFlows, TheTaplighFacadeLoadsShowsAndReportsAFullViewOnce) {
  TaplighInterface& t = TaplighInterface::Instance();
  std::vector<std::string> heard;
  t.OnLoadReadyListener(
      [&heard](const std::string& unit, const std::string&) { heard.push_back("ready " + unit); });
  t.OnLoadErrorListener([&heard](const std::string& unit, LoadErrorStatus s) {
    heard.push_back("error " + unit + " " + std::to_string(static_cast<int>(s)));
  });
  t.OnAdListener([&heard](AdResult r, const std::string&) {
    heard.push_back("ad " + std::to_string(static_cast<int>(r)));
  });
  t.OnTokenVerifyFinishedListener(
      [&heard](TokenResult r) { heard.push_back("token " + std::to_string(static_cast<int>(r))); });
  const std::string token = "QW7RZK2M9TXB4NV8HC3JLD6PFS5YGE";
  t.InitializeTapligh(token);
  ASSERT_TRUE(t.IsInitializeDone());
  t.VerifyToken(token);
  t.VerifyToken("not a token");
  // Both verifications were asked for above, but their answers are held until a frame runs; they
  // then arrive in the order of the calls.
  EXPECT_TRUE(heard.empty()) << "answers never come inside the call";
  frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"token 3", "token 0"}));
  heard.clear();

  t.LoadAd("UNIT");
  ads().FailLoad(LoadError::NoInternet);
  frames(1);
  t.LoadAd("UNIT");
  ads().Fill();
  frames(1);
  t.ShowAd("UNIT");
  ads().Finish();
  ads().Finish();
  frames(1);
  t.ShowAd("UNIT");  // nothing loaded any more
  frames(1);
  // The doubled Finish() gives a single "ad 8". The "ad 2" answers the second ShowAd, since the
  // first one used up the loaded ad.
  EXPECT_EQ(heard, (std::vector<std::string>{"error UNIT 0", "ready UNIT", "ad 8", "ad 2"}));
}

}  // namespace
}  // namespace quillo::ads
