#include "autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>

#include <gtest/gtest.h>

#include "driver_session.hpp"
#include "game_state.hpp"

namespace e2e {
namespace {

using e2e::letterCount;
constexpr int kPlayedLevels = 30;

// Coins a fresh player has after playing levels 1..n once each without hints:
// the first-run 300, one coin per wheel letter of each level, and every
// level-up prize up to the player level reached (all claimed).
int predictedCoins(int levels, int playerLevel, int stepPrize) {
  int coins = 300;
  for (int n = 1; n <= levels; ++n) {
    coins += letterCount(loadLevelWords(n).letters);
  }
  for (int l = 2; l <= playerLevel; ++l) {
    coins += static_cast<int>(std::ceil(stepPrize + stepPrize * (l - 2) * 0.5));
  }
  return coins;
}

std::string starsKey(int level) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Level.%03d.StarsCount", level);
  return buf;
}

int intSetting(const nlohmann::json& shown, const char* store, const std::string& key) {
  const auto& s = shown["settings"][store];
  return s.contains(key) ? s[key]["value"].get<int>() : -1;
}

int foundRows(const nlohmann::json& state) {
  int n = 0;
  for (const auto& row : state["board"]) {
    n += row.value("found", false) ? 1 : 0;
  }
  return n;
}

// What the stored profile must say after levels 1..30 were played through.
void expectThirtyLevelsPlayed(const std::filesystem::path& dir) {
  nlohmann::json shown = dataShow(dir);
  ASSERT_TRUE(shown.is_object()) << "quillo data show gave no JSON";
  const auto& record = shown["record"];
  EXPECT_EQ(intSetting(shown, "wrapper", "unlocked_level") + 1, kPlayedLevels + 1)
      << "level 31 (as players count) is unlocked";
  EXPECT_EQ(record["lastLevelCompletedNumber"].get<int>(), kPlayedLevels);
  EXPECT_FALSE(record["hasLevelUpReward"].get<bool>()) << "every level-up prize was claimed";
  const int playerLevel = record["currentLevel"].get<int>();
  EXPECT_GE(playerLevel, 2) << "thirty levels of score raise the player level";
  const int stepPrize = intSetting(shown, "obscured", "FirstLevelStepPrize");
  EXPECT_EQ(record["coins"].get<int>(), predictedCoins(kPlayedLevels, playerLevel, stepPrize))
      << "player level " << playerLevel;
  EXPECT_EQ(intSetting(shown, "obscured", "LevelPrizePending"), -1) << "no prize left owed";
  int total_stars = 0;
  for (int n = 1; n <= kPlayedLevels; ++n) {
    // The full score counts the level's own extra words, which the bot mostly
    // leaves: the stars follow the share of the score it reached.
    const LevelWords words = loadLevelWords(n);
    float most = 0.f;
    for (const auto& w : words.answers) {
      most += static_cast<float>(letterCount(w));
    }
    for (const auto& w : words.valid) {
      most += std::find(words.answers.begin(), words.answers.end(), w) == words.answers.end()
                  ? static_cast<float>(letterCount(w))
                  : 0.f;
    }
    const float score = record["levelScore"][n - 1].get<float>();
    const int stars = intSetting(shown, "plain", starsKey(n));
    EXPECT_GE(stars, 0) << "level " << n << " has its stars stored";
    EXPECT_LE(stars, 3) << "level " << n;
    EXPECT_GT(score, 0.f) << "level " << n;
    if (score >= 0.33f * most) {
      EXPECT_GE(stars, 1) << "level " << n << ": score " << score << " of at most " << most;
    }
    total_stars += stars;
  }
  EXPECT_GT(total_stars, kPlayedLevels) << "most levels earn more than one star";
  EXPECT_FALSE(record["levelLock"][kPlayedLevels].get<bool>()) << "level 31 is open";
  EXPECT_TRUE(record["levelLock"][kPlayedLevels + 1].get<bool>()) << "level 32 is still locked";
}

TEST(Autoplay, PlaysTheFirstThirtyLevelsFromAFreshProfile) {
  const auto dir = makeTempDir("autoplay");
  {
    DriverSession session({"--no-render"}, dir);
    Autoplay bot(session);
    for (int n = 1; n <= kPlayedLevels; ++n) {
      auto err = bot.playLevel(n);
      ASSERT_FALSE(err) << "level " << n << ": " << *err;
      const nlohmann::json s = bot.state();
      ASSERT_EQ(s["level"]["unlocked"].get<int>(), n + 1) << "after level " << n;
    }
    EXPECT_EQ(session.quit(), 0);
  }
  expectThirtyLevelsPlayed(dir);
  std::filesystem::remove_all(dir);
}

// Kills the game twenty times at random moments of the same run and starts it
// again: nothing the last answered frame showed may be missing afterwards, and
// the run ends with exactly the coins of an unbroken one.
TEST(Autoplay, KilledTwentyTimesLosesNothing) {
  const auto dir = makeTempDir("autoplay-kill");
  std::mt19937 rng(20261223);
  std::uniform_int_distribution<int> gap(3, 70);
  int kills = 0;
  int checked_boards = 0;
  int level = 1;
  auto session = std::make_unique<DriverSession>(std::vector<std::string>{"--no-render"}, dir);
  Autoplay bot(*session);
  while (level <= kPlayedLevels) {
    if (kills < 20) {
      bot.killAt = bot.commandsSent() + gap(rng);
    } else {
      bot.killAt.reset();
    }
    const nlohmann::json before = bot.state();
    ASSERT_FALSE(before.is_null());
    auto err = bot.playLevel(level);
    if (!err) {
      ++level;
      continue;
    }
    ASSERT_EQ(*err, "killed") << "level " << level;
    ++kills;
    const nlohmann::json seen = bot.lastState();
    session = std::make_unique<DriverSession>(std::vector<std::string>{"--no-render"}, dir);
    bot.attach(*session);
    bot.killAt.reset();
    const nlohmann::json after = bot.state();
    ASSERT_FALSE(after.is_null()) << "the game does not start again after kill " << kills;
    EXPECT_GE(after["coins"].get<int>(), seen["coins"].get<int>()) << "kill " << kills;
    EXPECT_GE(after["level"]["unlocked"].get<int>(), seen["level"]["unlocked"].get<int>())
        << "kill " << kills;
    // A frontier level that was not finished shows its found words again.
    const int frontier = after["level"]["unlocked"].get<int>();
    if (seen["scene"]["index"] == 2 && seen.value("board_level", 0) == frontier) {
      ++checked_boards;
      ASSERT_FALSE(bot.send({{"cmd", "open_level"}, {"level", frontier}}));
      const nlohmann::json reopened = bot.state();
      EXPECT_GE(foundRows(reopened), foundRows(seen))
          << "kill " << kills << " on level " << frontier;
    }
    level = frontier;
  }
  EXPECT_EQ(kills, 20);
  EXPECT_GT(checked_boards, 5) << "most kills land in a level being played";
  EXPECT_EQ(session->quit(), 0);
  session.reset();
  expectThirtyLevelsPlayed(dir);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace e2e
