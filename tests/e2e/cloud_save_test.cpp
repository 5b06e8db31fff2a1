// The e-mail account's progress on a real dev server: played on one device,
// restored on a fresh one, never overwritten by an older copy, and uploaded
// once the server is back after it was down.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <variant>

#include <gtest/gtest.h>
#include <httplib.h>

#include "autoplay.hpp"
#include "dev_server_process.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"
#include "online/cloud_save_format.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Both devices and serverHeader use this one account, which is what makes their saves meet on the
// server.
constexpr const char* kEmail = "nika@quillo.test";
constexpr const char* kPassword = "cloud-pass-7";

class Device {
 public:
  Device(const std::string& server, const std::filesystem::path& dir, bool render = false)
      : game_(render ? std::vector<std::string>{"--server", server}
                     : std::vector<std::string>{"--server", server, "--no-render"},
              dir),
        bot_(game_) {}

  json state() { return game_.send({{"cmd", "state"}}); }
  json cloud() {
    json s = state();
    return s.contains("cloud") ? s["cloud"] : json();
  }
  void wait(double s) { game_.send({{"cmd", "wait"}, {"seconds", s}}); }
  void press(const std::string& path) { e2e::press(game_, path); }
  json waitFor(const std::function<bool(const json&)>& pred, double max_real_sec = 30.0) {
    return game_.waitForState(pred, max_real_sec);
  }
  // Signs in (or registers) through the settings' account dialog, then closes
  // the dialogs the way there, leaving a question the game asks afterwards.
  void signIn() {
    press("Canvas/Settings");
    press("SettingsDialog/Panel/Account");
    const std::string base = "AccountDialog/Panel/SignIn/";
    press("AccountDialog/Panel/TabSignIn");
    type(base + "Email", kEmail);
    type(base + "Password", kPassword);
    type(base + "Username", "nika_player");
    press(base + "Submit");
    json s = waitFor([](const json& st) {
      return st.contains("account") && !st["account"]["busy"].get<bool>() &&
             st["account"]["session"] == "email";
    });
    ASSERT_EQ(s["account"]["session"], "email") << s["account"].dump();
    for (int i = 0; i < 4; ++i) {
      const json dialogs = state()["dialogs"];
      if (dialogs.empty() || dialogs.back() == "YesNo") {
        break;
      }
      game_.send({{"cmd", "back"}});
      wait(0.4);
    }
  }
  void play(int level) {
    auto err = bot_.playLevel(level);
    ASSERT_FALSE(err) << "level " << level << ": " << *err;
  }
  // Lets the minute between uploads pass in game time, then waits (in real
  // time) until nothing is left to upload.
  json uploaded() {
    wait(CloudWait);
    return waitFor([](const json& s) {
      return !s["cloud"]["pending"].get<bool>() && s["cloud"]["last_result"] == "uploaded";
    });
  }
  // The player's answer to the restore question.
  void answer(bool yes) {
    json s = waitFor(
        [](const json& st) { return !st["dialogs"].empty() && st["dialogs"].back() == "YesNo"; });
    ASSERT_FALSE(s["dialogs"].empty()) << s.dump();
    press(yes ? "YesNoDialog/Panel/Yes" : "YesNoDialog/Panel/No");
  }
  int quit() { return game_.quit(); }
  std::string tree() { return game_.send({{"cmd", "tree"}}).dump(); }
  json treeNode(const std::string& path) {
    return e2e::treeNode(game_.send({{"cmd", "tree"}}), path);
  }
  void shot(const std::string& name) { e2e::keepScreenshot(game_, name); }
  // Steps the text size in the settings, as often as asked, and closes them.
  void stepTextSize(int times) {
    press("Canvas/Settings");
    for (int i = 0; i < times; ++i) {
      press("SettingsDialog/Panel/TextSizeRow/Switch");
    }
    game_.send({{"cmd", "back"}});
    wait(0.4);
  }

  // Just over the minute the game keeps between uploads, in game seconds.
  static constexpr double CloudWait = 61.0;

 private:
  void type(const std::string& field, const std::string& text) {
    press(field);
    // Clears what the field held before, up to sixty characters, so the new text is not joined to
    // it.
    game_.send({{"cmd", "key"}, {"key", "backspace"}, {"times", 60}});
    game_.send({{"cmd", "type"}, {"text", text}});
  }

  // Must stay declared before bot_: members are built in this order, and bot_ keeps a pointer to
  // the session.
  e2e::DriverSession game_;
  e2e::Autoplay bot_;
};

// A call to the server as another client of the account would make it.
json accountCall(const std::string& url, const std::string& path, const json& body) {
  httplib::Client http(url);
  auto login =
      http.Post("/Client/LoginWithEmailAddress",
                json{{"TitleId", "QD01"}, {"Email", kEmail}, {"Password", kPassword}}.dump(),
                "application/json");
  if (!login) {
    return nullptr;
  }
  const json l = json::parse(login->body, nullptr, false);
  if (!l.is_object() || !l["data"].contains("SessionTicket")) {
    return nullptr;
  }
  httplib::Headers headers{{"X-Authorization", l["data"]["SessionTicket"].get<std::string>()}};
  auto got = http.Post(path, headers, body.dump(), "application/json");
  return got ? json::parse(got->body, nullptr, false) : json();
}

// The saved copy's header as the server holds it, read as another client would.
json serverHeader(const std::string& url) {
  // Needs two requests: the login gives a session ticket, and the ticket opens the user data. A
  // failure on the way gives a value that is not an object, which the tests assert against.
  httplib::Client http(url);
  auto login =
      http.Post("/Client/LoginWithEmailAddress",
                json{{"TitleId", "QD01"}, {"Email", kEmail}, {"Password", kPassword}}.dump(),
                "application/json");
  // This catches a server that gave no answer; an answer with an error in it is caught below by
  // its missing ticket.
  if (!login) {
    return nullptr;
  }
  const json l = json::parse(login->body, nullptr, false);
  if (!l.is_object() || !l["data"].contains("SessionTicket")) {
    return nullptr;
  }
  httplib::Headers headers{{"X-Authorization", l["data"]["SessionTicket"].get<std::string>()}};
  auto got = http.Post("/Client/GetUserData", headers, "{}", "application/json");
  if (!got) {
    return nullptr;
  }
  const json d = json::parse(got->body, nullptr, false);
  if (!d.is_object() || !d["data"]["Data"].contains("QuilloSave")) {
    return nullptr;
  }
  // The save is stored as JSON text inside a JSON string, so it has to be parsed a second time.
  return json::parse(d["data"]["Data"]["QuilloSave"]["Value"].get<std::string>(), nullptr, false);
}

// Turns 10 into "۱۰". The digits are strings because each takes more than one byte in UTF-8. The
// number must not be negative, as a minus sign would index outside the table.
std::string persianDigits(std::int64_t n) {
  static const char* kDigits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
  std::string out;
  for (char c : std::to_string(n)) {
    out += kDigits[c - '0'];
  }
  return out;
}

// Puts a copy on the server for the account, as another device would, with
// the header's figures as given.
bool putCopy(const std::string& url, const std::string& profile,
             quillo::online::CloudSaveFormat::Summary claimed) {
  httplib::Client http(url);
  auto reg = http.Post("/Client/RegisterPlayFabUser",
                       json{{"TitleId", "QD01"},
                            {"Email", kEmail},
                            {"Password", kPassword},
                            {"Username", "nika_player"}}
                           .dump(),
                       "application/json");
  const json r = reg ? json::parse(reg->body, nullptr, false) : json();
  if (!r.is_object() || !r["data"].contains("SessionTicket")) {
    ADD_FAILURE() << "register: " << (reg ? reg->body : "no answer");
    return false;
  }
  auto keys = quillo::online::CloudSaveFormat::encode({7, claimed, profile});
  if (!keys) {
    return false;
  }
  httplib::Headers headers{{"X-Authorization", r["data"]["SessionTicket"].get<std::string>()}};
  auto put = http.Post("/Client/UpdateUserData", headers, json{{"Data", *keys}}.dump(),
                       "application/json");
  EXPECT_TRUE(put && put->status == 200) << (put ? put->body : "no answer");
  return put && put->status == 200;
}

// The profile of a data folder as `quillo data export` writes it.
std::string exportProfile(const std::filesystem::path& dir) {
  const auto file = dir / "export.json";
  const std::string cmd = std::string(QUILLO_BINARY) + " data export --data-dir '" + dir.string() +
                          "' '" + file.string() + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) {
    return {};
  }
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The part of the state that must survive a move between devices, as one object so that two can be
// compared with a single ==. The save's number is not in it; the test compares that separately.
json progressOf(const json& s) {
  return {{"coins", s["coins"]},
          {"unlocked", s["level"]["unlocked"]},
          {"stars", s["cloud"]["local"]["stars"]},
          {"levels", s["cloud"]["local"]["levels"]}};
}

TEST(CloudSave, ProgressFollowsTheAccountAndNewerSavesWin) {
  auto server_dir = e2e::makeTempDir("cloud-server");
  auto server = std::make_unique<e2e::DevServerProcess>(server_dir);
  ASSERT_TRUE(server->up());
  const std::string url = server->url();
  const int port = server->port();
  auto first_dir = e2e::makeTempDir("cloud-first");
  auto second_dir = e2e::makeTempDir("cloud-second");

  json first_progress;
  std::uint64_t first_number = 0;
  {
    SCOPED_TRACE("the first device registers and plays ten levels");
    Device first(url, first_dir);
    first.signIn();
    json s = first.waitFor([](const json& st) { return st["cloud"]["uploads"] == 1; });
    ASSERT_EQ(s["cloud"]["uploads"], 1) << s["cloud"].dump();
    for (int level = 1; level <= 10; ++level) {
      first.play(level);
    }
    s = first.state();
    EXPECT_TRUE(s["cloud"]["pending"].get<bool>()) << "the minute between uploads holds it back";
    s = first.uploaded();
    ASSERT_EQ(s["cloud"]["last_result"], "uploaded") << s["cloud"].dump();
    first_progress = progressOf(s);
    EXPECT_EQ(first_progress["unlocked"], 11) << s.dump();
    first_number = s["cloud"]["number"].get<std::uint64_t>();
    const json header = serverHeader(url);
    ASSERT_TRUE(header.is_object());
    EXPECT_EQ(header["number"], first_number);
    EXPECT_EQ(header["levels"], first_progress["levels"]);
    EXPECT_EQ(first.quit(), 0);
  }

  json second_progress;
  {
    SCOPED_TRACE("a fresh data folder signs in and restores");
    Device second(url, second_dir);
    second.signIn();
    json s = second.waitFor([](const json& st) { return st["cloud"]["phase"] == "asking"; });
    ASSERT_EQ(s["cloud"]["phase"], "asking") << s["cloud"].dump();
    EXPECT_EQ(s["cloud"]["offered"]["levels"], first_progress["levels"]);
    EXPECT_EQ(s["cloud"]["uploads"], 0) << "nothing goes up over the server's save unasked";
    s = second.waitFor(
        [](const json& st) { return !st["dialogs"].empty() && st["dialogs"].back() == "YesNo"; });
    const std::string shown_tree = second.tree();
    EXPECT_NE(shown_tree.find("بازیابی پیشرفت"), std::string::npos);
    EXPECT_NE(shown_tree.find("مرحله " + persianDigits(first_progress["levels"].get<int>())),
              std::string::npos);
    second.answer(true);
    s = second.waitFor([](const json& st) { return st["cloud"]["restores"] == 1; });
    ASSERT_EQ(s["cloud"]["restores"], 1) << s["cloud"].dump();
    s = second.waitFor([](const json& st) { return st["scene"].value("index", -1) >= 0; });
    EXPECT_EQ(progressOf(s), first_progress);
    // Play goes on from the restored level; leaving the game within the
    // minute after the restore still takes the newer save up.
    second.play(11);
    s = second.state();
    EXPECT_TRUE(s["cloud"]["pending"].get<bool>()) << s["cloud"].dump();
    second_progress = progressOf(s);
    EXPECT_EQ(second_progress["unlocked"], 12);
    EXPECT_EQ(second.quit(), 0);
    const json header = serverHeader(url);
    ASSERT_TRUE(header.is_object());
    EXPECT_GT(header["number"].get<std::uint64_t>(), first_number);
    EXPECT_EQ(header["levels"], second_progress["levels"]);
    EXPECT_EQ(header["coins"], second_progress["coins"]);
  }
  // The same data folder, as `quillo data show` reads it, holds the restored progress.
  const json shown = e2e::dataShow(second_dir);
  ASSERT_TRUE(shown.is_object());
  EXPECT_EQ(shown["record"]["coins"], second_progress["coins"]);

  {
    SCOPED_TRACE("the first device's older copy never overwrites the newer save");
    Device first(url, first_dir);
    // The account signs in again by itself at start.
    json s = first.waitFor([](const json& st) { return st["cloud"]["phase"] == "asking"; });
    ASSERT_EQ(s["cloud"]["phase"], "asking") << s["cloud"].dump();
    EXPECT_EQ(s["cloud"]["uploads"], 0);
    json header = serverHeader(url);
    ASSERT_TRUE(header.is_object());
    EXPECT_EQ(header["levels"], second_progress["levels"]);
    first.answer(true);
    s = first.waitFor([](const json& st) { return st["cloud"]["restores"] == 1; });
    EXPECT_EQ(progressOf(s), second_progress);

    SCOPED_TRACE("with the server down, play goes on and the save goes up when it returns");
    server->kill();
    first.play(12);
    first.wait(Device::CloudWait);
    s = first.waitFor([](const json& st) {
      return st["cloud"]["last_result"] == "check failed" ||
             st["cloud"]["last_result"] == "upload failed";
    });
    EXPECT_TRUE(s["cloud"]["pending"].get<bool>()) << s["cloud"].dump();
    EXPECT_EQ(s["level"]["unlocked"], 13);
    server = std::make_unique<e2e::DevServerProcess>(server_dir, std::vector<std::string>{}, port);
    ASSERT_TRUE(server->up());
    s = first.uploaded();
    ASSERT_EQ(s["cloud"]["last_result"], "uploaded") << s["cloud"].dump();
    header = serverHeader(url);
    ASSERT_TRUE(header.is_object());
    EXPECT_EQ(header["levels"], s["cloud"]["local"]["levels"]);
    EXPECT_EQ(header["number"], s["cloud"]["number"]);
    EXPECT_EQ(first.quit(), 0);
  }
  {
    SCOPED_TRACE("a player who keeps this device's progress sends it up over the server's");
    Device second(url, second_dir);
    json s = second.waitFor([](const json& st) { return st["cloud"]["phase"] == "asking"; });
    ASSERT_EQ(s["cloud"]["phase"], "asking") << s["cloud"].dump();
    const json kept = progressOf(s);
    EXPECT_EQ(kept, second_progress);
    second.answer(false);
    s = second.waitFor([](const json& st) { return st["cloud"]["last_result"] == "uploaded"; });
    ASSERT_EQ(s["cloud"]["last_result"], "uploaded") << s["cloud"].dump();
    EXPECT_EQ(progressOf(s), kept) << "nothing was restored";
    const json header = serverHeader(url);
    ASSERT_TRUE(header.is_object());
    EXPECT_EQ(header["levels"], kept["levels"]);
    EXPECT_EQ(header["number"], s["cloud"]["number"]);
    EXPECT_EQ(second.quit(), 0);
  }
}

// The restore question, read whole: at the normal and the largest text size
// its message fits its box above the buttons, and the figures it names are
// the ones the copy's profile holds, not the header's claim.
TEST(CloudSave, TheRestoreQuestionReadsWholeWithTheCopysCheckedFigures) {
  const auto played = e2e::makeTempDir("cloud-played");
  json real;
  {
    e2e::DriverSession game({}, played);
    e2e::Autoplay bot(game);
    for (int level = 1; level <= 2; ++level) {
      auto err = bot.playLevel(level);
      ASSERT_FALSE(err) << *err;
    }
    real = game.send({{"cmd", "state"}});
    ASSERT_EQ(game.quit(), 0);
  }
  const std::string profile = exportProfile(played);
  ASSERT_FALSE(profile.empty());
  const int coins = real["coins"].get<int>();

  struct Size {
    const char* name;
    int steps;
  };
  for (const Size size : {Size{"normal", 0}, Size{"largest", 2}}) {
    SCOPED_TRACE(size.name);
    const auto server_dir = e2e::makeTempDir("cloud-question-server");
    e2e::DevServerProcess server(server_dir);
    ASSERT_TRUE(server.up());
    ASSERT_TRUE(putCopy(server.url(), profile, {0, coins, -5}));
    const auto dir = e2e::makeTempDir("cloud-question");
    Device fresh(server.url(), dir, true);
    fresh.stepTextSize(size.steps);
    fresh.signIn();
    json s = fresh.waitFor(
        [](const json& st) { return !st["dialogs"].empty() && st["dialogs"].back() == "YesNo"; });
    ASSERT_EQ(s["cloud"]["phase"], "asking") << s["cloud"].dump();
    EXPECT_EQ(s["cloud"]["offered"]["levels"], 3) << "two levels played open the third";
    EXPECT_EQ(s["cloud"]["offered"]["coins"], coins);
    EXPECT_GE(s["cloud"]["offered"]["stars"].get<int>(), 2);
    const json message = fresh.treeNode("YesNoDialog/Panel/Message");
    ASSERT_TRUE(message.is_object());
    const std::string text = message.value("text", "");
    EXPECT_NE(text.find(persianDigits(3) + "، "), std::string::npos) << "3 levels: " << text;
    EXPECT_EQ(text.find("۰، "), std::string::npos) << "the header's claim: " << text;
    EXPECT_EQ(text.find("۵ ستاره"), std::string::npos) << text;
    EXPECT_NE(text.find("می‌آورید؟"), std::string::npos)
        << "the question is asked: " << text;
    EXPECT_TRUE(message.value("fits", false)) << text;
    EXPECT_GE(message.value("font_size", 0), size.steps == 0 ? 44 : 50) << "read at its size";
    const json yes = fresh.treeNode("YesNoDialog/Panel/Yes");
    ASSERT_TRUE(yes.is_object());
    EXPECT_LE(message["rect"][1].get<float>() + message["rect"][3].get<float>(),
              yes["rect"][1].get<float>())
        << "the message ends above the buttons";
    fresh.shot(std::string("cloud_question_") + size.name);
    EXPECT_EQ(fresh.quit(), 0);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(server_dir);
  }
  std::filesystem::remove_all(played);
}

// A copy this game cannot take, put on the server as a newer game or a
// damaged upload would: a fresh device signing in neither restores it nor
// sends its own level-1 progress over it until the player says so.
TEST(CloudSave, ACopyThisDeviceRefusesIsNeverOverwrittenUnasked) {
  auto server_dir = e2e::makeTempDir("cloud-refused-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  const std::string url = server.url();
  auto first_dir = e2e::makeTempDir("cloud-refused-first");
  {
    Device first(url, first_dir);
    first.signIn();
    json s = first.waitFor([](const json& st) { return st["cloud"]["uploads"] == 1; });
    ASSERT_EQ(s["cloud"]["uploads"], 1) << s["cloud"].dump();
    EXPECT_EQ(first.quit(), 0);
  }
  using quillo::online::CloudSaveFormat;
  const json data = accountCall(url, "/Client/GetUserData", json::object())["data"]["Data"];
  ASSERT_TRUE(data.is_object()) << data.dump();
  std::map<std::string, quillo::online::UserDataRecord> records;
  for (const auto& [key, record] : data.items()) {
    records[key].Value = record["Value"].get<std::string>();
  }
  auto decoded = CloudSaveFormat::decode(records);
  ASSERT_TRUE(std::holds_alternative<CloudSaveFormat::Copy>(decoded));
  const CloudSaveFormat::Copy good = std::get<CloudSaveFormat::Copy>(decoded);
  // Another device's copy, further along than a fresh one, made unreadable here.
  auto made = [&](const std::function<void(json&)>& change) {
    json profile = json::parse(good.profile);
    change(profile);
    CloudSaveFormat::Copy copy{40, {30, 900, 70}, profile.dump()};
    return *CloudSaveFormat::encode(copy);
  };
  struct Case {
    const char* what;
    std::map<std::string, std::string> keys;
    const char* logged;
  } cases[] = {
      {"a newer format version", made([](json& p) { p["version"] = 99; }), "format version"},
      {"coins out of range", made([](json& p) { p["record"]["coins"] = 2000000000; }),
       "coins are out of range"},
      {"a bad digest",
       [&] {
         auto keys = made([](json&) {});
         json header = json::parse(keys[CloudSaveFormat::kHeaderKey]);
         header["sha256"] = std::string(64, '0');
         keys[CloudSaveFormat::kHeaderKey] = header.dump();
         return keys;
       }(),
       "digest does not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(accountCall(url, "/Client/UpdateUserData", {{"Data", c.keys}}).is_object());
    const json put = serverHeader(url);
    auto dir = e2e::makeTempDir("cloud-refused-fresh");
    {
      Device fresh(url, dir);
      fresh.signIn();
      json s = fresh.waitFor([](const json& st) { return st["cloud"]["phase"] == "refused"; });
      ASSERT_EQ(s["cloud"]["phase"], "refused") << s["cloud"].dump();
      EXPECT_NE(s["cloud"]["refused"]["why"].get<std::string>().find(c.logged), std::string::npos)
          << s["cloud"].dump();
      EXPECT_EQ(s["level"]["unlocked"], 1) << "nothing was restored";
      s = fresh.waitFor(
          [](const json& st) { return !st["dialogs"].empty() && st["dialogs"].back() == "YesNo"; });
      EXPECT_NE(fresh.tree().find("پیشرفت روی سرور"), std::string::npos);
      fresh.answer(false);
      fresh.play(1);
      fresh.wait(Device::CloudWait);
      s = fresh.waitFor([](const json& st) { return st["cloud"]["phase"] == "held"; });
      EXPECT_EQ(s["cloud"]["phase"], "held") << s["cloud"].dump();
      EXPECT_EQ(s["cloud"]["uploads"], 0);
      EXPECT_EQ(fresh.quit(), 0) << "leaving sends nothing either";
    }
    EXPECT_EQ(serverHeader(url), put) << "the refused copy is still there";
    fs::remove_all(dir);
  }
  {
    SCOPED_TRACE("the player's yes lets this device's progress replace it");
    Device first(url, first_dir);
    json s = first.waitFor([](const json& st) { return st["cloud"]["phase"] == "refused"; });
    ASSERT_EQ(s["cloud"]["phase"], "refused") << s["cloud"].dump();
    first.answer(true);
    s = first.waitFor([](const json& st) { return st["cloud"]["last_result"] == "uploaded"; });
    ASSERT_EQ(s["cloud"]["last_result"], "uploaded") << s["cloud"].dump();
    const json header = serverHeader(url);
    ASSERT_TRUE(header.is_object());
    EXPECT_GT(header["number"].get<std::uint64_t>(), 40u);
    EXPECT_EQ(header["levels"], s["cloud"]["local"]["levels"]);
    EXPECT_EQ(first.quit(), 0);
  }
  fs::remove_all(first_dir);
  fs::remove_all(server_dir);
}

// Uploads keep a minute apart however quickly levels are completed, so a
// player racing through levels costs the server one call a minute.
TEST(CloudSave, UploadsKeepAMinuteApart) {
  auto server_dir = e2e::makeTempDir("cloud-gap-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  Device device(server.url(), e2e::makeTempDir("cloud-gap-device"));
  device.signIn();
  json s = device.waitFor([](const json& st) { return st["cloud"]["uploads"] == 1; });
  ASSERT_EQ(s["cloud"]["uploads"], 1) << s["cloud"].dump();
  for (int level = 1; level <= 2; ++level) {
    SCOPED_TRACE("after level " + std::to_string(level));
    device.play(level);
    device.wait(20.0);
    s = device.state();
    EXPECT_EQ(s["cloud"]["uploads"], level) << "inside the minute nothing more goes up";
    EXPECT_TRUE(s["cloud"]["pending"].get<bool>()) << s["cloud"].dump();
    s = device.uploaded();
    EXPECT_EQ(s["cloud"]["uploads"], level + 1) << s["cloud"].dump();
  }
  EXPECT_EQ(device.quit(), 0);
}

}  // namespace
