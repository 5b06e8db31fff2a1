#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"

namespace enginetest {

// An App without video (unless a derived fixture asks for it), one registered
// scene, and a fixed 1/60 s frame step.
class EngineTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  virtual engine::AppConfig appConfig() const {
    engine::AppConfig cfg;
    cfg.video = false;
    return cfg;
  }

  void SetUp() override {
    app_ = std::make_unique<engine::App>(appConfig());
    if (!app_->init()) {
      app_.reset();
      GTEST_SKIP() << "no offscreen video driver";
    }
    app_->scenes().registerScene(0, "Test", [this](engine::Scene& s) {
      if (builder_) {
        builder_(s.root());
      }
    });
  }
  void TearDown() override { app_.reset(); }

  // Builds and activates scene 0 with the given builder; one frame runs.
  void load(std::function<void(engine::Node&)> builder) {
    builder_ = std::move(builder);
    app_->scenes().loadScene(0);
    app_->scenes().processPendingLoads();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(kFrame);
    }
  }
  engine::Node& root() { return app_->scenes().activeScene()->root(); }

  // Outlives the app, which still calls hooks while it shuts down.
  std::vector<std::string> journal_;
  std::unique_ptr<engine::App> app_;
  std::function<void(engine::Node&)> builder_;
};

// Writes each hook it receives into a shared journal as "name:hook".
class Journal : public engine::Component {
 public:
  Journal(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void awake() override { log_.push_back(name_ + ":awake"); }
  void onEnable() override { log_.push_back(name_ + ":enable"); }
  void start() override { log_.push_back(name_ + ":start"); }
  void update() override {
    if (log_updates) {
      log_.push_back(name_ + ":update");
    }
  }
  void onDisable() override { log_.push_back(name_ + ":disable"); }
  void onDestroy() override { log_.push_back(name_ + ":destroy"); }
  void onPause(bool p) override { log_.push_back(name_ + (p ? ":pause" : ":resume")); }
  void onQuit() override { log_.push_back(name_ + ":quit"); }
  bool log_updates = false;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

}  // namespace enginetest
