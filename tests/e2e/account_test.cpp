// The player's e-mail account, played through the settings' account dialog on
// a real dev server: registering, signing in on a second device, attaching a
// device, the statistics and the top list, and what the player reads when the
// backend refuses or cannot be reached.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include "autoplay.hpp"
#include "dev_server_process.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"

namespace {

using nlohmann::json;

constexpr const char* kTitle = "QD01";

// A player of the backend the test plays itself, to put other players and
// scores on the server (as if they had played elsewhere).
class BackendPlayer {
 public:
  explicit BackendPlayer(const std::string& url) : http_(url) {}
  // Posts one request and keeps the session ticket from any answer that carries one, so later
  // calls on the same object act for the player who signed in last. Without a reply from the
  // server the result is a null value.
  json call(const std::string& name, const json& body) {
    httplib::Headers headers;
    if (!ticket_.empty()) {
      headers.emplace("X-Authorization", ticket_);
    }
    auto r = http_.Post("/Client/" + name, headers, body.dump(), "application/json");
    if (!r) {
      return nullptr;
    }
    // The last argument turns parse exceptions off: a body that is not JSON gives a discarded
    // value, which is not an object, so the ticket held so far stays.
    json answer = json::parse(r->body, nullptr, false);
    if (answer.is_object() && answer["data"].contains("SessionTicket")) {
      ticket_ = answer["data"]["SessionTicket"].get<std::string>();
    }
    return answer;
  }
  // CreateAccount lets an unknown device id sign in by making its account, so each new id stands
  // for another player.
  bool signInDevice(const std::string& device) {
    return call("LoginWithAndroidDeviceID",
                {{"TitleId", kTitle}, {"AndroidDeviceId", device}, {"CreateAccount", true}})
               .value("code", 0) == 200;
  }
  bool signInEmail(const std::string& email, const std::string& password) {
    return call("LoginWithEmailAddress",
                {{"TitleId", kTitle}, {"Email", email}, {"Password", password}})
               .value("code", 0) == 200;
  }
  // Sign in first: the scores are sent with the ticket kept from that call.
  bool post(const json& statistics) {
    return call("UpdatePlayerStatistics", {{"Statistics", statistics}}).value("code", 0) == 200;
  }

 private:
  httplib::Client http_;
  std::string ticket_;
};

class AccountPlayer {
 public:
  // The folder holds what the game saves. Starting again on the same folder continues as the same
  // device, while a new folder is a new device.
  AccountPlayer(const std::string& server, const std::filesystem::path& dir)
      : game_({"--server", server, "--no-render"}, dir) {}

  json state() { return game_.send({{"cmd", "state"}}); }
  void wait(double s) { game_.send({{"cmd", "wait"}, {"seconds", s}}); }
  void press(const std::string& path) { e2e::press(game_, path); }
  // The tabs whose mark (the bar under the open page's tab) is shown.
  std::vector<std::string> markedTabs() {
    std::vector<std::string> out;
    std::function<void(const json&)> walk = [&](const json& n) {
      const std::string name = n.value("name", "");
      if (n.value("active", false) && name.starts_with("Tab") && name.ends_with("Mark")) {
        out.push_back(name.substr(0, name.size() - 4));
      }
      if (n.value("active", false) && n.contains("children")) {
        for (const json& c : n["children"]) {
          walk(c);
        }
      }
    };
    const json t = game_.send({{"cmd", "tree"}});
    for (const char* root : {"scene", "persistent"}) {
      if (t.contains(root)) {
        walk(t[root]);
      }
    }
    return out;
  }
  void type(const std::string& field, const std::string& text) {
    press(field);
    game_.send({{"cmd", "type"}, {"text", text}});
  }
  json waitFor(const std::function<bool(const json&)>& pred, double max_real_sec = 20.0) {
    return game_.waitForState(pred, max_real_sec);
  }
  json account() {
    json s = state();
    return s.contains("account") ? s["account"] : json();
  }
  // Opens the account dialog from the start scene's settings.
  void openAccount() {
    press("Canvas/Settings");
    press("SettingsDialog/Panel/Account");
    json s = state();
    ASSERT_TRUE(s.contains("account")) << s.dump();
  }
  // Fills a form page ("SignIn" or "Attach") and sends it; returns the account
  // state once the answer is in.
  json submit(const std::string& page, const std::string& email, const std::string& password,
              const std::string& username) {
    const std::string base = "AccountDialog/Panel/" + page + "/";
    press(std::string("AccountDialog/Panel/Tab") + page);
    clearAndType(base + "Email", email);
    clearAndType(base + "Password", password);
    clearAndType(base + "Username", username);
    press(base + "Submit");
    json s = waitFor([](const json& st) {
      return st.contains("account") && !st["account"]["busy"].get<bool>() &&
             st["account"]["message"] != "در حال فرستادن به سرور…";
    });
    return s["account"];
  }
  void closeDialogs() {
    for (int i = 0; i < 3 && !state()["dialogs"].empty(); ++i) {
      game_.send({{"cmd", "back"}});
      wait(0.4);
    }
  }
  int quit() { return game_.quit(); }
  std::string textAt(const std::string& path) { return e2e::textAt(game_, path); }

 private:
  // Sixty backspaces empty any box of up to sixty characters, well above the longest text typed in
  // these tests. An empty text leaves the box empty, which is how a form is sent without a user
  // name.
  void clearAndType(const std::string& field, const std::string& text) {
    press(field);
    // A box may hold what an earlier try typed; the keyboard's backspace clears it.
    game_.send({{"cmd", "key"}, {"key", "backspace"}, {"times", 60}});
    if (!text.empty()) {
      game_.send({{"cmd", "type"}, {"text", text}});
    }
  }

  e2e::DriverSession game_;
};

// Searches the raw bytes of every regular file below the folder and names the first match on the
// error stream. The exception is compared with the file name alone, not the path; left empty, it
// skips no file.
bool fileHolds(const std::filesystem::path& dir, const std::string& needle,
               const std::string& except = {}) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().filename() == except) {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find(needle) != std::string::npos) {
      std::cerr << entry.path() << " holds " << needle << "\n";
      return true;
    }
  }
  return false;
}

TEST(Account, RegisterSignInElsewhereAttachAndReadTheAccount) {
  auto server_dir = e2e::makeTempDir("account-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  // Three other players with Persian names and scores, and the top list's order.
  const std::vector<std::pair<std::string, int>> rivals = {
      {"سارا", 900}, {"رضای بزرگ", 700}, {"مریم", 300}};
  for (std::size_t i = 0; i < rivals.size(); ++i) {
    BackendPlayer rival(server.url());
    ASSERT_TRUE(rival.signInDevice("rival-device-" + std::to_string(i)));
    rival.call("UpdateUserTitleDisplayName", {{"DisplayName", rivals[i].first}});
    ASSERT_TRUE(rival.post({{{"StatisticName", "PlayerHighScore"}, {"Value", rivals[i].second}}}));
  }

  auto first_dir = e2e::makeTempDir("account-first");
  auto second_dir = e2e::makeTempDir("account-second");
  const std::string email = "ali@quillo.test";
  const std::string password = "secret-pass-1";
  {
    SCOPED_TRACE("the first device registers");
    AccountPlayer first(server.url(), first_dir);
    first.openAccount();
    json a = first.account();
    EXPECT_EQ(a["screen"], "sign_in");
    EXPECT_EQ(a["email"], "");

    // A typing slip is caught before anything is sent.
    a = first.submit("SignIn", "ali.quillo.test", password, "ali_player");
    EXPECT_NE(a["message"].get<std::string>().find("name@example.com"), std::string::npos)
        << a.dump();
    a = first.submit("SignIn", email, "12345", "ali_player");
    EXPECT_NE(a["message"].get<std::string>().find("۶"), std::string::npos) << a.dump();

    a = first.submit("SignIn", email, password, "ali_player");
    EXPECT_EQ(a["message"],
              "حساب تازه‌ی شما ساخته شد و وارد آن شدید.")
        << a.dump();
    EXPECT_FALSE(a["message_error"].get<bool>());
    EXPECT_EQ(a["email"], email);
    EXPECT_EQ(a["session"], "email");
    EXPECT_EQ(a["screen"], "statistics");
    EXPECT_EQ(a["fields"]["sign_in"]["password_length"], 0) << "the box is cleared once used";
    EXPECT_EQ(a.dump().find(password), std::string::npos) << "no password in the snapshot";
    EXPECT_EQ(first.quit(), 0);
  }
  // No file of the device keeps the password, not even the private secret store,
  // which holds the device's own sign-in key instead.
  EXPECT_FALSE(fileHolds(first_dir, password));
  EXPECT_TRUE(fileHolds(first_dir, "playfab.device_link"));
  {
    struct stat st {};
    ASSERT_EQ(::stat((first_dir / "secrets.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // The account plays elsewhere: its statistics are on the server.
  {
    BackendPlayer ali(server.url());
    ASSERT_TRUE(ali.signInEmail(email, password));
    ASSERT_TRUE(ali.post({{{"StatisticName", "PlayerHighScore"}, {"Value", 800}},
                          {{"StatisticName", "PlayerLevel"}, {"Value", 7}},
                          {{"StatisticName", "GameLevel"}, {"Value", 42}}}));
  }
  {
    SCOPED_TRACE("the first device signs in by itself at start, then signs out");
    AccountPlayer first(server.url(), first_dir);
    first.openAccount();
    json a = first.waitFor([&](const json& s) {
      return s["account"]["email"] == email && s["account"]["screen"] == "statistics" &&
             s["account"]["statistics"].value("PlayerLevel", 0) == 7;
    })["account"];
    EXPECT_EQ(a["email"], email);
    EXPECT_EQ(a["statistics"]["PlayerLevel"], 7);
    first.press("AccountDialog/Panel/Statistics/LogOut");
    a = first.waitFor([](const json& s) { return s["account"]["session"] == "device"; })["account"];
    EXPECT_EQ(a["email"], "");
    EXPECT_EQ(a["screen"], "sign_in");
    EXPECT_EQ(a["message"], "از حساب ایمیل خود بیرون آمدید.");
    EXPECT_EQ(first.quit(), 0);
  }
  EXPECT_FALSE(fileHolds(first_dir, password)) << "signing out forgets the password";
  EXPECT_FALSE(fileHolds(first_dir, email)) << "and the address";
  {
    SCOPED_TRACE("a second device signs in to the account");
    AccountPlayer second(server.url(), second_dir);
    second.waitFor([](const json& s) { return s["online"]["logged_in"].get<bool>(); });
    second.openAccount();
    // A wrong password: the fall-back registration finds the address taken.
    json a = second.submit("SignIn", email, "not-the-password", "ali_again");
    EXPECT_EQ(a["message"], "رمز عبور این ایمیل درست نیست.") << a.dump();
    EXPECT_TRUE(a["message_error"].get<bool>());
    EXPECT_EQ(a["email"], "");
    a = second.submit("SignIn", email, password, "");
    EXPECT_EQ(a["message"], "وارد حساب خود شدید.") << a.dump();
    EXPECT_EQ(a["email"], email);
    a = second.waitFor([](const json& s) {
      return s["account"]["statistics"].value("PlayerLevel", 0) == 7 &&
             s["account"]["top"].size() >= 4;
    })["account"];
    EXPECT_EQ(a["statistics"]["PlayerHighScore"], 800);
    EXPECT_EQ(a["statistics"]["PlayerLevel"], 7);
    EXPECT_EQ(a["statistics"]["GameLevel"], 42);
    // The top list, best first: سارا 900, this account 800, رضای بزرگ 700, مریم 300.
    json top = a["top"];
    ASSERT_GE(top.size(), 4u) << a.dump();
    EXPECT_EQ(top[0]["name"], "سارا");
    EXPECT_EQ(top[0]["score"], 900);
    EXPECT_EQ(top[1]["name"], "ali_player") << "the registered user name is the shown name";
    EXPECT_EQ(top[1]["score"], 800);
    EXPECT_TRUE(top[1]["own"].get<bool>()) << "the player's own line is marked";
    EXPECT_FALSE(top[0]["own"].get<bool>());
    EXPECT_EQ(top[2]["name"], "رضای بزرگ");
    EXPECT_EQ(top[3]["position"], 3);
    second.press("AccountDialog/Panel/TabTop");
    EXPECT_EQ(second.account()["screen"], "top");

    // Attaching this device: the address of another account is refused...
    a = second.submit("Attach", email, "another-pass", "device_two");
    EXPECT_EQ(a["message"],
              "این ایمیل پیش‌تر برای حساب دیگری ثبت شده است.")
        << a.dump();
    a = second.waitFor([&](const json& s) { return s["account"]["email"] == email; })["account"];
    EXPECT_EQ(a["email"], email) << "a refused attachment leaves the player signed in as before";
    EXPECT_EQ(a["session"], "email");
    // ...a user name is needed...
    a = second.submit("Attach", "bita@quillo.test", "another-pass", "");
    EXPECT_NE(a["message"].get<std::string>().find("نام کاربری"), std::string::npos) << a.dump();
    // ...and a free address is attached.
    a = second.submit("Attach", "bita@quillo.test", "another-pass", "device_two");
    EXPECT_EQ(a["message"], "این دستگاه به حساب ایمیل شما وصل شد.") << a.dump();
    EXPECT_EQ(a["email"], "bita@quillo.test");
    // The device's account has its e-mail now: a second attachment is refused.
    a = second.submit("Attach", "bita2@quillo.test", "another-pass", "device_three");
    EXPECT_EQ(
        a["message"],
        "این دستگاه پیش‌تر به یک حساب ایمیل وصل شده است.")
        << a.dump();
    EXPECT_EQ(second.quit(), 0);
  }
  {
    BackendPlayer bita(server.url());
    EXPECT_TRUE(bita.signInEmail("bita@quillo.test", "another-pass"))
        << "the attached e-mail signs in from anywhere";
  }
}

// Nothing is expected to answer at the given server address, so the request itself fails. The form
// must still finish, since submit() waits for it to stop being busy.
TEST(Account, WithTheServerDownTheFormSaysNoInternetAndTheGameGoesOn) {
  auto dir = e2e::makeTempDir("account-offline");
  AccountPlayer player("http://127.0.0.1:9", dir);
  player.openAccount();
  json a = player.submit("SignIn", "ali@quillo.test", "secret-pass-1", "");
  EXPECT_TRUE(a["no_internet"].get<bool>()) << a.dump();
  EXPECT_TRUE(a["message_error"].get<bool>());
  EXPECT_EQ(a["email"], "");
  // The whole list is compared, so a second marked tab would fail as surely as a missing one.
  EXPECT_EQ(player.markedTabs(), std::vector<std::string>{"TabSignIn"});
  player.press("AccountDialog/Panel/TabStatistics");
  EXPECT_EQ(player.markedTabs(), std::vector<std::string>{"TabStatistics"})
      << "the open page's tab is marked, whatever the colours";
  // With no server the page opens with an empty set of statistics.
  EXPECT_EQ(player.account()["statistics"], json::object());
  player.closeDialogs();
  json s = player.state();
  EXPECT_TRUE(s["dialogs"].empty()) << s.dump();
  player.press("Canvas/Play");
  // Index 0 is the scene the game starts in, so any other index shows that play was reached.
  s = player.waitFor([](const json& st) { return st["scene"]["index"] != 0; });
  EXPECT_NE(s["scene"]["index"], 0) << "the game goes on without the account";
  EXPECT_EQ(player.quit(), 0);
}

// The statistics page shows this game's own figures for a player who has
// played three levels: the level reached, the stars, the words found, the
// exams and the league points, in Persian digits, and nothing foreign to it.
TEST(Account, TheStatisticsPageShowsTheGamesOwnFigures) {
  auto dir = e2e::makeTempDir("account-figures");
  int words = 0;
  {
    e2e::DriverSession game({"--no-render"}, dir);
    e2e::Autoplay bot(game);
    for (int level = 1; level <= 3; ++level) {
      auto err = bot.playLevel(level);
      ASSERT_FALSE(err) << *err;
      words += static_cast<int>(e2e::readLevelFile(level).answers.size());
    }
    ASSERT_EQ(game.quit(), 0);
  }
  AccountPlayer player("http://127.0.0.1:9", dir);
  player.openAccount();
  player.press("AccountDialog/Panel/TabStatistics");
  const json a = player.account();
  ASSERT_EQ(a["screen"], "statistics") << a.dump();
  const json f = a["figures"];
  EXPECT_EQ(f["level"], 4) << f.dump();
  EXPECT_GE(f["stars"].get<int>(), 3);
  EXPECT_GE(f["words"].get<int>(), words) << "every board word of the three levels";
  EXPECT_EQ(f["exams"], 0);
  EXPECT_EQ(f["league"], 0);
  const char* keys[] = {"level", "stars", "words", "exams", "league"};
  for (int i = 0; i < 5; ++i) {
    const std::string row = "AccountDialog/Panel/Statistics/Stat" + std::to_string(i);
    const std::string caption = player.textAt(row + "/Name");
    SCOPED_TRACE(caption);
    EXPECT_EQ(caption.find("جان"), std::string::npos);
    EXPECT_EQ(caption.find("آسیب"), std::string::npos);
    EXPECT_EQ(player.textAt(row + "/Value"), e2e::persianNumber(f[keys[i]].get<int>()));
  }
  EXPECT_EQ(player.quit(), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
