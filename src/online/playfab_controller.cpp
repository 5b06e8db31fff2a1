#include "online/playfab_controller.hpp"

#include <spdlog/spdlog.h>

#include "platform/data_paths.hpp"
#include "platform/device_id.hpp"
#include "platform/settings.hpp"

namespace quillo::online {

namespace {
constexpr const char* kFirstCall = "Congratulations, you made your first successful API call!";
}

PlayFabController* PlayFabController::PFC = nullptr;

PlayFabController::PlayFabController(PlayFabClient& client,
                                     std::unique_ptr<platform::SecureStorage> secrets)
    : client_(client), secrets_(std::move(secrets)) {
  if (!secrets_) {
    secrets_ = platform::SecureStorage::forDataDir(platform::DataPaths::dataDir());
  }
}

PlayFabController::~PlayFabController() {
  if (PFC == this) {
    PFC = nullptr;
  }
}

bool PlayFabController::enable() {
  if (PFC == nullptr) {
    PFC = this;
  }
  return PFC == this;
}

void PlayFabController::migrateLegacyPassword() {
  auto& plain = platform::Settings::current().plain();
  if (!plain.has(kLegacyPasswordKey)) {
    return;
  }
  std::string legacy = plain.getString(kLegacyPasswordKey);
  // The plain copy goes only once the secure copy is safely written.
  if (legacy.empty() || secrets_->set(kPasswordSecret, legacy)) {
    plain.remove(kLegacyPasswordKey);
    // The old plain copy must not stay readable in the settings' log.
    if (!platform::Settings::current().commitAndScrub()) {
      spdlog::warn("online: the settings log could not be cleared of the old password yet");
    }
    spdlog::info("online: stored password moved to secure storage");
  } else {
    spdlog::error("online: could not move the stored password to secure storage; kept for now");
  }
}

void PlayFabController::start() {
  if (settings().title_id.empty() && !configuredTitleId.empty()) {
    settings().title_id = configuredTitleId;
  }
  migrateLegacyPassword();
  auto& plain = platform::Settings::current().plain();
  if (plain.has(kEmailKey)) {
    userEmail = plain.getString(kEmailKey);
    userPassword = secrets_->get(kPasswordSecret).value_or("");
    loginWithEmail();
    return;
  }
  std::weak_ptr<int> alive = alive_;
  LoginWithAndroidDeviceIDRequest request;
  request.AndroidDeviceId = platform::DeviceId::get();
  request.CreateAccount = true;
  client_.LoginWithAndroidDeviceID(
      request,
      [this, alive](const LoginResult&) {
        if (alive.expired()) {
          return;
        }
        spdlog::info(kFirstCall);
        GetStats();
        loginPanelVisible = false;
      },
      [](const PlayFabError& e) { spdlog::info("{}", e.GenerateErrorReport()); });
}

void PlayFabController::rememberCredentials() {
  platform::Settings::current().plain().setString(kEmailKey, userEmail);
  if (!secrets_->set(kPasswordSecret, userPassword)) {
    spdlog::error("online: could not keep the password in secure storage");
  }
}

void PlayFabController::OnClickLogin() {
  loginWithEmail();
}

void PlayFabController::loginWithEmail() {
  std::weak_ptr<int> alive = alive_;
  client_.LoginWithEmailAddress(
      LoginWithEmailAddressRequest{userEmail, userPassword},
      [this, alive](const LoginResult&) {
        if (alive.expired()) {
          return;
        }
        spdlog::info(kFirstCall);
        rememberCredentials();
        loginPanelVisible = false;
        recoverButtonVisible = false;
        GetStats();
      },
      [this, alive](const PlayFabError&) {
        if (!alive.expired()) {
          registerUser();
        }
      });
}

void PlayFabController::registerUser() {
  std::weak_ptr<int> alive = alive_;
  client_.RegisterPlayFabUser(
      RegisterPlayFabUserRequest{userEmail, userPassword, username, {}},
      [this, alive](const RegisterPlayFabUserResult&) {
        if (alive.expired()) {
          return;
        }
        spdlog::info(kFirstCall);
        rememberCredentials();
        client_.UpdateUserTitleDisplayName(
            UpdateUserTitleDisplayNameRequest{username},
            [](const UpdateUserTitleDisplayNameResult& r) {
              spdlog::info("{} is your new display name", r.DisplayName);
            },
            [](const PlayFabError& e) { spdlog::info("{}", e.GenerateErrorReport()); });
        GetStats();
        loginPanelVisible = false;
      },
      [](const PlayFabError& e) { spdlog::error("{}", e.GenerateErrorReport()); });
}

void PlayFabController::OnClickAddLogin() {
  std::weak_ptr<int> alive = alive_;
  client_.AddUsernamePassword(
      AddUsernamePasswordRequest{userEmail, userPassword, username},
      [this, alive](const AddUsernamePasswordResult&) {
        if (alive.expired()) {
          return;
        }
        spdlog::info(kFirstCall);
        GetStats();
        rememberCredentials();
        addLoginPanelVisible = false;
      },
      [](const PlayFabError& e) { spdlog::error("{}", e.GenerateErrorReport()); });
}

void PlayFabController::SetStats() {
  UpdatePlayerStatisticsRequest request;
  request.Statistics = {{"PlayerLevel", playerLevel, std::nullopt},
                        {"GameLevel", gameLevel, std::nullopt},
                        {"PlayerHealth", playerHealth, std::nullopt},
                        {"PlayerDamage", playerDamage, std::nullopt},
                        {"PlayerHighScore", playerHighScore, std::nullopt}};
  client_.UpdatePlayerStatistics(
      request, [](const EmptyResult&) { spdlog::info("User statistics updated"); },
      [](const PlayFabError& e) { spdlog::error("{}", e.GenerateErrorReport()); });
}

void PlayFabController::GetStats() {
  std::weak_ptr<int> alive = alive_;
  client_.GetPlayerStatistics(
      GetPlayerStatisticsRequest{},
      [this, alive](const GetPlayerStatisticsResult& r) {
        if (alive.expired()) {
          return;
        }
        spdlog::info("Received the following Statistics:");
        for (const auto& s : r.Statistics) {
          spdlog::info("Statistic ({}): {}", s.StatisticName, s.Value);
          if (s.StatisticName == "PlayerLevel") {
            playerLevel = s.Value;
          } else if (s.StatisticName == "GameLevel") {
            gameLevel = s.Value;
          } else if (s.StatisticName == "PlayerHealth") {
            playerHealth = s.Value;
          } else if (s.StatisticName == "PlayerDamage") {
            playerDamage = s.Value;
          } else if (s.StatisticName == "PlayerHighScore") {
            playerHighScore = s.Value;
          }
        }
      },
      [](const PlayFabError& e) { spdlog::error("{}", e.GenerateErrorReport()); });
}

void PlayFabController::StartCloudUpdatePlayerStats() {
  ExecuteCloudScriptRequest request;
  request.FunctionName = "UpdatePlayerStats";
  request.FunctionParameter = {
      {"Level", playerLevel}, {"highScore", playerHighScore}, {"apple", 0}};
  request.GeneratePlayStreamEvent = true;
  client_.ExecuteCloudScript(
      request,
      [](const ExecuteCloudScriptResult& r) {
        spdlog::info(
            "{}", r.FunctionResult.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        auto message = r.FunctionResult.is_object() ? r.FunctionResult.find("messageValue")
                                                    : r.FunctionResult.end();
        if (r.FunctionResult.is_object() && message != r.FunctionResult.end() &&
            message->is_string()) {
          spdlog::info("{}", message->get<std::string>());
        } else {
          spdlog::warn("online: UpdatePlayerStats returned no messageValue text");
        }
      },
      [](const PlayFabError& e) { spdlog::info("{}", e.GenerateErrorReport()); });
}

void PlayFabController::GetLeaderboarder() {
  GetLeaderboardRequest request;
  request.StatisticName = "PlayerHighScore";
  request.StartPosition = 0;
  request.MaxResultsCount = 20;
  std::weak_ptr<int> alive = alive_;
  client_.GetLeaderboard(
      request,
      [this, alive](const GetLeaderboardResult& r) {
        if (alive.expired()) {
          return;
        }
        leaderboardPanelVisible = true;
        for (const auto& entry : r.Leaderboard) {
          leaderboardRows.push_back({entry.DisplayName, std::to_string(entry.StatValue)});
          spdlog::info("{}: {}", entry.DisplayName, entry.StatValue);
        }
      },
      [](const PlayFabError& e) { spdlog::error("{}", e.GenerateErrorReport()); });
}

void PlayFabController::CloseLeaderboardPanel() {
  leaderboardPanelVisible = false;
  while (!leaderboardRows.empty()) {
    leaderboardRows.pop_back();  // last child first
  }
}

}  // namespace quillo::online
