#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.hpp"
#include "online/playfab_controller.hpp"
#include "online/startup_sign_in.hpp"

namespace quillo::online {

// The start-up sign-in as a scene component: runs StartupSignIn's sequence
// when the scene starts, over the game's backend client.
class StartupSignInComponent final : public engine::Component {
 public:
  StartupSignInComponent();
  void start() override;

  StartupSignIn& logic() { return *logic_; }
  // Set by the level map: its daily-reward check, run after each server time.
  std::function<void()> daily_reward_check;

 private:
  std::unique_ptr<StartupSignIn> logic_;
};

// The persistent account component: registers the one live PlayFabController,
// destroys a second copy's node, keeps its node across scene loads and runs the
// automatic login when it starts.
class PlayFabControllerComponent final : public engine::Component {
 public:
  PlayFabControllerComponent();
  void onEnable() override;
  void start() override;

  PlayFabController& logic() { return *logic_; }

 private:
  std::unique_ptr<PlayFabController> logic_;
  bool duplicate_ = false;
};

}  // namespace quillo::online
