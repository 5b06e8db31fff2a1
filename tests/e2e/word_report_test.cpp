/*
 * Follows refused words from the game to the server's database, through server outages and a kill
 * of the game. A shipped level that refuses three words is found first; one word is then reported
 * online, one during an outage that ends while the game runs, and one during an outage in which
 * the game dies too. Player data, database and port stay the same throughout, so a restarted
 * server is found at the old url and a restarted game finds its kept report. At the end the
 * database is listed and compared with the three words.
 */
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "dev_server_process.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"

namespace {

using e2e::characters;
using e2e::split;
using nlohmann::json;

// A shipped level and three words of three wheel letters it refuses (neither an
// answer nor one of its extra words), read from the level's asset.
struct RefusingLevel {
  // Counted from 1, one more than the number in the asset's file name; 0 when no level was found.
  int number = 0;
  std::vector<std::string> refused;
};

// Tries the levels in order and returns the first that yields three words. If none does, the
// result has an empty list, which the test's size check turns into a failure.
RefusingLevel findRefusingLevel() {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  for (int n = 1; n <= 420; ++n) {
    std::ifstream in(std::string(dir ? dir : "assets") + "/levels/World_0/SubWorld_0/Level_" +
                     std::to_string(n - 1) + ".json");
    // With exceptions off, a missing or broken file gives a discarded value instead of throwing;
    // that is not an object, so the level is skipped.
    json doc = json::parse(in, nullptr, false);
    if (!doc.is_object()) {
      continue;
    }
    std::set<std::string> known;
    for (const char* key : {"answers", "validWords"}) {
      for (const std::string& w : split(doc.value(key, ""), '|')) {
        known.insert(w);
      }
    }
    const std::vector<std::string> wheel = characters(doc.value("word", ""));
    RefusingLevel level{n, {}};
    for (std::size_t a = 0; a < wheel.size(); ++a) {
      for (std::size_t b = 0; b < wheel.size(); ++b) {
        for (std::size_t c = 0; c < wheel.size(); ++c) {
          // Each wheel position may be used once per word, so a wheel of four gives 4 * 3 * 2 = 24
          // triples.
          if (a == b || b == c || a == c) {
            continue;
          }
          const std::string w = wheel[a] + wheel[b] + wheel[c];
          // Two positions can hold the same letter and so spell the same word twice, hence the
          // search for duplicates. The loops run on after the third word, but the size test stops
          // further additions.
          if (!known.contains(w) && level.refused.size() < 3 &&
              std::find(level.refused.begin(), level.refused.end(), w) == level.refused.end()) {
            level.refused.push_back(w);
          }
        }
      }
    }
    if (level.refused.size() == 3) {
      return level;
    }
  }
  return {};
}

// An absent section becomes an empty object, so the wait predicates can call value() with defaults
// on it.
json report(const json& s) {
  return s.contains("word_report") ? s["word_report"] : json::object();
}

// `quillo-devserver --report-words` on the server's database: one line per
// reported word, "players<TAB>level<TAB>word".
std::vector<std::string> listing(const std::filesystem::path& server_dir) {
  // The quotes keep a path with spaces in one piece for the shell, and dropping stderr leaves just
  // the listing in the pipe.
  const std::string cmd = std::string(QUILLO_DEVSERVER) + " --report-words --db '" +
                          (server_dir / "dev.db").string() + "' 2>/dev/null";
  std::vector<std::string> lines;
  // If the command cannot be started, the list stays empty and the final comparison fails.
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), p) != nullptr) {
      std::string line(buf.data());
      while (!line.empty() && line.back() == '\n') {
        line.pop_back();
      }
      lines.push_back(line);
    }
    pclose(p);
  }
  return lines;
}

TEST(WordReport, ARefusedWordReachesTheServerOnceAndWaitsWhileItIsDown) {
  const RefusingLevel level = findRefusingLevel();
  ASSERT_EQ(level.refused.size(), 3u) << "no level refuses three words of its letters";
  auto server_dir = e2e::makeTempDir("word-report-server");
  auto data_dir = e2e::makeTempDir("word-report-player");
  // Held by pointer so that the server can be replaced in the middle of the test.
  auto server = std::make_unique<e2e::DevServerProcess>(server_dir);
  ASSERT_TRUE(server->up());
  const int port = server->port();
  const std::string first = level.refused[0];
  const std::string second = level.refused[1];
  const std::string third = level.refused[2];
  const std::string lv = std::to_string(level.number);
  {
    e2e::DriverSession game({"--server", server->url(), "--no-render"}, data_dir);
    json s = game.waitForState([](const json& x) { return x["online"]["logged_in"].get<bool>(); });
    ASSERT_TRUE(s["online"]["logged_in"].get<bool>()) << s["online"].dump();
    ASSERT_TRUE(game.send({{"cmd", "open_level"}, {"level", level.number}})["ok"].get<bool>());
    game.send({{"cmd", "wait"}, {"seconds", 0.5}});
    EXPECT_FALSE(report(game.send({{"cmd", "state"}}))["button"].get<bool>())
        << "no offer before a refusal";

    // Refused, offered, reported with the button, sent.
    ASSERT_TRUE(game.send({{"cmd", "spell"}, {"word", first}})["ok"].get<bool>());
    s = game.send({{"cmd", "state"}});
    json r = report(s);
    EXPECT_EQ(r["last_refused"], first) << r.dump();
    EXPECT_EQ(r["level"], level.number);
    EXPECT_TRUE(r["reportable"].get<bool>());
    EXPECT_TRUE(r["button"].get<bool>());
    ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", "Canvas/ReportWord"}})["ok"].get<bool>());
    s = game.send({{"cmd", "state"}});
    r = report(s);
    EXPECT_FALSE(r["button"].get<bool>()) << "one report per refusal";
    EXPECT_FALSE(r["note"].get<std::string>().empty()) << "the player is thanked";
    // The defaults make a state without a report section fail both halves: sent reads as 0 and
    // pending as 1.
    s = game.waitForState([](const json& x) {
      return report(x).value("sent", 0) == 1 && report(x).value("pending", 1) == 0;
    });
    EXPECT_EQ(report(s)["sent"], 1) << report(s).dump();

    // The same word refused again in the same level: no second report.
    game.send({{"cmd", "wait"}, {"seconds", 3.0}});
    ASSERT_TRUE(game.send({{"cmd", "spell"}, {"word", first}})["ok"].get<bool>());
    r = report(game.send({{"cmd", "state"}}));
    EXPECT_EQ(r["last_refused"], first);
    EXPECT_FALSE(r["reportable"].get<bool>()) << "already reported";
    EXPECT_FALSE(r["button"].get<bool>());
    EXPECT_NE(game.send({{"cmd", "press"}, {"node", "Canvas/ReportWord"}})["ok"], true);

    // With the server down, a long press on the preview reports; the report waits.
    server->kill();
    game.send({{"cmd", "wait"}, {"seconds", 3.0}});
    ASSERT_TRUE(game.send({{"cmd", "spell"}, {"word", second}})["ok"].get<bool>());
    ASSERT_TRUE(game.send({{"cmd", "hold"}, {"node", "Canvas/Preview"}, {"seconds", 1.0}})["ok"]
                    .get<bool>());
    // Waiting for a failure proves that a send was tried during the outage; a pending count of 1
    // alone could mean that it had not been tried yet.
    s = game.waitForState([](const json& x) { return report(x).value("failures", 0) >= 1; });
    r = report(s);
    EXPECT_GE(r["failures"].get<int>(), 1) << r.dump();
    EXPECT_EQ(r["pending"], 1);
    EXPECT_EQ(r["sent"], 1);
    // Play goes on meanwhile.
    EXPECT_EQ(s["scene"]["name"], "Main");

    // The new process is started before the assignment destroys the old object, so the old server
    // must already have been killed for its port to be free. The running game keeps using the url
    // it was given.
    server = std::make_unique<e2e::DevServerProcess>(server_dir, std::vector<std::string>{}, port);
    ASSERT_TRUE(server->up());
    s = game.waitForState([](const json& x) {
      return report(x).value("sent", 0) == 2 && report(x).value("pending", 1) == 0;
    });
    EXPECT_EQ(report(s)["sent"], 2) << "sent once the server is back: " << report(s).dump();

    // Reported while the server is down, then the game is killed.
    server->kill();
    game.send({{"cmd", "wait"}, {"seconds", 3.0}});
    ASSERT_TRUE(game.send({{"cmd", "spell"}, {"word", third}})["ok"].get<bool>());
    ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", "Canvas/ReportWord"}})["ok"].get<bool>());
    EXPECT_EQ(report(game.send({{"cmd", "state"}}))["pending"], 1);
    // The game gets no chance to quit in order, so the third report can reach the next start only
    // if it was stored before the kill.
    game.sendAndKill({{"cmd", "wait"}, {"seconds", 1.0}}, 20000);
  }
  server = std::make_unique<e2e::DevServerProcess>(server_dir, std::vector<std::string>{}, port);
  ASSERT_TRUE(server->up());
  {
    e2e::DriverSession game({"--server", server->url(), "--no-render"}, data_dir);
    // This is a new session, yet it waits for 3: the count of sent reports carries over from the
    // first session's 2.
    json s = game.waitForState([](const json& x) {
      return report(x).value("sent", 0) == 3 && report(x).value("pending", 1) == 0;
    });
    EXPECT_EQ(report(s)["sent"], 3)
        << "the kept report went out on the next start: " << report(s).dump();
    EXPECT_EQ(game.quit(), 0);
  }
  // Stop the server before its database is listed by a separate process.
  server.reset();
  const std::vector<std::string> lines = listing(server_dir);
  // With level 12 a line reads 1, tab, 12, tab, word; the leading 1 is the number of players who
  // reported it.
  const std::vector<std::string> expected = {"1\t" + lv + "\t" + first, "1\t" + lv + "\t" + second,
                                             "1\t" + lv + "\t" + third};
  // Both lists are sorted because the order of the listing is not part of what is checked.
  std::vector<std::string> sorted = lines;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> want = expected;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(sorted, want) << "each word once, for this one player and level";
}

}  // namespace
