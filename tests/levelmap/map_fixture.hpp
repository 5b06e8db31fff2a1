/*
 * Lets a test build the game, load a scene and step it by hand. SetUp puts the reminder service,
 * the profile and the shared static state in place before makeApp builds on them, and TearDown
 * takes them away after the app. Tests then call start for a scene, frames or wait to let time
 * pass, and press or node to work on what came up. No frame runs between these calls, so a change
 * that needs one shows up after the next frames or wait.
 */
#pragma once

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/rewarded_videos.hpp"
#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "framework/back_key.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/scene_table.hpp"
#include "intro/intro_scene.hpp"
#include "levelmap/level_map.hpp"
#include "platform/notifications.hpp"
#include "player/game_state.hpp"
#include "player/prefs.hpp"
#include "support/fake_notifications.hpp"
#include "support/temp_profile.hpp"

namespace maptest {

// The game's scenes with the map on an App without a window, a fresh player
// profile, a fake reminder service and a fixed 1/60 s frame step.
class MapTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    auto fake = std::make_unique<testsupport::FakeNotifications>();
    // The raw pointer has to be taken before the move, because install receives the ownership. It
    // is for looking at the fake during the test and is of no use once TearDown installs nullptr.
    notifications_ = fake.get();
    platform::Notifications::install(std::move(fake));
    profile_ = std::make_unique<testsupport::TempProfile>();
    // These three are static and outlive an App, so without the reset a test would inherit a press
    // or scene state from the one before it.
    quillo::BackKey::reset();
    quillo::SceneStatus::Awake();
    quillo::LevelsMap::buttonPressed = false;
    makeApp();
  }
  void TearDown() override {
    // The app goes first, while the profile and the service it uses still stand: shutting down can
    // still schedule reminders.
    app_.reset();
    profile_.reset();
    platform::Notifications::install(nullptr);
    quillo::ads::RewardedVideos::Install(nullptr);
  }

  // Registers the scenes but loads none, so after this or restart() a test that needs a scene has
  // to call start.
  void makeApp() {
    engine::AppConfig cfg;
    cfg.video = false;
    const char* dir = std::getenv("QUILLO_ASSET_DIR");
    cfg.asset_dir = dir ? dir : "assets";
    app_ = std::make_unique<engine::App>(cfg);
    quillo::registerFrameworkScenes(app_->scenes());
    app_->scenes().registerScene(quillo::kIntroScene, quillo::kIntroSceneName,
                                 quillo::buildIntroScene);
    quillo::registerLevelMapScenes(app_->scenes());
  }

  quillo::GameDataController& game() { return profile_->game(); }
  // Quits as the app would and starts again on the same profile.
  void restart() {
    app_.reset();
    profile_->restart();
    makeApp();
  }

  // Opens every level up to `number` as finished play would.
  void unlockUpTo(int number) {
    // Level numbers count from 1 and levelLock from 0: unlockUpTo(5) opens indices 0 to 4 and
    // records level 4 as the last one completed.
    for (int i = 0; i < number; ++i) {
      game().levelLock[static_cast<std::size_t>(i)] = false;
    }
    quillo::Prefs::setUnlockedLevel(number - 1);
    game().lastLevelCompletedNumber = number - 1;
    game().Save();
  }

  void start(int index = quillo::kLevelMapScene) {
    app_->scenes().loadScene(index);
    app_->scenes().processPendingLoads();
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(kFrame);
    }
  }
  // Rounds up to whole frames. The 1e-9 absorbs division noise, so 0.5 s is 30 frames even if the
  // quotient lands a hair above 30.
  void wait(double seconds) { frames(static_cast<int>(std::ceil(seconds / kFrame - 1e-9))); }

  engine::Scene& scene() { return *app_->scenes().activeScene(); }
  quillo::LevelsMap& map() { return *quillo::LevelsMap::_instance; }
  // Gives an empty list when there is no dialog controller yet; the dialog on top is the last
  // entry.
  std::vector<std::string> stack() {
    return quillo::DialogController::instance ? quillo::DialogController::instance->dialogNames()
                                              : std::vector<std::string>{};
  }
  engine::Node* node(const std::string& path) { return scene().root().find(path); }
  // Clicks the component directly, without pointer input. A failed ASSERT leaves only this helper,
  // so the calling test runs on after it.
  void press(const std::string& path) {
    engine::Node* n = node(path);
    ASSERT_NE(n, nullptr) << "no node " << path;
    auto* b = n->getComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path << " has no button";
    b->click();
    frames(1);
  }

  testsupport::FakeNotifications* notifications_ = nullptr;
  std::unique_ptr<testsupport::TempProfile> profile_;
  std::unique_ptr<engine::App> app_;
};

}  // namespace maptest
