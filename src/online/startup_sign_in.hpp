#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "online/playfab_client.hpp"

namespace quillo::online {

// The start-up sign-in of a scene: sets the title id, runs the device login
// (name and id step), which keeps the invitation code equal to the backend id,
// then reads the title data and the trusted server time, stores it under
// "CurServerTime_" and, outside the intro scene, runs the daily-reward check.
// Failures are silent.
class StartupSignIn {
 public:
  explicit StartupSignIn(PlayFabClient& client);
  ~StartupSignIn();
  StartupSignIn(const StartupSignIn&) = delete;
  StartupSignIn& operator=(const StartupSignIn&) = delete;

  // Runs the start-up sequence.
  void start();
  void ClientGetTitleData();
  void ClientGetServerTime();

  static StartupSignIn* instance;

  // Scene data.
  std::int32_t referralMultiplier = 1;
  std::string playFabTitleId;  // empty: keep the configured title id
  // The active scene's name, and the level map's daily-reward check.
  std::function<std::string()> active_scene;
  std::function<void()> daily_reward_check;
  // The device id; platform::DeviceId when empty (tests set it).
  std::string device_id;

  // Whether the last sequence got as far as storing the server time.
  bool serverTimeStored() const { return server_time_stored_; }

 private:
  PlayFabClient& client_;
  bool server_time_stored_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quillo::online
