#include "online/playfab_controller.hpp"

#include "online_test_env.hpp"
#include "platform/atomic_file.hpp"
#include "support/temp_data_dir.hpp"

namespace {

using namespace quillo::online;
using nlohmann::json;

class PlayFabControllerTest : public onlinetest::OnlineTest {
 protected:
  PlayFabControllerTest() {
    auto secure = platform::SecureStorage::inMemory();
    // The raw pointer has to be taken before the move: afterwards `secure` is null and the
    // controller owns the storage. It is valid only as long as `controller` lives.
    secrets = secure.get();
    controller = std::make_unique<PlayFabController>(recorded, std::move(secure));
  }
  // Searches from the newest request backwards, so after repeated calls it yields the last body
  // sent. A call that was never sent gives a JSON null, which is why a caller can check
  // is_object() first. The slash in the suffix stops a longer call name with the same ending from
  // matching.
  json bodyOf(const std::string& call) {
    for (auto it = recorder.sent.rbegin(); it != recorder.sent.rend(); ++it) {
      if (it->url.ends_with("/" + call)) {
        return json::parse(it->body);
      }
    }
    return nullptr;
  }

  // Declaration order matters here: `recorded` refers to `recorder`, and the controller refers to
  // `recorded`. Members are destroyed in reverse, so the controller goes before the client and
  // transport it uses.
  testsupport::RecordingTransport recorder{http};
  PlayFabClient recorded{recorder, &settings};
  platform::SecureStorage* secrets = nullptr;
  std::unique_ptr<PlayFabController> controller;
};

TEST_F(PlayFabControllerTest, OnlyOneLiveInstance) {
  EXPECT_TRUE(controller->enable());
  // The second controller exists beside the first, but enable() must return false and leave PFC
  // pointing at the one that claimed it earlier.
  PlayFabController second(recorded, platform::SecureStorage::inMemory());
  EXPECT_FALSE(second.enable());
  EXPECT_EQ(PlayFabController::PFC, controller.get());
}

TEST_F(PlayFabControllerTest, WrongPasswordLeadsToRegistrationWithTheSameCredentials) {
  testsupport::LogCapture log;
  controller->GetUserEmail("player@quillo.test");
  controller->GetUserPassword("wrong-pass");
  controller->GetUsername("player1");
  controller->OnClickLogin();
  ASSERT_TRUE(settle());
  json reg = bodyOf("RegisterPlayFabUser");
  ASSERT_TRUE(reg.is_object());
  EXPECT_EQ(reg["Email"], "player@quillo.test");
  EXPECT_EQ(reg["Password"], "wrong-pass");
  EXPECT_EQ(reg["Username"], "player1");
  // Registration worked: credentials kept, name set, forms hidden.
  EXPECT_TRUE(log.contains("Congratulations, you made your first successful API call!"));
  EXPECT_TRUE(log.contains("player1 is your new display name"));
  EXPECT_FALSE(controller->loginPanelVisible);
  EXPECT_EQ(stores.plain().getString(PlayFabController::kEmailKey), "player@quillo.test");
  EXPECT_FALSE(secrets->get(PlayFabController::kPasswordSecret)) << "no password is kept";
  const auto link = secrets->get(PlayFabController::kLinkSecret);
  ASSERT_TRUE(link) << "the device signs in by a key of its own";
  EXPECT_EQ(bodyOf("LinkCustomID")["CustomId"], *link);
  // The password is in no settings store and no log line.
  bool in_store = false;
  auto scan = [&](const std::string&, const platform::SettingValue& v) {
    if (auto* s = std::get_if<std::string>(&v); s && s->find("wrong-pass") != std::string::npos) {
      in_store = true;
    }
  };
  stores.plain().forEach(scan);
  stores.obscured().forEach(scan);
  EXPECT_FALSE(in_store);
  EXPECT_FALSE(log.contains("wrong-pass"));

  // The same address with another password now fails registration too: logged as an error.
  controller->GetUserPassword("another-pass");
  controller->OnClickLogin();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(log.contains("EmailAddressNotAvailable"));
  EXPECT_FALSE(secrets->get(PlayFabController::kPasswordSecret));
  EXPECT_EQ(secrets->get(PlayFabController::kLinkSecret), link);
}

// Secure storage that outlives the controllers using it, as the data folder's
// file outlives one run of the game.
class SharedStorage final : public platform::SecureStorage {
 public:
  explicit SharedStorage(platform::SecureStorage& real) : real_(real) {}
  std::optional<std::string> get(std::string_view n) override { return real_.get(n); }
  bool set(std::string_view n, std::string_view v) override { return real_.set(n, v); }
  bool remove(std::string_view n) override { return real_.remove(n); }

 private:
  platform::SecureStorage& real_;
};

TEST_F(PlayFabControllerTest, AfterOneSignInTheDeviceSignsInWithoutThePasswordUntilSignOut) {
  auto kept = platform::SecureStorage::inMemory();
  {
    PlayFabController first(recorded, std::make_unique<SharedStorage>(*kept));
    first.GetUserEmail("linked@quillo.test");
    first.GetUserPassword("typed-once");
    first.GetUsername("linked");
    first.OnClickLogin();
    ASSERT_TRUE(settle());
    ASSERT_EQ(first.session(), AccountSession::Email);
    EXPECT_TRUE(first.userPassword.empty()) << "not even kept in memory";
  }
  const std::string account = recorded.playFabId();
  for (int start = 0; start < 2; ++start) {
    PlayFabController next(recorded, std::make_unique<SharedStorage>(*kept));
    next.start();
    ASSERT_TRUE(settle());
    EXPECT_EQ(next.session(), AccountSession::Email) << "start " << start;
    EXPECT_EQ(next.signedInEmail(), "linked@quillo.test");
    EXPECT_EQ(recorded.playFabId(), account);
  }
  EXPECT_EQ(recorder.count("LoginWithEmailAddress"), 1u) << "the password went once";
  EXPECT_EQ(recorder.count("LoginWithCustomID"), 2u);
  const std::string link = kept->get(PlayFabController::kLinkSecret).value_or("");
  {
    PlayFabController leaving(recorded, std::make_unique<SharedStorage>(*kept));
    leaving.start();
    ASSERT_TRUE(settle());
    leaving.LogOut();
    ASSERT_TRUE(settle());
    EXPECT_EQ(leaving.session(), AccountSession::Device);
  }
  EXPECT_FALSE(kept->get(PlayFabController::kLinkSecret));
  // The key signs in to nothing any more, even if a copy of it was kept.
  onlinetest::Outcome<LoginResult> stale;
  client.LoginWithCustomID({link, false}, stale.onOk(), stale.onFail());
  ASSERT_TRUE(wait(stale));
  ASSERT_TRUE(stale.failed);
  EXPECT_EQ(stale.failed->error, "AccountNotFound");
  PlayFabController after(recorded, std::make_unique<SharedStorage>(*kept));
  after.start();
  ASSERT_TRUE(settle());
  EXPECT_EQ(after.session(), AccountSession::Device) << "the password is asked again";
}

TEST_F(PlayFabControllerTest, AnOldStoredPasswordLinksTheDeviceOnceAndIsRemoved) {
  onlinetest::Outcome<RegisterPlayFabUserResult> reg;
  client.RegisterPlayFabUser({"old@quillo.test", "legacy-pw", "oldie", {}}, reg.onOk(),
                             reg.onFail());
  ASSERT_TRUE(wait(reg));
  stores.plain().setString(PlayFabController::kEmailKey, "old@quillo.test");
  stores.plain().setString(PlayFabController::kLegacyPasswordKey, "legacy-pw");

  controller->start();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(stores.plain().has(PlayFabController::kLegacyPasswordKey));
  EXPECT_FALSE(secrets->get(PlayFabController::kPasswordSecret));
  EXPECT_TRUE(secrets->get(PlayFabController::kLinkSecret));
  EXPECT_EQ(recorder.count("LoginWithEmailAddress"), 1u);
  EXPECT_EQ(recorder.count("RegisterPlayFabUser"), 0u);
  EXPECT_EQ(recorded.playFabId(), reg.ok->PlayFabId);
  EXPECT_FALSE(controller->recoverButtonVisible);
}

TEST_F(PlayFabControllerTest, AMovedLegacyPasswordIsLeftInNoFileOfTheDataFolder) {
  testsupport::TempDataDir dir;
  stores.plain().setString(PlayFabController::kEmailKey, "old@quillo.test");
  stores.plain().setString(PlayFabController::kLegacyPasswordKey, "legacy-pw-in-the-log");
  ASSERT_TRUE(dir.settings().commitPending());
  controller->start();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(secrets->get(PlayFabController::kPasswordSecret));
  auto holders = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      const auto bytes = platform::AtomicFile::read(entry.path());
      if (bytes && bytes->find("legacy-pw-in-the-log") != std::string::npos) {
        found.push_back(entry.path().filename().string());
      }
    }
    return found;
  };
  EXPECT_EQ(holders(), std::vector<std::string>{});
  platform::Settings::uninstall();
  EXPECT_EQ(holders(), std::vector<std::string>{});
}

// Secure storage that refuses every write (a read-only data folder).
class RefusingStorage final : public platform::SecureStorage {
 public:
  // Reading gives nothing and set() reports false, so the legacy key holds the only copy of the
  // password. Deleting it after a refused write would lose the password for good.
  std::optional<std::string> get(std::string_view) override { return std::nullopt; }
  bool set(std::string_view, std::string_view) override { return false; }
  bool remove(std::string_view) override { return false; }
};

TEST_F(PlayFabControllerTest, APlainStoredPasswordGoesEvenWhenSecureStorageRefuses) {
  stores.plain().setString(PlayFabController::kLegacyPasswordKey, "drop-me");
  PlayFabController refusing(recorded, std::make_unique<RefusingStorage>());
  testsupport::LogCapture log;
  refusing.start();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(stores.plain().has(PlayFabController::kLegacyPasswordKey));
  EXPECT_FALSE(log.contains("drop-me"));
}

TEST_F(PlayFabControllerTest, StartWithoutEmailUsesTheDeviceAccountAndReadsStatistics) {
  testsupport::LogCapture log;
  // With no address stored, start() takes the device login and then reads the statistics, hence
  // one call of each.
  controller->start();
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder.count("LoginWithAndroidDeviceID"), 1u);
  EXPECT_EQ(recorder.count("GetPlayerStatistics"), 1u);
  EXPECT_TRUE(log.contains("Congratulations, you made your first successful API call!"));
  EXPECT_FALSE(controller->loginPanelVisible);
  // The plain device login does no name, id or avatar step.
  EXPECT_EQ(recorder.count("UpdateUserTitleDisplayName"), 0u);
  EXPECT_EQ(stores.obscured().getString("PlayerReferralId"), "");
}

TEST_F(PlayFabControllerTest, StatisticsRoundTripAndUnknownNamesChangeNothing) {
  loginDevice(recorded, "stats-device");
  // Five different values, so that two fields swapped on the way out or back would show up in the
  // comparison below.
  controller->playerLevel = 3;
  controller->gameLevel = 12;
  controller->playerHealth = 80;
  controller->playerDamage = 7;
  controller->playerHighScore = 4500;
  testsupport::LogCapture log;
  controller->SetStats();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(log.contains("User statistics updated"));
  json sent = bodyOf("UpdatePlayerStatistics");
  const char* order[] = {"PlayerLevel", "GameLevel", "PlayerHealth", "PlayerDamage",
                         "PlayerHighScore"};
  ASSERT_EQ(sent["Statistics"].size(), 5u);
  // Names are compared by index, which fixes the order in which the statistics are sent as well as
  // their presence.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(sent["Statistics"][i]["StatisticName"], order[i]);
  }

  onlinetest::Outcome<EmptyResult> extra;
  // Adds a sixth statistic that the controller has no field for. Reading it back must log it and
  // leave the five known fields as they were sent.
  recorded.UpdatePlayerStatistics({{{"Unrelated", 99, {}}}}, extra.onOk(), extra.onFail());
  ASSERT_TRUE(wait(extra));
  // A new controller starts without the values set above, so whatever it holds after GetStats()
  // came from the server.
  PlayFabController fresh(recorded, platform::SecureStorage::inMemory());
  fresh.GetStats();
  ASSERT_TRUE(settle());
  EXPECT_EQ(fresh.playerLevel, 3);
  EXPECT_EQ(fresh.gameLevel, 12);
  EXPECT_EQ(fresh.playerHealth, 80);
  EXPECT_EQ(fresh.playerDamage, 7);
  EXPECT_EQ(fresh.playerHighScore, 4500);
  EXPECT_TRUE(log.contains("Received the following Statistics:"));
  EXPECT_TRUE(log.contains("Statistic (Unrelated): 99"));
}

TEST_F(PlayFabControllerTest, ServerFunctionAndLeaderboardPanel) {
  loginDevice(recorded, "board-device");
  controller->playerLevel = 2;
  controller->playerHighScore = 321;
  testsupport::LogCapture log;
  controller->StartCloudUpdatePlayerStats();
  ASSERT_TRUE(settle());
  json sent = bodyOf("ExecuteCloudScript");
  // The whole parameter object is compared, so an added, missing or renamed key fails too. `apple`
  // goes out as 0, since the test sets nothing for it.
  EXPECT_EQ(sent["FunctionParameter"], (json{{"Level", 2}, {"highScore", 321}, {"apple", 0}}));
  EXPECT_TRUE(log.contains("PlayerHighScore updated to 321"));

  for (int i = 0; i < 3; ++i) {
    // Each rival gets its own client and so its own session; logging in through `recorded` would
    // replace the session of the player under test. The scores are 100 * (i + 2): 200, 300 and 400
    // for rival0 to rival2.
    PlayFabClient other(http, &settings);
    loginDevice(other, "rival" + std::to_string(i));
    onlinetest::Outcome<UpdateUserTitleDisplayNameResult> n;
    other.UpdateUserTitleDisplayName({"rival" + std::to_string(i)}, n.onOk(), n.onFail());
    onlinetest::Outcome<EmptyResult> s;
    other.UpdatePlayerStatistics({{{"PlayerHighScore", 100 * (i + 2), {}}}}, s.onOk(), s.onFail());
    ASSERT_TRUE(wait(n) && wait(s));
  }
  controller->GetLeaderboarder();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(controller->leaderboardPanelVisible);
  // Three rivals and this player make four rows, ordered from the highest score down.
  ASSERT_EQ(controller->leaderboardRows.size(), 4u);
  // 400, then this player's 321 from the server function, 300, 200.
  EXPECT_EQ(controller->leaderboardRows[0].name, "rival2");
  EXPECT_EQ(controller->leaderboardRows[0].score, "400");
  EXPECT_EQ(controller->leaderboardRows[1].score, "321");
  EXPECT_EQ(controller->leaderboardRows[3].name, "rival0");
  EXPECT_TRUE(log.contains("rival2: 400"));
  controller->CloseLeaderboardPanel();
  EXPECT_FALSE(controller->leaderboardPanelVisible);
  // Closing drops the rows as well as hiding the panel.
  EXPECT_TRUE(controller->leaderboardRows.empty());
}

TEST_F(PlayFabControllerTest, AttachingAnAccountKeepsCredentials) {
  loginDevice(recorded, "attach-device");
  controller->OpenAddLogin();
  EXPECT_TRUE(controller->addLoginPanelVisible);
  controller->GetUserEmail("mine@quillo.test");
  controller->GetUserPassword("pass-1234");
  controller->GetUsername("mine");
  controller->OnClickAddLogin();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(controller->addLoginPanelVisible);
  EXPECT_EQ(stores.plain().getString(PlayFabController::kEmailKey), "mine@quillo.test");
  EXPECT_FALSE(secrets->get(PlayFabController::kPasswordSecret));
  EXPECT_TRUE(secrets->get(PlayFabController::kLinkSecret));
  // Attaching twice is refused and logged (the password, not kept, is typed again).
  testsupport::LogCapture log;
  controller->GetUserPassword("pass-1234");
  controller->OnClickAddLogin();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(log.contains("AccountAlreadyLinked"));
}

// The e-mail flows as the account screens drive them: each ends in one outcome.
class AccountFlowTest : public PlayFabControllerTest {
 protected:
  void registerAccount(const std::string& email, const std::string& password,
                       const std::string& name) {
    onlinetest::Outcome<RegisterPlayFabUserResult> reg;
    client.RegisterPlayFabUser({email, password, name, {}}, reg.onOk(), reg.onFail());
    ASSERT_TRUE(wait(reg));
    ASSERT_TRUE(reg.ok) << reg.failed->GenerateErrorReport();
  }
  void type(const std::string& email, const std::string& password, const std::string& name) {
    controller->GetUserEmail(email);
    controller->GetUserPassword(password);
    controller->GetUsername(name);
  }
  const AccountOutcome& outcome() {
    EXPECT_TRUE(controller->lastOutcome().has_value());
    static const AccountOutcome kNone;
    return controller->lastOutcome() ? *controller->lastOutcome() : kNone;
  }
  bool credentialsKept() {
    return stores.plain().has(PlayFabController::kEmailKey) ||
           secrets->get(PlayFabController::kPasswordSecret).has_value() ||
           secrets->get(PlayFabController::kLinkSecret).has_value();
  }
};

TEST_F(AccountFlowTest, AKnownAddressWithAWrongPasswordIsToldAsAWrongPassword) {
  registerAccount("known@quillo.test", "right-pass", "known");
  type("known@quillo.test", "wrong-pass", "someone");
  // Two refusals make up the result: the login fails, then the registration under the name
  // "someone" finds the address taken. Together they mean that the account exists and the password
  // is wrong.
  controller->OnClickLogin();
  ASSERT_TRUE(settle());
  // The fall-back registration ran and found the address taken.
  EXPECT_EQ(recorder.count("RegisterPlayFabUser"), 1u);
  EXPECT_FALSE(outcome().ok);
  EXPECT_TRUE(outcome().wrong_password);
  EXPECT_FALSE(credentialsKept()) << "a refused password is never kept";
  EXPECT_TRUE(controller->signedInEmail().empty());

  // An empty user name is enough here, because the login itself succeeds and no registration is
  // tried.
  type("known@quillo.test", "right-pass", "");
  controller->OnClickLogin();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(outcome().ok);
  EXPECT_EQ(controller->session(), AccountSession::Email);
  EXPECT_EQ(controller->signedInEmail(), "known@quillo.test");
  EXPECT_TRUE(controller->statisticsRead());
}

TEST_F(AccountFlowTest, ARefusedLoginRegistersOnlyWhenThereIsSomethingToRegister) {
  // No user name: the backend would refuse the registration anyway.
  type("nobody@quillo.test", "secret-1", "");
  controller->OnClickLogin();
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder.count("RegisterPlayFabUser"), 0u);
  EXPECT_TRUE(outcome().no_username);
  // The reported error is the login's own, since no second request replaced it.
  EXPECT_EQ(outcome().error, "InvalidEmailOrPassword");

  // No answer at all: registering would fail the same way.
  OnlineSettings dead = settings;
  dead.useServer("http://127.0.0.1:9");
  testsupport::RecordingTransport offline_recorder{http};
  PlayFabClient offline(offline_recorder, &dead);
  PlayFabController cut_off(offline, platform::SecureStorage::inMemory());
  cut_off.GetUserEmail("nobody@quillo.test");
  cut_off.GetUserPassword("secret-1");
  // A user name is given this time, so the absent registration can only come from the failed
  // transport and not from the rule tested above.
  cut_off.GetUsername("nobody");
  cut_off.OnClickLogin();
  ASSERT_TRUE(settle());
  ASSERT_TRUE(cut_off.lastOutcome());
  EXPECT_TRUE(cut_off.lastOutcome()->transport);
  EXPECT_EQ(offline_recorder.count("RegisterPlayFabUser"), 0u);
  EXPECT_FALSE(cut_off.busy());
}

TEST_F(AccountFlowTest, OneAccountRequestAtATime) {
  type("twice@quillo.test", "secret-1", "twice");
  controller->OnClickLogin();
  EXPECT_TRUE(controller->busy());
  // Both further taps arrive while the first request is running and must be dropped. The single
  // chain left is login, refused because the account is new, then registration, then the
  // statistics read.
  controller->OnClickLogin();
  controller->OnClickAddLogin();
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder.count("LoginWithEmailAddress"), 1u);
  EXPECT_EQ(recorder.count("RegisterPlayFabUser"), 1u);
  EXPECT_EQ(recorder.count("AddUsernamePassword"), 0u);
  EXPECT_FALSE(controller->busy());
  EXPECT_EQ(outcome().op, AccountOp::Statistics) << "the registration's read came last";
  EXPECT_EQ(controller->signedInEmail(), "twice@quillo.test");
}

TEST_F(AccountFlowTest, AttachingAfterAnEmailLoginGoesOntoThisDevicesAccount) {
  registerAccount("elsewhere@quillo.test", "secret-1", "elsewhere");
  type("elsewhere@quillo.test", "secret-1", "");
  controller->OnClickLogin();
  ASSERT_TRUE(settle());
  ASSERT_EQ(controller->session(), AccountSession::Email);
  // Kept so that the refused attempt below can be shown to end on this same account.
  const std::string email_account = recorded.playFabId();

  // This address already belongs to the e-mail account, so linking it must fail. The controller
  // first switches to the device account, tries the link there and, once refused, returns to the
  // e-mail session.
  type("elsewhere@quillo.test", "secret-2", "device-user");
  testsupport::LogCapture log;
  controller->OnClickAddLogin();
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder.count("LoginWithAndroidDeviceID"), 1u) << "the device account came first";
  EXPECT_EQ(recorder.count("AddUsernamePassword"), 1u);
  EXPECT_TRUE(log.contains("EmailAddressNotAvailable")) << "the address is another account's";
  // Refused, the player is back where they were.
  EXPECT_EQ(controller->signedInEmail(), "elsewhere@quillo.test");
  EXPECT_EQ(controller->session(), AccountSession::Email);
  // The client's id is checked besides the controller's own fields, as it shows that the session
  // itself was switched back.
  EXPECT_EQ(recorded.playFabId(), email_account);

  type("device@quillo.test", "secret-3", "device-user");
  controller->OnClickAddLogin();
  ASSERT_TRUE(settle());
  EXPECT_EQ(controller->signedInEmail(), "device@quillo.test");
  const std::string device_account = recorded.playFabId();
  onlinetest::Outcome<LoginResult> again;
  // A login through the separate client proves the link on the server side, independent of what
  // the controller believes.
  client.LoginWithEmailAddress({"device@quillo.test", "secret-3"}, again.onOk(), again.onFail());
  ASSERT_TRUE(wait(again));
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.ok->PlayFabId, device_account)
      << "the e-mail now signs in to the device's account";
}

TEST_F(AccountFlowTest, LoggingOutForgetsAddressPasswordAndStatistics) {
  type("leaving@quillo.test", "secret-1", "leaving");
  controller->OnClickLogin();
  ASSERT_TRUE(settle());
  ASSERT_TRUE(credentialsKept());
  // Fills the leaderboard first, so there are rows for the logout to clear.
  controller->GetLeaderboarder();
  ASSERT_TRUE(settle());
  controller->LogOut();
  // These checks run before settle() on purpose: LogOut() must clear the local state at once,
  // without waiting for a reply. Only the return to the device session needs the network.
  EXPECT_FALSE(credentialsKept());
  EXPECT_TRUE(controller->signedInEmail().empty());
  EXPECT_FALSE(controller->statisticsRead());
  EXPECT_TRUE(controller->leaderboardRows.empty());
  ASSERT_TRUE(settle());
  EXPECT_EQ(controller->session(), AccountSession::Device) << "back on the device account";
}

TEST_F(AccountFlowTest, ALeaderboardReadTwiceKeepsOneRowPerPlayer) {
  loginDevice(recorded, "board-twice");
  onlinetest::Outcome<EmptyResult> s;
  recorded.UpdatePlayerStatistics({{{"PlayerHighScore", 50, {}}}}, s.onOk(), s.onFail());
  ASSERT_TRUE(wait(s));
  controller->GetLeaderboarder();
  ASSERT_TRUE(settle());
  // The second read has to replace the rows of the first; appending them would give two. Positions
  // count from zero, so the only player is at 0.
  controller->GetLeaderboarder();
  ASSERT_TRUE(settle());
  ASSERT_EQ(controller->leaderboardRows.size(), 1u);
  EXPECT_EQ(controller->leaderboardRows[0].value, 50);
  EXPECT_EQ(controller->leaderboardRows[0].position, 0);
}

TEST_F(AccountFlowTest, AStoredPasswordRefusedAtStartRegistersNothing) {
  registerAccount("changed@quillo.test", "new-pass", "changed");
  stores.plain().setString(PlayFabController::kEmailKey, "changed@quillo.test");
  secrets->set(PlayFabController::kPasswordSecret, "old-pass");
  controller->GetUsername("changed");
  controller->start();
  ASSERT_TRUE(settle());
  EXPECT_EQ(recorder.count("RegisterPlayFabUser"), 0u);
  EXPECT_EQ(recorder.count("LoginWithAndroidDeviceID"), 1u) << "the device account serves";
  EXPECT_EQ(controller->session(), AccountSession::Device);
  EXPECT_TRUE(controller->signedInEmail().empty());
  EXPECT_FALSE(secrets->get(PlayFabController::kPasswordSecret)) << "a refused password goes";
}

TEST_F(AccountFlowTest, AnEndedSessionSignsInAgainWithWhatTheDeviceKeeps) {
  testsupport::DevServerInstance short_lived(
      [](quillo::devserver::DevServerOptions& o) { o.backend.ticket_lifetime_sec = 0.3; });
  OnlineSettings brief = settings;
  brief.useServer(short_lived.url());
  testsupport::RecordingTransport brief_recorder{http};
  PlayFabClient brief_client(brief_recorder, &brief);
  PlayFabController account(brief_client, platform::SecureStorage::inMemory());
  account.GetUserEmail("long@quillo.test");
  account.GetUserPassword("secret-1");
  account.GetUsername("long_game");
  account.OnClickLogin();
  ASSERT_TRUE(settle());
  ASSERT_EQ(account.signedInEmail(), "long@quillo.test");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  account.GetStats();
  ASSERT_TRUE(settle());
  EXPECT_EQ(brief_recorder.count("LoginWithEmailAddress"), 1u);
  EXPECT_EQ(brief_recorder.count("LoginWithCustomID"), 1u) << "signed in again once, by the key";
  EXPECT_EQ(brief_recorder.count("GetPlayerStatistics"), 3u) << "the refused read is read again";
  ASSERT_TRUE(account.lastOutcome());
  EXPECT_TRUE(account.lastOutcome()->ok);
  EXPECT_EQ(account.session(), AccountSession::Email);
}

}  // namespace
