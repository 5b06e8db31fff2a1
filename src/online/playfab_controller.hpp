#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/playfab_client.hpp"
#include "platform/secure_storage.hpp"

namespace quillo::online {

// One row of the controller's small leaderboard panel.
struct LeaderboardRowView {
  std::string name;
  std::string score;
  std::int32_t position = 0;  // 0-based rank
  std::int32_t value = 0;
  std::string playfab_id;
};

// What the controller's account operations are.
enum class AccountOp { StartUp, Login, Register, Attach, Statistics, Leaderboard };

// How the last account operation ended, for the screens to tell the player.
struct AccountOutcome {
  AccountOp op = AccountOp::Login;
  bool ok = false;
  // The backend's error name ("InvalidEmailOrPassword", "ConnectionError", ...).
  std::string error;
  int error_code = 0;
  // No usable answer came (no network, timeout, unreadable reply).
  bool transport = false;
  // A login was refused and the fall-back registration found the address
  // taken: the address has an account, so the password was wrong.
  bool wrong_password = false;
  // A refused login was not followed by a registration: no user name was given.
  bool no_username = false;
};

// Which backend account the controller's session belongs to.
enum class AccountSession { None, Device, Email };

// The account component that lives for the whole run: e-mail login (falling back
// to registration), attaching an e-mail account to the device account, and the
// five player statistics, with a small top-20 panel. Its operations are bound to
// controls; each reports how it ended in `lastOutcome` for the screens. No
// password is kept: after an e-mail sign-in the device gets a sign-in key of
// its own, linked to the account on the backend and kept in secure storage, and
// signs in with it from then on. The password is asked again only on a new
// device or after signing out (which unlinks the key). The e-mail is kept in the
// plain store ("EMAIL") for the form.
//
// It should be given a client of its own: an e-mail session must not be
// replaced by the device logins the other online screens run.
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

  // Buttons. A login, registration or attachment is ignored while another runs.
  void OnClickLogin();
  void OpenAddLogin() { addLoginPanelVisible = true; }
  void OnClickAddLogin();
  // Forgets the e-mail account on this device (address, password, session,
  // statistics) and goes back to the device account.
  void LogOut();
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

  // A login, registration or attachment is on its way.
  bool busy() const { return busy_; }
  AccountSession session() const { return session_; }
  // The e-mail of the signed-in account; empty for a device account.
  const std::string& signedInEmail() const { return signed_in_email_; }
  // The backend id of the signed-in account; empty before a sign-in.
  const std::string& playerId() const { return client_.playFabId(); }
  // The outcome of the last operation and a count that grows with each one.
  const std::optional<AccountOutcome>& lastOutcome() const { return last_outcome_; }
  std::uint64_t outcomeCount() const { return outcome_count_; }
  bool statisticsRead() const { return statistics_read_; }

  static constexpr const char* kEmailKey = "EMAIL";
  static constexpr const char* kLegacyPasswordKey = "PASSWORD";
  // Where earlier versions kept the password; removed at the first start.
  static constexpr const char* kPasswordSecret = "playfab.password";
  static constexpr const char* kLinkSecret = "playfab.device_link";

 private:
  void loginWithEmail(bool at_start);
  void loginWithDevice(std::function<void()> then);
  void registerUser();
  void addUsernamePassword();
  void resumeEmailSession();
  void renewExpiredSession(const PlayFabError& e);
  void rememberCredentials();
  // Gives this device a sign-in key linked to the signed-in account.
  void linkThisDevice();
  void loginWithLink(const std::string& link, bool at_start);
  void forgetPasswords();
  void report(AccountOp op, const PlayFabError* error, bool wrong_password = false,
              bool no_username = false);
  void clearStatistics();

  bool busy_ = false;
  bool left_email_session_ = false;
  AccountSession session_ = AccountSession::None;
  std::string signed_in_email_;
  std::optional<AccountOutcome> last_outcome_;
  std::uint64_t outcome_count_ = 0;
  bool statistics_read_ = false;

  PlayFabClient& client_;
  std::unique_ptr<platform::SecureStorage> secrets_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quillo::online
