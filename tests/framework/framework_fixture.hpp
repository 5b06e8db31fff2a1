#pragma once

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "framework/back_key.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/scene_table.hpp"
#include "intro/intro_scene.hpp"
#include "support/temp_data_dir.hpp"

namespace frameworktest {

inline std::string assetDir() {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  return dir ? dir : "assets";
}

// The game's scenes on an App without a window, fresh settings stores in a
// temp folder, and a fixed 1/60 s frame step.
class FrameworkTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    data_ = std::make_unique<testsupport::TempDataDir>();
    quillo::BackKey::reset();
    makeApp();
  }
  void TearDown() override {
    app_.reset();
    data_.reset();
  }

  void makeApp() {
    engine::AppConfig cfg;
    cfg.video = false;
    cfg.asset_dir = assetDir();
    app_ = std::make_unique<engine::App>(cfg);
    quillo::registerFrameworkScenes(app_->scenes());
    app_->scenes().registerScene(quillo::kIntroScene, quillo::kIntroSceneName,
                                 quillo::buildIntroScene);
  }
  // Ends the app as a quit would and starts a new one on the same data folder.
  void restart() {
    app_.reset();
    data_->reopen();
    quillo::BackKey::reset();
    makeApp();
  }

  // Loads a scene at once (as the game's start does) and runs one frame.
  void start(int index = quillo::kIntroScene) {
    app_->scenes().loadScene(index);
    app_->scenes().processPendingLoads();
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(kFrame);
    }
  }
  void wait(double seconds) { frames(static_cast<int>(std::ceil(seconds / kFrame - 1e-9))); }
  void back() {
    app_->input().back();
    frames(1);
  }

  engine::Scene& scene() { return *app_->scenes().activeScene(); }
  int sceneIndex() { return scene().buildIndex(); }
  quillo::DialogController& dialogs() { return *quillo::DialogController::instance; }
  std::vector<std::string> stack() { return dialogs().dialogNames(); }

  // Finds an active node by path in the scene or the persistent root.
  engine::Node* node(const std::string& path) {
    if (engine::Node* n = scene().root().find(path)) {
      return n;
    }
    return app_->scenes().persistentRoot().find(path);
  }
  // Clicks the button at a path, as a tap would, and runs a frame.
  void press(const std::string& path) {
    engine::Node* n = node(path);
    ASSERT_NE(n, nullptr) << "no node " << path;
    ASSERT_TRUE(n->activeInHierarchy()) << path << " is not active";
    auto* b = n->getComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path << " has no button";
    b->click();
    frames(1);
  }

  std::unique_ptr<testsupport::TempDataDir> data_;
  std::unique_ptr<engine::App> app_;
};

}  // namespace frameworktest
