#include "online/startup_sign_in.hpp"

#include <spdlog/spdlog.h>

#include "online/device_login.hpp"
#include "online/online_settings.hpp"
#include "player/daily_reward.hpp"
#include "player/server_time.hpp"

namespace quillo::online {

StartupSignIn* StartupSignIn::instance = nullptr;

StartupSignIn::StartupSignIn(PlayFabClient& client) : client_(client) {
  if (instance == nullptr) {
    instance = this;
  }
}

StartupSignIn::~StartupSignIn() {
  if (instance == this) {
    instance = nullptr;
  }
}

void StartupSignIn::start() {
  // An empty scene setting must not wipe the configured title id.
  if (!playFabTitleId.empty()) {
    settings().title_id = playFabTitleId;
  }
  std::weak_ptr<int> alive = alive_;
  DeviceLogin::Options options;
  // The avatar is drawn here too, so a player has one on the leaderboards
  // before any online screen has been opened.
  options.steps = {LoginStep::NameAndId, LoginStep::Avatar};
  options.device_id = device_id;
  options.next = [this, alive](const LoginResult&) {
    if (!alive.expired()) {
      ClientGetTitleData();
    }
  };
  options.failed = [](const PlayFabError& e) {
    spdlog::info("online: start-up sign-in failed: {}", e.GenerateErrorReport());
  };
  DeviceLogin::run(client_, std::move(options));
}

void StartupSignIn::ClientGetTitleData() {
  std::weak_ptr<int> alive = alive_;
  // The reply is not used here; the time is asked for whatever it says.
  client_.GetTitleData(
      GetTitleDataRequest{},
      [this, alive](const GetTitleDataResult&) {
        if (!alive.expired()) {
          ClientGetServerTime();
        }
      },
      [this, alive](const PlayFabError& e) {
        spdlog::info("online: title data not read: {}", e.GenerateErrorReport());
        if (!alive.expired()) {
          ClientGetServerTime();
        }
      });
}

void StartupSignIn::ClientGetServerTime() {
  std::weak_ptr<int> alive = alive_;
  client_.GetTime(
      GetTimeRequest{},
      [this, alive](const GetTimeResult& r) {
        if (alive.expired()) {
          return;
        }
        std::int64_t seconds = ServerTime::toSecondsSince1601(r.TimeUnixMs);
        receiveServerTime(seconds, active_scene ? active_scene() : std::string(),
                          daily_reward_check);
        server_time_stored_ = true;
      },
      [](const PlayFabError& e) {
        spdlog::info("online: server time not read: {}", e.GenerateErrorReport());
      });
}

}  // namespace quillo::online
