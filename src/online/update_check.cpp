#include "online/update_check.hpp"

#include <random>

#include <spdlog/spdlog.h>

#include "engine/random.hpp"
#include "framework/dialog_controller.hpp"
#include "online/app_version.hpp"
#include "online/online_settings.hpp"
#include "player/game_data_controller.hpp"

namespace quillo::online {

UpdateCheck::~UpdateCheck() {
  if (waiting_) {
    platform::defaultHttp().cancel(request_);
  }
}

void UpdateCheck::awake() {
  if (!instance) {
    instance = this;
  }
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    state["update"] = {{"checking", waiting_},
                       {"remote", remote_ ? nlohmann::json(*remote_) : nlohmann::json()},
                       {"offered", offered_}};
  });
}

void UpdateCheck::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void UpdateCheck::start() {
  const std::string base = updateUrlCheck.empty() ? settings().version_url : updateUrlCheck;
  if (base.empty()) {
    spdlog::info("update: no version page configured");
    return;
  }
  if (appVersion.empty()) {
    appVersion = BuildAppVersion();
  }
  // The number only keeps caches from answering for the server; it comes from
  // its own generator so the game's seeded one is not moved.
  engine::Random buster;
  buster.seed(std::random_device{}());
  const std::string url = base + "?p=" + std::to_string(buster.range(1000, 2999));
  platform::HttpRequest request;
  request.url = url;
  request.connect_timeout_sec = settings().connect_timeout_sec;
  request.total_timeout_sec = settings().total_timeout_sec;
  request.max_response_bytes = 4096;
  waiting_ = true;
  request_ = platform::defaultHttp().send(std::move(request),
                                          [this](const platform::HttpResponse& r) { answered(r); });
}

void UpdateCheck::answered(const platform::HttpResponse& response) {
  waiting_ = false;
  if (!response.transportOk()) {
    spdlog::info("update: the version page did not answer: {}", response.error);
    return;
  }
  if (response.status < 200 || response.status >= 300) {
    spdlog::info("update: the version page answered {}", response.status);
    return;
  }
  remote_ = response.body;
  if (!parseVersion(response.body)) {
    spdlog::warn("update: the version page holds no version");
    return;
  }
  if (!isNewerVersion(response.body, appVersion)) {
    spdlog::info("update: this build ({}) is up to date", appVersion);
    return;
  }
  spdlog::info("update: version {} is out (this build: {})", response.body, appVersion);
  if (DialogController* d = DialogController::instance) {
    offered_ = true;
    d->ShowDialog(DialogType::updateMenu, DialogShow::STACK);
  } else {
    spdlog::warn("update: no dialog manager to offer the update");
  }
}

}  // namespace quillo::online
