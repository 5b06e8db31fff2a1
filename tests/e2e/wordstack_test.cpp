#include <filesystem>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "autoplay.hpp"
#include "driver_session.hpp"
#include "wordstack_bot.hpp"

namespace e2e {
namespace {

using nlohmann::json;

constexpr int kFirstRunCoins = 300;
constexpr int kPackPrize = 150;  // three hint prices, for the last level of pack 1
constexpr int kPackLevels = 21;  // all of pack 1 and the first of pack 2

// The object is const, where operator[] on a missing key is undefined behaviour, so contains has
// to come first. The -1 for a missing key fails both checks made below, == 21 and > 0.
int storedObscuredInt(const json& shown, const char* key) {
  const auto& s = shown["settings"]["obscured"];
  return s.contains(key) ? s[key]["value"].get<int>() : -1;
}

// Call it after the game has quit, since it reads what was saved. With 50, 75 and 90 spent on
// hints, for example, the balance must be 300 + 150 - 215 = 235. A failed ASSERT here leaves this
// helper, not the calling test.
void expectPackOneCleared(const std::filesystem::path& dir, int spent) {
  json shown = dataShow(dir);
  ASSERT_TRUE(shown.is_object()) << "quillo data show gave no JSON";
  EXPECT_EQ(storedObscuredInt(shown, "LastLevelCompletedWordStack"), kPackLevels);
  EXPECT_EQ(shown["record"]["coins"].get<int>(), kFirstRunCoins + kPackPrize - spent)
      << "the hints' prices and one pack prize, paid once";
  EXPECT_GT(storedObscuredInt(shown, "UserWordStackScore"), 0);
}

TEST(WordStack, ClearsPackOneAndTheFirstLevelOfPackTwo) {
  const auto dir = makeTempDir("wordstack");
  // Lives outside the block because the bot and its session end there, before the saved data is
  // checked.
  int spent = 0;
  {
    DriverSession session({"--no-render"}, dir);
    WordStackBot bot(session);
    ASSERT_FALSE(bot.enter());
    for (int n = 1; n <= kPackLevels; ++n) {
      const json before = bot.ws();
      ASSERT_EQ(before["level"].get<int>(), n);
      // Passing false stops the bot on the panel, so its prize and first flag can be read before
      // next() leaves it.
      auto err = bot.playLevel(false);
      ASSERT_FALSE(err) << "level " << n << ": " << *err;
      const json done = bot.ws();
      EXPECT_EQ(done["panel"]["prize"].get<int>(), n == 20 ? kPackPrize : 0)
          << "level " << n << ": only the pack's last level pays";
      EXPECT_TRUE(done["panel"]["first"].get<bool>());
      // No next() after level 21: the checks below the loop still need its panel on screen.
      if (n < kPackLevels) {
        ASSERT_FALSE(bot.next()) << "after level " << n;
      }
    }
    const json w = bot.ws();
    EXPECT_TRUE(w["panel"]["shown"].get<bool>());
    EXPECT_EQ(w["panel"]["prize"].get<int>(), 0) << "the first level of a pack pays no prize";
    EXPECT_EQ(w["last_completed"].get<int>(), kPackLevels);
    EXPECT_TRUE(bot.usedInvalid);
    EXPECT_TRUE(bot.usedExtra) << "no extra word could be read on any board";
    EXPECT_EQ(bot.hintsUsed, (std::set<std::string>{"letter", "tile", "shuffle"}));
    spent = bot.spent;
    EXPECT_EQ(bot.earned, kPackPrize);
    EXPECT_EQ(w["coins"].get<int>(), kFirstRunCoins + kPackPrize - spent);
    EXPECT_EQ(session.quit(), 0);
  }
  expectPackOneCleared(dir, spent);
  std::filesystem::remove_all(dir);
}

TEST(WordStack, TheHomeListsPacksAndLevelsWithTheirLocks) {
  DriverSession session({"--no-render"});
  // Returns a value, so it has to use EXPECT: gtest's ASSERT macros need a void function. Commands
  // meant to be refused must go to session.send directly, as this helper counts a false "ok" as a
  // failure.
  auto send = [&](const json& c) {
    json a = session.send(c);
    EXPECT_TRUE(a.value("ok", false)) << c.dump() << " -> " << a.dump();
    return a;
  };
  send({{"cmd", "wait"}, {"seconds", 0.3}});
  send({{"cmd", "press"}, {"node", "Canvas/WordStack"}});
  send({{"cmd", "wait"}, {"seconds", 1.0}});
  json w = send({{"cmd", "state"}})["wordstack"];
  ASSERT_EQ(w["screen"], "home");
  EXPECT_EQ(w["packs"].size(), 10u);
  EXPECT_FALSE(w["packs"][0]["locked"].get<bool>());
  EXPECT_TRUE(w["packs"][1]["locked"].get<bool>());
  // The press itself must still answer ok; the refusal shows in the unchanged screen and the
  // toast.
  send({{"cmd", "press"}, {"node", "Canvas/Home/Packs/Pack2"}});
  w = send({{"cmd", "state"}})["wordstack"];
  EXPECT_EQ(w["screen"], "home") << "a locked pack does not open";
  EXPECT_FALSE(w["toast"].get<std::string>().empty()) << "and says why";
  send({{"cmd", "press"}, {"node", "Canvas/Home/Packs/Pack1"}});
  w = send({{"cmd", "state"}})["wordstack"];
  ASSERT_EQ(w["screen"], "levels");
  send({{"cmd", "press"}, {"node", "Canvas/Home/Levels/Level2"}});
  w = send({{"cmd", "state"}})["wordstack"];
  EXPECT_EQ(w["screen"], "levels") << "level 2 is locked";
  // The toast is Persian; this is its word for "lock".
  EXPECT_NE(w["toast"].get<std::string>().find("قفل"), std::string::npos);
  // Asks for the level by command instead of by button, so the lock is checked apart from the
  // menu.
  json refused = session.send({{"cmd", "ws_level"}, {"level", 2}});
  EXPECT_FALSE(refused["ok"].get<bool>());
  send({{"cmd", "press"}, {"node", "Canvas/Home/Levels/Level1"}});
  w = send({{"cmd", "state"}})["wordstack"];
  EXPECT_EQ(w["screen"], "game");
  EXPECT_EQ(w["level"], 1);
  // Back: to the pack's levels, to the packs, then to the intro.
  send({{"cmd", "back"}});
  EXPECT_EQ(send({{"cmd", "state"}})["wordstack"]["screen"], "levels");
  send({{"cmd", "back"}});
  EXPECT_EQ(send({{"cmd", "state"}})["wordstack"]["screen"], "home");
  send({{"cmd", "back"}});
  send({{"cmd", "wait"}, {"seconds", 1.0}});
  EXPECT_EQ(send({{"cmd", "state"}})["scene"]["index"], 0);
  EXPECT_EQ(session.quit(), 0);
}

// Kills the game twenty times at random moments of the same run and starts it
// again: nothing the last answered frame showed may be missing afterwards, a
// killed move may have happened or not, and no prize is paid twice.
TEST(WordStack, KilledTwentyTimesLosesNothing) {
  const auto dir = makeTempDir("wordstack-kill");
  // The fixed seed gives the same sequence of gaps on each run.
  std::mt19937 rng(20261224);
  std::uniform_int_distribution<int> gap(3, 18);
  auto session = std::make_unique<DriverSession>(std::vector<std::string>{"--no-render"}, dir);
  WordStackBot bot(*session);
  int kills = 0;
  bool entered = false;
  while (true) {
    // killAt is a running command number, and attach() does not reset the count: after 40 commands
    // a gap of 7 means number 47. Each pass draws a new gap until twenty kills are done, then the
    // run plays on undisturbed.
    bot.killAt = kills < 20 ? std::optional<int>(bot.commandsSent() + gap(rng)) : std::nullopt;
    std::optional<std::string> err;
    if (!entered) {
      err = bot.enter();
      entered = !err;
    }
    int level = 0;
    if (!err) {
      // A kill can hit this query too, leaving no object. Level then stays 0 and playLevel's error
      // leads to the kill handling below.
      const json now = bot.ws();
      if (now.is_object() && now["last_completed"].get<int>() >= kPackLevels) {
        break;
      }
      level = now.is_object() ? now["level"].get<int>() : 0;
      err = bot.playLevel(level < kPackLevels);
    }
    if (!err) {
      if (bot.ws()["last_completed"].get<int>() >= kPackLevels) {
        break;
      }
      continue;
    }
    // An error is accepted only as the result of a kill; otherwise the test stops here.
    ASSERT_TRUE(bot.killed()) << "level " << level << ": " << *err;
    ++kills;
    // Copied before the restart, so later queries cannot change what the new state is compared
    // with.
    const json seen =
        bot.lastState().is_object() ? bot.lastState().value("wordstack", json()) : json();
    // The assignment destroys the old session, which the bot still points to, so attach() must
    // follow before the bot is used again.
    session = std::make_unique<DriverSession>(std::vector<std::string>{"--no-render"}, dir);
    bot.attach(*session);
    // Re-entry must not be killed; the next pass of the loop sets a new number.
    bot.killAt.reset();
    ASSERT_FALSE(bot.enter()) << "after kill " << kills;
    entered = true;
    const json after = bot.ws();
    ASSERT_TRUE(after.is_object()) << "after kill " << kills;
    if (!seen.is_object()) {
      continue;  // killed before the mode was first on screen
    }
    const int completed_before = seen["last_completed"].get<int>();
    const int completed_after = after["last_completed"].get<int>();
    EXPECT_GE(completed_after, completed_before) << "kill " << kills;
    // One command was in flight, so at most one more level can have been completed.
    EXPECT_LE(completed_after, completed_before + 1) << "kill " << kills;
    // A killed move may have happened: one hint's price, or the pack prize
    // with the completion that pays it. Anything else is lost or paid twice.
    const int delta = after["coins"].get<int>() - seen["coins"].get<int>();
    // Only the step from 19 to 20 may add coins, so a balance of 210 may become 360 there and
    // nowhere else.
    const bool prize = completed_before == 19 && completed_after == 20;
    EXPECT_TRUE(delta == 0 || delta == -50 || delta == -75 || delta == -90 ||
                (prize && delta == kPackPrize))
        << "kill " << kills << ": coins moved by " << delta;
    if (delta < 0) {
      // The killed press took effect: that hint has been used.
      bot.hintsUsed.insert(delta == -90 ? "letter" : delta == -75 ? "tile" : "shuffle");
    }
    // The level being played keeps every word found before the kill.
    if (seen["screen"] == "game" && completed_after == completed_before &&
        seen["level"] == after["level"]) {
      for (const auto& w : seen["found"]) {
        bool kept = false;
        for (const auto& a : after["found"]) {
          kept = kept || a == w;
        }
        EXPECT_TRUE(kept) << "kill " << kills << ": " << w << " was lost";
      }
    }
  }
  // Finishing all levels with fewer kills would leave part of the test undone.
  EXPECT_EQ(kills, 20);
  EXPECT_EQ(bot.earned, kPackPrize) << "the pack prize, paid exactly once";
  for (int c : bot.charges) {
    EXPECT_TRUE(c == 50 || c == 75 || c == 90) << "a charge of " << c << " is no hint's price";
  }
  const int spent = bot.spent;
  EXPECT_EQ(session->quit(), 0);
  // Ends the session before the directory is read and removed.
  session.reset();
  expectPackOneCleared(dir, spent);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The boards a run makes: level 1's and the one its shuffle makes.
std::vector<json> boardsOfARun(const std::string& seed) {
  DriverSession session({"--no-render", "--seed", seed});
  WordStackBot bot(session);
  std::vector<json> boards;
  if (auto err = bot.enter()) {
    ADD_FAILURE() << *err;
    return boards;
  }
  auto settled = [](const json& s) {
    return s["wordstack"]["board"].is_object() && !s["wordstack"]["shuffling"].get<bool>() &&
           !s["wordstack"]["making_board"].get<bool>();
  };
  boards.push_back(session.waitForState(settled)["wordstack"]["board"]);
  session.send({{"cmd", "press"}, {"node", "Canvas/Game/Hints/Shuffle"}});
  session.send({{"cmd", "wait"}, {"seconds", 2.0}});
  boards.push_back(session.waitForState(settled)["wordstack"]["board"]);
  EXPECT_EQ(session.quit(), 0);
  return boards;
}

TEST(WordStack, TheSameSeedAndScriptMakeTheSameBoards) {
  const std::vector<json> first = boardsOfARun("7");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[0], first[1]) << "the shuffle made a new board";
  EXPECT_EQ(boardsOfARun("7"), first);
  EXPECT_NE(boardsOfARun("8"), first) << "the seed is what chose them";
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A straight run of tiles spells its word whichever end the finger starts
// from: a Persian reader starts a word laid left to right at its right end.
TEST(WordStack, AWordIsFoundDraggedFromEitherEnd) {
  DriverSession session({"--no-render"});
  WordStackBot bot(session);
  ASSERT_FALSE(bot.enter());
  auto settled = [](const json& s) {
    return s["wordstack"]["board"].is_object() && !s["wordstack"]["moving"].get<bool>();
  };
  int found_backwards = 0;
  for (int round = 0; round < 2; ++round) {
    const json w = session.waitForState(settled)["wordstack"];
    ASSERT_FALSE(w["selectable"].empty());
    // The word's cells in its own reading order; the drag goes the other way.
    const json& pick = w["selectable"][0];
    const json& cells = pick["cells"];
    ASSERT_GE(cells.size(), 2u);
    const json answer =
        session.send({{"cmd", "select"}, {"from", cells[cells.size() - 1]}, {"to", cells[0]}});
    EXPECT_EQ(answer["judgement"], "found") << pick.dump() << " -> " << answer.dump();
    EXPECT_EQ(answer["word"], pick["word"]);
    found_backwards += answer["judgement"] == "found" ? 1 : 0;
  }
  EXPECT_EQ(found_backwards, 2);
  EXPECT_EQ(session.quit(), 0);
}

}  // namespace
}  // namespace e2e
