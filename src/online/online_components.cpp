#include "online/online_components.hpp"

#include "engine/app.hpp"
#include "engine/node.hpp"

namespace quillo::online {

namespace {

std::string activeSceneName() {
  engine::App* app = engine::App::instance();
  if (app == nullptr || app->scenes().activeScene() == nullptr) {
    return {};
  }
  return app->scenes().activeScene()->name();
}

}  // namespace

StartupSignInComponent::StartupSignInComponent()
    : logic_(std::make_unique<StartupSignIn>(playFab())) {}

void StartupSignInComponent::start() {
  logic_->active_scene = activeSceneName;
  logic_->daily_reward_check = [this] {
    if (daily_reward_check) {
      daily_reward_check();
    }
  };
  logic_->start();
}

PlayFabControllerComponent::PlayFabControllerComponent()
    : logic_(std::make_unique<PlayFabController>(accountPlayFab())) {}

void PlayFabControllerComponent::onEnable() {
  duplicate_ = !logic_->enable();
  if (duplicate_) {
    node().destroy();
    return;
  }
  if (engine::App* app = engine::App::instance()) {
    app->scenes().dontDestroyOnLoad(node());
  }
}

void PlayFabControllerComponent::start() {
  // Guards against start() still being called on a copy whose node onEnable() has marked for
  // destruction.
  if (!duplicate_) {
    logic_->start();
  }
}

}  // namespace quillo::online
