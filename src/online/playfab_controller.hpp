#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/playfab_client.hpp"
#include "platform/secure_storage.hpp"

namespace quillo::online {

// One row of the controller's small leaderboard panel.
struct LeaderboardRowView {
  std::string name;
  std::string score;
};

// The account component that lives for the whole run: e-mail login (falling back
// to registration), attaching an e-mail account to the device account, and the
// five player statistics, with a small top-20 panel. Its operations are bound to
// controls. The e-mail is kept in the plain store ("EMAIL"), the password only in
// secure storage, never in a settings store and never in a log line.
class PlayFabController {
 public:
  // `secrets` nullptr: the secure storage of the data folder.
  explicit PlayFabController(PlayFabClient& client,
                             std::unique_ptr<platform::SecureStorage> secrets = nullptr);
  ~PlayFabController();
  PlayFabController(const PlayFabController&) = delete;
  PlayFabController& operator=(const PlayFabController&) = delete;

  // Registers this as the live instance; false when another one is live (the
  // caller then destroys this one's object).
  bool enable();
  // Start-up: title id, the one-time password move, then the automatic login.
  void start();

  // Input fields.
  void GetUserEmail(const std::string& text) { userEmail = text; }
  void GetUserPassword(const std::string& text) { userPassword = text; }
  void GetUsername(const std::string& text) { username = text; }

  // Buttons.
  void OnClickLogin();
  void OpenAddLogin() { addLoginPanelVisible = true; }
  void OnClickAddLogin();
  void SetStats();
  void GetStats();
  void StartCloudUpdatePlayerStats();
  void GetLeaderboarder();
  void CloseLeaderboardPanel();

  static PlayFabController* PFC;

  // Scene data: the title id used when none is configured.
  std::string configuredTitleId;

  std::string userEmail;
  std::string userPassword;
  std::string username;

  // What the scene shows.
  bool loginPanelVisible = true;
  bool addLoginPanelVisible = false;
  bool recoverButtonVisible = true;
  bool leaderboardPanelVisible = false;
  std::vector<LeaderboardRowView> leaderboardRows;

  std::int32_t playerLevel = 0;
  std::int32_t gameLevel = 0;
  std::int32_t playerHealth = 0;
  std::int32_t playerDamage = 0;
  std::int32_t playerHighScore = 0;

  static constexpr const char* kEmailKey = "EMAIL";
  static constexpr const char* kLegacyPasswordKey = "PASSWORD";
  static constexpr const char* kPasswordSecret = "playfab.password";

 private:
  void loginWithEmail();
  void registerUser();
  void rememberCredentials();
  void migrateLegacyPassword();

  PlayFabClient& client_;
  std::unique_ptr<platform::SecureStorage> secrets_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quillo::online
