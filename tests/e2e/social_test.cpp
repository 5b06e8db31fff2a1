// Boards, league, profile and the daily-mission gate, played on a dev server
// the test starts, by three players with data folders of their own.
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "autoplay.hpp"
#include "dev_server_process.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"

namespace {

using e2e::dialogs;
using e2e::press;
using nlohmann::json;

constexpr const char* kToken = "e2e-admin";
constexpr const char* kExamUrl = "http://127.0.0.1:9/exam5.json";

int count(const std::vector<std::string>& v, const std::string& x) {
  return static_cast<int>(std::count(v.begin(), v.end(), x));
}

json mission(const json& s) {
  return s.is_object() && s.contains("mission") ? s["mission"] : json::object();
}
std::string phaseOf(const json& s) {
  return mission(s).value("phase", "");
}
std::string timerOf(const json& s) {
  json m = mission(s);
  return m.contains("exam_button") ? m["exam_button"].value("timer", "") : "";
}
bool examEnabled(const json& s) {
  json m = mission(s);
  return m.contains("exam_button") && m["exam_button"].value("enabled", false);
}

int sceneOf(const json& s) {
  return s.is_object() && s.contains("scene") ? s["scene"].value("index", -1) : -1;
}

bool admin(const std::string& url, const std::string& path, const json& body) {
  httplib::Client client(url);
  auto r = client.Post(path, httplib::Headers{{"X-Admin-Token", kToken}}, body.dump(),
                       "application/json");
  EXPECT_TRUE(r && r->status == 200) << path << ": " << (r ? r->body : "no answer");
  return r && r->status == 200;
}

// The time page's zone that puts it near 10:00 now, so the windows below
// never cross midnight whenever the test runs.
int zoneNearTen() {
  using namespace std::chrono;
  const auto now = duration_cast<minutes>(system_clock::now().time_since_epoch()).count();
  return 600 - static_cast<int>(now % (24 * 60));
}

json window(const char* start, const char* end) {
  return {{"StartTime", start}, {"EndTime", end}, {"ExamNumber", "5"}, {"ExamUrl", kExamUrl}};
}

bool boardReady(const json& s, const char* key) {
  return s.contains(key) && !s[key]["own"].is_null() && s[key]["shown"].get<bool>();
}

// Opens a board from where the game is and returns its state once loaded.
json openBoard(e2e::DriverSession& game, const char* key, const std::string& button) {
  // What the map offers on arrival (the next level's card) is put away, and a
  // scene still fading in takes no taps: the player taps again.
  for (int tries = 0; tries < 30; ++tries) {
    json st = game.send({{"cmd", "state"}});
    if (!st.is_object() || st.contains(key)) {
      break;
    }
    if (!dialogs(st).empty()) {
      game.send({{"cmd", "back"}});
      game.send({{"cmd", "wait"}, {"seconds", 0.5}});
    } else if (!press(game, button)) {
      return json::object();
    }
  }
  json s = game.waitForState([key](const json& st) {
    return boardReady(st, key) ||
           (st.contains(key) && !st[key]["error"].get<std::string>().empty());
  });
  if (!s.contains(key)) {
    ADD_FAILURE() << key << " did not open with " << button << "; dialogs " << s["dialogs"].dump()
                  << ", scene " << sceneOf(s);
    return json::object();
  }
  return s[key];
}

void closeBoard(e2e::DriverSession& game, const char* dialog_node) {
  press(game, std::string(dialog_node) + "/Panel/Close");
  const char* key = std::string(dialog_node) == "LeagueBoardDialog" ? "league" : "leaderboard";
  game.waitForState([key](const json& st) { return st.is_object() && !st.contains(key); });
}

// Presses until the scene changes to `to` (a scene fading in takes no taps).
bool go(e2e::DriverSession& game, const std::string& button, int to) {
  for (int tries = 0; tries < 20; ++tries) {
    json st = game.send({{"cmd", "state"}});
    if (sceneOf(st) == to) {
      return true;
    }
    if (st.is_object() && !dialogs(st).empty()) {
      game.send({{"cmd", "back"}});  // a dialog on top is put away first
      game.send({{"cmd", "wait"}, {"seconds", 0.5}});
      continue;
    }
    game.send({{"cmd", "press"}, {"node", button}});
    game.waitForState([to](const json& s) { return sceneOf(s) == to; }, 2.0);
  }
  ADD_FAILURE() << "did not reach scene " << to << " with " << button << ": "
                << game.send({{"cmd", "state"}}).dump().substr(0, 2000);
  return false;
}

void toMap(e2e::DriverSession& game) {
  if (sceneOf(game.send({{"cmd", "state"}})) == 3) {
    go(game, "Canvas/TopBar/Back", 0);
  }
  go(game, "Canvas/Play", 1);
}

// From the intro or the map into the word-stack scene, with its gate loaded.
json enterGate(e2e::DriverSession& game) {
  const int scene = sceneOf(game.send({{"cmd", "state"}}));
  if (scene == 1) {
    go(game, "Canvas/Hud/TopBar/Home", 0);
  } else if (scene == 3) {
    go(game, "Canvas/TopBar/Back", 0);
  }
  go(game, "Canvas/WordStack", 3);
  return game.waitForState(
      [](const json& st) { return !phaseOf(st).empty() && phaseOf(st) != "loading"; });
}

constexpr const char* kOverall = "Canvas/Hud/TopBar/LeaderBoard";
constexpr const char* kLeague = "Canvas/Home/DailyMissionGate/LeagueBoard";

std::vector<std::string> ids(const json& board) {
  std::vector<std::string> out;
  for (const auto& r : board["rows"]) {
    out.push_back(r["id"]);
  }
  return out;
}

// The server's flags with the admin token in a file (a token on the command
// line is refused), and the day's windows near ten in the server's zone.
std::vector<std::string> adminServerFlags(const std::filesystem::path& server_dir) {
  std::ofstream(server_dir / "admin-token") << kToken << "\n";
  return {"--admin-token-file", (server_dir / "admin-token").string(), "--time-zone-minutes",
          std::to_string(zoneNearTen())};
}

TEST(Social, ThreePlayersMeetOnTheBoardsRenameAndStartANewLeaguePeriod) {
  const auto server_dir = e2e::makeTempDir("social-server");
  auto server = std::make_unique<e2e::DevServerProcess>(server_dir, adminServerFlags(server_dir));
  ASSERT_TRUE(server->up());
  const std::string url = server->url();
  ASSERT_TRUE(admin(url, "/admin/title-data", window("09:00:00", "12:00:00")));

  // A plays two levels, B one, C none: three different overall scores.
  const int levels[] = {2, 1, 0};
  std::vector<std::unique_ptr<e2e::DriverSession>> players;
  std::vector<json> own(3);
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE("player " + std::to_string(p));
    players.push_back(std::make_unique<e2e::DriverSession>(
        std::vector<std::string>{"--server", url, "--no-render"}, e2e::makeTempDir("social-p")));
    e2e::DriverSession& game = *players.back();
    e2e::Autoplay bot(game);
    for (int n = 1; n <= levels[p]; ++n) {
      auto err = bot.playLevel(n);
      ASSERT_FALSE(err) << *err;
    }
    toMap(game);
    json board = openBoard(game, "leaderboard", kOverall);
    ASSERT_TRUE(board.contains("own") && !board["own"].is_null()) << board.dump();
    own[p] = board["own"];
    EXPECT_GE(own[p]["avatar_sent"].get<int>(), 1) << "the sign-in gave the player an avatar";
    closeBoard(game, "LeaderBoardDialog");
  }
  EXPECT_GT(own[0]["score"].get<int>(), own[1]["score"].get<int>());
  EXPECT_GT(own[1]["score"].get<int>(), 0);
  EXPECT_EQ(own[2]["score"], 0);

  // Everyone sees the three in score order with their avatars and medals.
  const std::vector<std::string> order = {own[0]["id"], own[1]["id"], own[2]["id"]};
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE("overall board of player " + std::to_string(p));
    json board = openBoard(*players[p], "leaderboard", kOverall);
    ASSERT_EQ(ids(board), order) << board.dump();
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(board["rows"][r]["badge"], r + 1);
      EXPECT_EQ(board["rows"][r]["avatar"], own[r]["avatar_sent"]);
      EXPECT_EQ(board["rows"][r]["name"], own[r]["name"]);
    }
    EXPECT_EQ(board["own"]["rank"], p + 1);
    EXPECT_EQ(board["own"]["badge"], p + 1);
    closeBoard(*players[p], "LeaderBoardDialog");
  }

  // Each enters the word-stack scene in turn: the gate posts the league line.
  for (int p = 0; p < 3; ++p) {
    json s = enterGate(*players[p]);
    ASSERT_EQ(s["mission"]["phase"], "ready") << s["mission"].dump();
    EXPECT_EQ(s["mission"]["league"]["rank"], p + 1);
    EXPECT_EQ(s["mission"]["league"]["score"], 0);
  }
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE("league board of player " + std::to_string(p));
    json board = openBoard(*players[p], "league", kLeague);
    EXPECT_EQ(ids(board), order) << "equal league scores: first to post first";
    if (p != 2) {
      closeBoard(*players[p], "LeagueBoardDialog");
    }
  }

  // C renames itself: A's name is refused with its own message, then a free one is saved.
  e2e::DriverSession& c = *players[2];
  ASSERT_TRUE(press(c, "LeagueBoardDialog/Panel/EditProfile"));
  ASSERT_TRUE(press(c, "PromoteDialog/Panel/NameInput"));
  c.send({{"cmd", "type"}, {"text", own[0]["name"].get<std::string>()}});
  ASSERT_TRUE(press(c, "PromoteDialog/Panel/Save"));
  json s = c.waitForState([](const json& st) { return count(dialogs(st), "Ok") == 1; });
  EXPECT_NE(s["profile"]["status"].get<std::string>().find("پیش‌تر گرفته شده"),
            std::string::npos)
      << s["profile"].dump();
  EXPECT_EQ(count(dialogs(s), "NoInternet"), 0) << "a refusal is not a lost connection";
  EXPECT_EQ(s["profile"]["name"], own[2]["name"]) << "the old name stands";
  press(c, "OkDialog/Panel/Ok");
  const std::string new_name = "پرنده آبی";
  ASSERT_TRUE(press(c, "PromoteDialog/Panel/NameInput"));
  c.send({{"cmd", "type"}, {"text", new_name}});
  ASSERT_TRUE(press(c, "PromoteDialog/Panel/4"));
  ASSERT_TRUE(press(c, "PromoteDialog/Panel/Save"));
  s = c.waitForState([](const json& st) { return count(dialogs(st), "dataSaved") == 1; });
  EXPECT_EQ(s["profile"]["name"], new_name);
  EXPECT_EQ(s["profile"]["avatar"], 4);
  press(c, "DataSavedDialog/Panel/Ok");
  press(c, "PromoteDialog/Panel/Back");
  closeBoard(c, "LeagueBoardDialog");

  for (int p = 0; p < 2; ++p) {
    json board = openBoard(*players[p], "league", kLeague);
    ASSERT_EQ(board["rows"].size(), 3u) << board.dump();
    EXPECT_EQ(board["rows"][2]["name"], new_name) << "player " << p << " sees the new name";
    EXPECT_EQ(board["rows"][2]["avatar"], 4);
    closeBoard(*players[p], "LeagueBoardDialog");
  }

  // A new league period, set by the operator, empties the board for everyone.
  ASSERT_TRUE(admin(url, "/admin/league-period", json::object()));
  json fresh = openBoard(*players[1], "league", kLeague);
  ASSERT_EQ(ids(fresh), std::vector<std::string>{own[1]["id"]}) << fresh.dump();
  EXPECT_EQ(fresh["own"]["rank"], 1);
  closeBoard(*players[1], "LeagueBoardDialog");

  // The gate: before its window a countdown with the button off, after it
  // the closing text, inside it the button takes the player to the exam.
  e2e::DriverSession& a = *players[0];
  ASSERT_TRUE(admin(url, "/admin/title-data", window("11:00:00", "12:00:00")));
  s = enterGate(a);
  s = a.waitForState([](const json& st) { return timerOf(st).starts_with("Starting Soon"); });
  EXPECT_FALSE(s["mission"]["exam_button"]["enabled"].get<bool>()) << s["mission"].dump();
  EXPECT_NE(s["mission"]["exam_button"]["label"].get<std::string>().find("آزمون امروز تا"),
            std::string::npos);
  ASSERT_TRUE(admin(url, "/admin/title-data", window("08:00:00", "09:00:00")));
  s = enterGate(a);
  s = a.waitForState(
      [](const json& st) { return timerOf(st) == "Event is over, comeback tomorrow"; });
  EXPECT_FALSE(s["mission"]["exam_button"]["enabled"].get<bool>());
  // A number that is not one keeps the exam shut with a clear text; the
  // league line still comes.
  ASSERT_TRUE(admin(url, "/admin/title-data",
                    {{"StartTime", "09:00:00"}, {"EndTime", "12:00:00"}, {"ExamNumber", "پنج"}}));
  s = enterGate(a);
  EXPECT_EQ(phaseOf(s), "ready") << s["mission"].dump();
  EXPECT_FALSE(examEnabled(s));
  EXPECT_EQ(mission(s)["exam_button"]["label"], "آزمون امروز در دسترس نیست.");
  EXPECT_FALSE(mission(s)["league"].is_null());
  ASSERT_TRUE(admin(url, "/admin/title-data", window("09:00:00", "12:00:00")));
  s = enterGate(a);
  s = a.waitForState([](const json& st) { return examEnabled(st); });
  ASSERT_TRUE(s["mission"]["exam_button"]["enabled"].get<bool>()) << s["mission"].dump();
  EXPECT_NE(s["mission"]["exam_button"]["label"].get<std::string>().find("زمان باقی"),
            std::string::npos);
  // A scene still fading in takes no taps; on a loaded machine the gate can
  // be ready before the fade is over.
  go(a, "Canvas/Home/DailyMissionGate/Exam", 12);
  s = a.waitForState([](const json& st) { return sceneOf(st) == 12; });
  EXPECT_EQ(s["scene"]["index"], 12);
  EXPECT_EQ(s["exam_handover"]["url"], kExamUrl);
  EXPECT_EQ(s["exam_handover"]["number"], 5);

  // The probe fails while the server is up: the gate waits and retries, and
  // goes on by itself once the internet is back.
  ASSERT_TRUE(admin(url, "/admin/probe", {{"online", false}}));
  e2e::DriverSession& b = *players[1];
  s = enterGate(b);
  EXPECT_EQ(s["mission"]["phase"], "offline");
  ASSERT_TRUE(admin(url, "/admin/probe", {{"online", true}}));
  s = b.waitForState([](const json& st) { return phaseOf(st) == "ready"; });
  EXPECT_EQ(s["mission"]["phase"], "ready") << s["mission"].dump();
  EXPECT_GE(s["mission"]["attempts"].get<int>(), 2);
  EXPECT_LE(count(dialogs(s), "NoInternet"), 1);

  // With the server gone every screen says so once, and the game plays on.
  server.reset();
  s = enterGate(c);
  EXPECT_EQ(s["mission"]["phase"], "offline");
  c.send({{"cmd", "wait"}, {"seconds", 25.0}});
  s = c.send({{"cmd", "state"}});
  EXPECT_GE(s["mission"]["attempts"].get<int>(), 3) << "it retries every ten seconds";
  EXPECT_EQ(count(dialogs(s), "NoInternet"), 1) << "never piled up";
  EXPECT_FALSE(s["mission"]["exam_button"]["enabled"].get<bool>());
  press(c, "NetworkError/Panel/Ok");
  c.send({{"cmd", "wait"}, {"seconds", 12.0}});
  EXPECT_TRUE(dialogs(c.send({{"cmd", "state"}})).empty())
      << "a dialog the player closed does not come back with the next retry";
  json league = openBoard(c, "league", kLeague);
  EXPECT_FALSE(league["loading"].get<bool>());
  EXPECT_FALSE(league["error"].get<std::string>().empty());
  s = c.waitForState([](const json& st) { return count(dialogs(st), "NoInternet") == 1; });
  EXPECT_EQ(dialogs(s), (std::vector<std::string>{"LeagueLeaderBoard", "NoInternet"}));
  press(c, "NetworkError/Panel/Ok");
  // Saving offline keeps the old name and picture.
  ASSERT_TRUE(press(c, "LeagueBoardDialog/Panel/EditProfile"));
  ASSERT_TRUE(press(c, "PromoteDialog/Panel/NameInput"));
  c.send({{"cmd", "type"}, {"text", "نام دیگر"}});
  ASSERT_TRUE(press(c, "PromoteDialog/Panel/2"));
  ASSERT_TRUE(press(c, "PromoteDialog/Panel/Save"));
  s = c.waitForState([](const json& st) {
    return count(dialogs(st), "NoInternet") == 1 && !st["profile"]["saving"].get<bool>();
  });
  EXPECT_EQ(s["profile"]["name"], new_name);
  EXPECT_EQ(s["profile"]["stored_avatar"], 4);
  press(c, "NetworkError/Panel/Ok");
  press(c, "PromoteDialog/Panel/Back");
  closeBoard(c, "LeagueBoardDialog");
  ASSERT_TRUE(press(c, "Canvas/Home/Continue"));
  s = c.waitForState([](const json& st) {
    return st.contains("wordstack") && st["wordstack"].value("screen", "") == "game";
  });
  EXPECT_EQ(s["wordstack"]["screen"], "game") << "the word-stack game still plays";
  toMap(c);
  json overall = openBoard(c, "leaderboard", kOverall);
  EXPECT_FALSE(overall["error"].get<std::string>().empty()) << overall.dump();
  s = c.send({{"cmd", "state"}});
  EXPECT_EQ(count(dialogs(s), "NoInternet"), 1);

  for (auto& p : players) {
    const auto dir = p->dataDir();
    EXPECT_EQ(p->quit(), 0);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::remove_all(server_dir);
}

// A name a player has not picked reads «بازیکن» and a Persian number:
// no Latin letter or digit from the backend id.
bool persianDefaultName(const std::string& name) {
  if (name.rfind("بازیکن ", 0) != 0) {
    return false;
  }
  for (const unsigned char c : name) {
    if (std::isalnum(c) != 0) {
      return false;
    }
  }
  return true;
}

json rowOf(const json& board, const std::string& id) {
  for (const auto& r : board["rows"]) {
    if (r["id"] == id) {
      return r;
    }
  }
  return json();
}

// A new player's name, then a saved one: the gate's line, the league board and
// the profile show it where they stand, without leaving the scene.
TEST(Social, ANewPlayerReadsAPersianNameAndASavedNameShowsAtOnce) {
  const auto server_dir = e2e::makeTempDir("name-server");
  e2e::DevServerProcess server(server_dir, adminServerFlags(server_dir));
  ASSERT_TRUE(server.up());
  ASSERT_TRUE(admin(server.url(), "/admin/title-data", window("09:00:00", "12:00:00")));
  e2e::DriverSession game({"--server", server.url()});
  json s = enterGate(game);
  ASSERT_EQ(phaseOf(s), "ready") << s["mission"].dump();
  const std::string first = mission(s)["league"].value("name", "");
  EXPECT_TRUE(persianDefaultName(first)) << first;
  const std::string gate_name = "Canvas/Home/DailyMissionGate/League/Name";
  EXPECT_EQ(e2e::textAt(game, gate_name), first);

  json board = openBoard(game, "league", kLeague);
  const std::string id = board["own"].value("id", "");
  ASSERT_FALSE(id.empty()) << board.dump();
  EXPECT_EQ(board["own"]["name"], first);
  ASSERT_TRUE(press(game, "LeagueBoardDialog/Panel/EditProfile"));
  s = game.waitForState([](const json& st) { return st.contains("profile"); }, 10.0);
  EXPECT_EQ(s["profile"]["name"], first);
  EXPECT_TRUE(persianDefaultName(e2e::textAt(game, "PromoteDialog/Panel/Name")))
      << e2e::textAt(game, "PromoteDialog/Panel/Name");

  const std::string picked = "ماه نو";
  ASSERT_TRUE(press(game, "PromoteDialog/Panel/NameInput"));
  game.send({{"cmd", "type"}, {"text", picked}});
  ASSERT_TRUE(press(game, "PromoteDialog/Panel/3"));
  ASSERT_TRUE(press(game, "PromoteDialog/Panel/Save"));
  s = game.waitForState([](const json& st) { return count(dialogs(st), "dataSaved") == 1; });
  ASSERT_EQ(s["profile"]["name"], picked) << s["profile"].dump();
  press(game, "DataSavedDialog/Panel/Ok");
  press(game, "PromoteDialog/Panel/Back");

  s = game.send({{"cmd", "state"}});
  ASSERT_TRUE(s.contains("league")) << "the board is still open";
  EXPECT_EQ(s["league"]["own"]["name"], picked);
  EXPECT_EQ(s["league"]["own"]["avatar"], 3);
  EXPECT_EQ(rowOf(s["league"], id)["name"], picked) << s["league"].dump();
  EXPECT_EQ(rowOf(s["league"], id)["avatar"], 3);
  closeBoard(game, "LeagueBoardDialog");
  s = game.send({{"cmd", "state"}});
  EXPECT_EQ(mission(s)["league"]["name"], picked) << "the gate's line, without a new visit";
  EXPECT_EQ(mission(s)["league"]["avatar"], 3);
  EXPECT_EQ(e2e::textAt(game, gate_name), picked);
  EXPECT_EQ(game.quit(), 0);
  std::filesystem::remove_all(server_dir);
}

// Before the day's window the exam button takes no taps, and it looks so: a
// flat grey face in place of the green art; inside the window the art is back.
TEST(Social, TheExamButtonLooksOffWhileItIsOff) {
  const auto server_dir = e2e::makeTempDir("exam-button-server");
  e2e::DevServerProcess server(server_dir, adminServerFlags(server_dir));
  ASSERT_TRUE(server.up());
  ASSERT_TRUE(admin(server.url(), "/admin/title-data", window("11:00:00", "12:00:00")));
  e2e::DriverSession game({"--server", server.url()});
  enterGate(game);
  json s = game.waitForState([](const json& st) { return timerOf(st).starts_with("Starting"); });
  ASSERT_FALSE(examEnabled(s)) << s["mission"].dump();
  const std::string path = "Canvas/Home/DailyMissionGate/Exam";
  json face = e2e::treeNode(game.send({{"cmd", "tree"}}), path);
  ASSERT_TRUE(face.is_object());
  EXPECT_FALSE(face.contains("sprite")) << face.dump();
  EXPECT_EQ(face["image_color"], json({112, 104, 132, 255})) << "grey, solid";
  e2e::keepScreenshot(game, "exam_button_off");

  ASSERT_TRUE(admin(server.url(), "/admin/title-data", window("09:00:00", "12:00:00")));
  enterGate(game);
  s = game.waitForState([](const json& st) { return examEnabled(st); });
  ASSERT_TRUE(examEnabled(s)) << s["mission"].dump();
  game.send({{"cmd", "frames"}, {"n", 2}});
  face = e2e::treeNode(game.send({{"cmd", "tree"}}), path);
  EXPECT_NE(face.value("sprite", "").find("button_green"), std::string::npos) << face.dump();
  EXPECT_EQ(game.quit(), 0);
  std::filesystem::remove_all(server_dir);
}

}  // namespace
