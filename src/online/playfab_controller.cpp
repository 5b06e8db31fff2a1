#include "online/playfab_controller.hpp"

#include <random>
#include <utility>

#include <spdlog/spdlog.h>

#include "platform/data_paths.hpp"
#include "platform/device_id.hpp"
#include "platform/settings.hpp"

namespace quillo::online {

namespace {
// Logged after each successful device login, e-mail login, registration or attachment, not just
// the first one of a run.
constexpr const char* kFirstCall = "Congratulations, you made your first successful API call!";
}

// Not an owner: constructing a controller leaves this alone, enable() sets it and the destructor
// clears it.
PlayFabController* PlayFabController::PFC = nullptr;

PlayFabController::PlayFabController(PlayFabClient& client,
                                     std::unique_ptr<platform::SecureStorage> secrets)
    : client_(client), secrets_(std::move(secrets)) {
  // The other methods use secrets_ without a null check, so a missing store is replaced here.
  if (!secrets_) {
    secrets_ = platform::SecureStorage::forDataDir(platform::DataPaths::dataDir());
  }
}

// Only the registered controller clears the pointer, so destroying one that enable() turned down
// leaves the live one in place. Destroying alive_ also makes the callbacks still on their way
// return without using members.
PlayFabController::~PlayFabController() {
  if (PFC == this) {
    PFC = nullptr;
  }
}

// The first caller wins. Calling it again on the live controller still returns true.
bool PlayFabController::enable() {
  if (PFC == nullptr) {
    PFC = this;
  }
  return PFC == this;
}

void PlayFabController::forgetPasswords() {
  // Earlier versions kept the password, in the plain store and later in
  // secure storage; none is kept any more.
  auto& plain = platform::Settings::current().plain();
  const bool plain_copy = plain.has(kLegacyPasswordKey);
  if (plain_copy) {
    plain.remove(kLegacyPasswordKey);
    // The old plain copy must not stay readable in the settings' log.
    if (!platform::Settings::current().commitAndScrub()) {
      spdlog::warn("online: the settings log could not be cleared of the old password yet");
    }
  }
  const bool secure_copy = secrets_->get(kPasswordSecret).has_value();
  if (secure_copy && !secrets_->remove(kPasswordSecret)) {
    spdlog::error("online: could not remove the stored password from secure storage");
    return;
  }
  if (plain_copy || secure_copy) {
    spdlog::info("online: the stored password was removed from this device");
  }
}

namespace {

// A refusal of the address or password, as opposed to a fault of the network
// or the server: only these lead a failed login on to a registration.
bool refusedCredentials(const PlayFabError& e) {
  return e.error == "InvalidEmailOrPassword" || e.error == "AccountNotFound" ||
         e.error == "InvalidParams";
}

bool noAnswer(const PlayFabError& e) {
  // A local Unknown error (1) counts as no answer only when http_code is 0; with http_code 500 it
  // is an answer from a failing server.
  return e.error_code == static_cast<int>(LocalError::ConnectionError) ||
         e.error_code == static_cast<int>(LocalError::JsonParseError) || e.http_code == 0;
}

}  // namespace

// A null error means success. The whole outcome is replaced each time, so a Statistics result soon
// takes the place of the sign-in result before it, and readers must look at op.
void PlayFabController::report(AccountOp op, const PlayFabError* error, bool wrong_password,
                               bool no_username) {
  AccountOutcome outcome;
  outcome.op = op;
  outcome.ok = error == nullptr;
  if (error) {
    outcome.error = error->error;
    outcome.error_code = error->error_code;
    outcome.transport = noAnswer(*error);
  }
  outcome.wrong_password = wrong_password;
  outcome.no_username = no_username;
  last_outcome_ = std::move(outcome);
  // Two equal outcomes in a row can be told apart only by this count.
  ++outcome_count_;
}

// Zeroing matters because GetStats() assigns only the statistics named in the reply; one that the
// new account lacks would otherwise keep the previous account's value. The cleared flag marks
// these zeros as not yet read.
void PlayFabController::clearStatistics() {
  playerLevel = gameLevel = playerHealth = playerDamage = playerHighScore = 0;
  statistics_read_ = false;
}

void PlayFabController::start() {
  if (settings().title_id.empty() && !configuredTitleId.empty()) {
    settings().title_id = configuredTitleId;
  }
  auto& plain = platform::Settings::current().plain();
  if (plain.has(kEmailKey)) {
    userEmail = plain.getString(kEmailKey);
    if (auto link = secrets_->get(kLinkSecret); link && !link->empty()) {
      forgetPasswords();
      loginWithLink(*link, true);
      return;
    }
    // An upgrade from a version that kept the password: it signs in once more
    // to link this device, and is then removed.
    std::string legacy = secrets_->get(kPasswordSecret).value_or("");
    if (legacy.empty() && plain.has(kLegacyPasswordKey)) {
      legacy = plain.getString(kLegacyPasswordKey);
    }
    if (!legacy.empty()) {
      userPassword = std::move(legacy);
      loginWithEmail(true);
      return;
    }
    // The address is kept for the form; the player signs in again with the password.
    spdlog::info(
        "online: this device is not linked to the e-mail account; using the device "
        "account");
  }
  forgetPasswords();
  loginWithDevice(nullptr);
}

// With an empty `then` this is a plain sign-in that goes on to read the statistics. With one, it
// is the first half of an attachment: busy_ is already held, and `then` takes over on success. A
// successful login reports no outcome of its own; the next report comes from the step that
// follows.
void PlayFabController::loginWithDevice(std::function<void()> then) {
  std::weak_ptr<int> alive = alive_;
  LoginWithAndroidDeviceIDRequest request;
  request.AndroidDeviceId = platform::DeviceId::get();
  // A device the backend does not know yet gets a new account instead of an error.
  request.CreateAccount = true;
  client_.LoginWithAndroidDeviceID(
      request,
      [this, alive, then](const LoginResult&) {
        if (alive.expired()) {
          return;
        }
        spdlog::info(kFirstCall);
        session_ = AccountSession::Device;
        signed_in_email_.clear();
        // The session fields are set before this, so the continuation already sees a device
        // session. It reads the statistics itself once the attachment succeeds.
        if (then) {
          then();
          return;
        }
        GetStats();
        loginPanelVisible = false;
      },
      [this, alive, then](const PlayFabError& e) {
        spdlog::info("{}", e.GenerateErrorReport());
        if (alive.expired()) {
          return;
        }
        if (then) {
          // The attachment waited for this login; it cannot go on.
          busy_ = false;
          report(AccountOp::Attach, &e);
        } else {
          report(AccountOp::StartUp, &e);
        }
      });
}

void PlayFabController::rememberCredentials() {
  platform::Settings::current().plain().setString(kEmailKey, userEmail);
  signed_in_email_ = userEmail;
  // The password has done its work; it is kept neither here nor on disk.
  userPassword.clear();
  forgetPasswords();
  linkThisDevice();
}

void PlayFabController::linkThisDevice() {
  // A key of this device's own, never the device id, so the device account
  // (and its invitation code) stays the device's.
  std::string link = secrets_->get(kLinkSecret).value_or("");
  if (link.empty()) {
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    link = "link-";
    for (int i = 0; i < 32; ++i) {
      link += kHex[rd() & 15u];
    }
  }
  std::weak_ptr<int> alive = alive_;
  client_.LinkCustomID(
      LinkCustomIDRequest{link, true},
      [this, alive, link](const EmptyResult&) {
        if (alive.expired()) {
          return;
        }
        if (!secrets_->set(kLinkSecret, link)) {
          spdlog::error(
              "online: could not keep this device's sign-in key; the password is asked "
              "again at the next start");
          return;
        }
        spdlog::info("online: this device now signs in to the e-mail account by itself");
      },
      [](const PlayFabError& e) {
        spdlog::warn("online: this device was not linked to the e-mail account: {}",
                     e.GenerateErrorReport());
      });
}

void PlayFabController::loginWithLink(const std::string& link, bool at_start) {
  busy_ = true;
  std::weak_ptr<int> alive = alive_;
  client_.LoginWithCustomID(
      LoginWithCustomIDRequest{link, false},
      [this, alive, at_start](const LoginResult&) {
        if (alive.expired()) {
          return;
        }
        busy_ = false;
        spdlog::info(kFirstCall);
        signed_in_email_ = userEmail;
        session_ = AccountSession::Email;
        clearStatistics();
        loginPanelVisible = false;
        recoverButtonVisible = false;
        report(at_start ? AccountOp::StartUp : AccountOp::Login, nullptr);
        GetStats();
      },
      [this, alive, at_start](const PlayFabError& e) {
        if (alive.expired()) {
          return;
        }
        busy_ = false;
        spdlog::info("{}", e.GenerateErrorReport());
        if (e.error == "AccountNotFound") {
          // Unlinked elsewhere (signed out on another copy, or the account
          // was moved): the key is worth nothing; the password is asked again.
          secrets_->remove(kLinkSecret);
          spdlog::info("online: this device's sign-in key is no longer linked; sign in again");
        }
        report(at_start ? AccountOp::StartUp : AccountOp::Login, &e);
        if (at_start) {
          loginWithDevice(nullptr);
        }
      });
}

void PlayFabController::OnClickLogin() {
  if (busy_) {
    spdlog::info("online: an account request is already running");
    return;
  }
  // False marks credentials typed in the form, which allows the fall-back to registration.
  loginWithEmail(false);
}

void PlayFabController::loginWithEmail(bool at_start) {
  busy_ = true;
  std::weak_ptr<int> alive = alive_;
  client_.LoginWithEmailAddress(
      LoginWithEmailAddressRequest{userEmail, userPassword},
      [this, alive, at_start](const LoginResult&) {
        if (alive.expired()) {
          return;
        }
        busy_ = false;
        spdlog::info(kFirstCall);
        rememberCredentials();
        session_ = AccountSession::Email;
        // Another account's figures must not show while this one's are read.
        clearStatistics();
        loginPanelVisible = false;
        recoverButtonVisible = false;
        report(at_start ? AccountOp::StartUp : AccountOp::Login, nullptr);
        GetStats();
      },
      [this, alive, at_start](const PlayFabError& e) {
        if (alive.expired()) {
          return;
        }
        spdlog::info("{}", e.GenerateErrorReport());
        if (at_start) {
          // No registration at start: the player typed nothing. The device
          // account serves until the player signs in again from the form. An
          // old stored password that was refused is of no further use; one
          // that could not be tried yet waits for the next start.
          busy_ = false;
          if (!noAnswer(e)) {
            forgetPasswords();
          }
          userPassword.clear();
          report(AccountOp::StartUp, &e);
          loginWithDevice(nullptr);
          return;
        }
        // Registering makes sense only when the address or password was
        // refused; without a network or with a failing server it would fail
        // the same way, and without a user name the backend refuses it.
        if (!refusedCredentials(e)) {
          busy_ = false;
          report(AccountOp::Login, &e);
          return;
        }
        if (username.empty()) {
          busy_ = false;
          report(AccountOp::Login, &e, false, true);
          return;
        }
        registerUser();
      });
}

// The second half of a refused form login. It relies on busy_ being held by loginWithEmail() and
// on username not being empty.
void PlayFabController::registerUser() {
  std::weak_ptr<int> alive = alive_;
  client_.RegisterPlayFabUser(
      RegisterPlayFabUserRequest{userEmail, userPassword, username, {}},
      [this, alive](const RegisterPlayFabUserResult&) {
        if (alive.expired()) {
          return;
        }
        busy_ = false;
        spdlog::info(kFirstCall);
        rememberCredentials();
        session_ = AccountSession::Email;
        // Another account's figures must not show while this one's are read.
        clearStatistics();
        // The registration leaves the display name empty, so it is set by this separate request.
        // Its result is only logged, and since the callbacks use no members they need no alive
        // check.
        client_.UpdateUserTitleDisplayName(
            UpdateUserTitleDisplayNameRequest{username},
            [](const UpdateUserTitleDisplayNameResult& r) {
              spdlog::info("{} is your new display name", r.DisplayName);
            },
            [](const PlayFabError& e) { spdlog::info("{}", e.GenerateErrorReport()); });
        report(AccountOp::Register, nullptr);
        GetStats();
        loginPanelVisible = false;
      },
      [this, alive](const PlayFabError& e) {
        spdlog::error("{}", e.GenerateErrorReport());
        if (alive.expired()) {
          return;
        }
        busy_ = false;
        // The login just before was refused, and the address has an account.
        report(AccountOp::Register, &e, e.error == "EmailAddressNotAvailable");
      });
}

// Takes busy_ once for the whole chain, whether or not a device login has to come first.
void PlayFabController::OnClickAddLogin() {
  if (busy_) {
    spdlog::info("online: an account request is already running");
    return;
  }
  busy_ = true;
  // The e-mail goes onto this device's own account, so a session of another
  // account (an e-mail login) is replaced by the device's first.
  left_email_session_ = session_ == AccountSession::Email;
  // A device session is reused only while the client still holds its login. After an e-mail login,
  // or with no session at all, the device login runs first.
  if (session_ != AccountSession::Device || !client_.IsClientLoggedIn()) {
    loginWithDevice([this] { addUsernamePassword(); });
    return;
  }
  addUsernamePassword();
}

// Expects the device account to be signed in and busy_ to be held. On success session_ stays
// Device, and signed_in_email_ records the attached address.
void PlayFabController::addUsernamePassword() {
  std::weak_ptr<int> alive = alive_;
  client_.AddUsernamePassword(
      AddUsernamePasswordRequest{userEmail, userPassword, username},
      [this, alive](const AddUsernamePasswordResult&) {
        if (alive.expired()) {
          return;
        }
        busy_ = false;
        left_email_session_ = false;
        spdlog::info(kFirstCall);
        rememberCredentials();
        clearStatistics();
        addLoginPanelVisible = false;
        report(AccountOp::Attach, nullptr);
        GetStats();
      },
      [this, alive](const PlayFabError& e) {
        spdlog::error("{}", e.GenerateErrorReport());
        if (alive.expired()) {
          return;
        }
        busy_ = false;
        report(AccountOp::Attach, &e);
        // Reads and resets the flag in one step. busy_ is released above, before this, because
        // resuming starts a login that sets it again.
        if (std::exchange(left_email_session_, false)) {
          resumeEmailSession();
        }
      });
}

void PlayFabController::renewExpiredSession(const PlayFabError& e) {
  // The backend's sessions last a day; a game left open longer signs in again
  // with what this device keeps, once, rather than leave the account stuck.
  const bool expired = e.error == "InvalidSessionTicket" || e.error == "NotAuthenticated";
  // A request in progress will settle the session itself, so it is not disturbed. Device sessions
  // are not renewed here.
  if (!expired || busy_ || session_ != AccountSession::Email) {
    return;
  }
  spdlog::info("online: the e-mail session ended; signing in again");
  resumeEmailSession();
}

void PlayFabController::resumeEmailSession() {
  // A refused attachment leaves the player where they were: signed in to the
  // e-mail account this device is linked to.
  auto& plain = platform::Settings::current().plain();
  auto link = secrets_->get(kLinkSecret);
  if (!plain.has(kEmailKey) || !link || link->empty()) {
    return;
  }
  userEmail = plain.getString(kEmailKey);
  loginWithLink(*link, true);
}

void PlayFabController::LogOut() {
  auto& plain = platform::Settings::current().plain();
  plain.remove(kEmailKey);
  // The backend forgets the key too, so a copy of it signs in to nothing.
  if (auto link = secrets_->get(kLinkSecret);
      link && !link->empty() && session_ == AccountSession::Email && client_.IsClientLoggedIn()) {
    client_.UnlinkCustomID(
        UnlinkCustomIDRequest{*link}, [](const EmptyResult&) {},
        [](const PlayFabError& e) {
          spdlog::warn("online: this device's sign-in key was not unlinked: {}",
                       e.GenerateErrorReport());
        });
  }
  if (!secrets_->remove(kLinkSecret)) {
    spdlog::error("online: could not remove this device's sign-in key from secure storage");
  }
  forgetPasswords();
  // A player who signs out expects the address gone from the device, not left
  // in the settings' log.
  if (!platform::Settings::current().commitAndScrub()) {
    spdlog::warn("online: the settings log could not be cleared of the e-mail yet");
  }
  userEmail.clear();
  userPassword.clear();
  username.clear();
  signed_in_email_.clear();
  client_.forgetSession();
  session_ = AccountSession::None;
  clearStatistics();
  leaderboardRows.clear();
  loginPanelVisible = true;
  recoverButtonVisible = true;
  last_outcome_.reset();
  ++outcome_count_;
  spdlog::info("online: signed out of the e-mail account");
  loginWithDevice(nullptr);
}

// Sends the five fields as they stand, under the names GetStats() looks for; a name changed in one
// place must change in the other. The result is logged, not reported.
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
        // Set even when the list is empty, so a new account's zeros count as read.
        statistics_read_ = true;
        // Names are matched exactly; an unknown statistic is logged and otherwise ignored.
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
        report(AccountOp::Statistics, nullptr);
      },
      [this, alive](const PlayFabError& e) {
        spdlog::error("{}", e.GenerateErrorReport());
        if (!alive.expired()) {
          report(AccountOp::Statistics, &e);
          renewExpiredSession(e);
        }
      });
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
        // With the default handler, dump() throws on text that is not valid UTF-8; replace
        // substitutes the bad bytes, so logging cannot throw for that reason.
        spdlog::info(
            "{}", r.FunctionResult.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        auto message = r.FunctionResult.is_object() ? r.FunctionResult.find("messageValue")
                                                    : r.FunctionResult.end();
        // The result is null when the function returned nothing, and get<std::string>() throws on
        // a value of another type. A reply such as {"messageValue": 5} therefore takes the warning
        // branch.
        if (r.FunctionResult.is_object() && message != r.FunctionResult.end() &&
            message->is_string()) {
          spdlog::info("{}", message->get<std::string>());
        } else {
          spdlog::warn("online: UpdatePlayerStats returned no messageValue text");
        }
      },
      [](const PlayFabError& e) { spdlog::info("{}", e.GenerateErrorReport()); });
}

// Asks for positions 0 to 19. The panel opens only when a reply arrives; a failure leaves the
// panel and its rows as they were.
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
        // A second fetch replaces the rows rather than adding to them.
        leaderboardRows.clear();
        for (const auto& entry : r.Leaderboard) {
          leaderboardRows.push_back({entry.DisplayName, std::to_string(entry.StatValue),
                                     entry.Position, entry.StatValue, entry.PlayFabId});
          spdlog::info("{}: {}", entry.DisplayName, entry.StatValue);
        }
        report(AccountOp::Leaderboard, nullptr);
      },
      [this, alive](const PlayFabError& e) {
        spdlog::error("{}", e.GenerateErrorReport());
        if (!alive.expired()) {
          report(AccountOp::Leaderboard, &e);
          // A renewed session reads the statistics again but not the leaderboard, which has to be
          // requested anew.
          renewExpiredSession(e);
        }
      });
}

void PlayFabController::CloseLeaderboardPanel() {
  leaderboardPanelVisible = false;
  while (!leaderboardRows.empty()) {
    leaderboardRows.pop_back();  // last child first
  }
}

}  // namespace quillo::online
