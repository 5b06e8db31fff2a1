// The long run, outside CI (scripts/soak runs it): the bot plays all 420
// levels from a fresh profile. The first half is killed every few levels and
// started again; the second half runs in one process, so its memory and the
// data folder's size can be watched from start to end.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "autoplay.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"

namespace e2e {
namespace {

constexpr int kAllLevels = 420;
constexpr int kKilledHalf = 210;

long rssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

std::uintmax_t folderBytes(const std::filesystem::path& dir) {
  std::uintmax_t total = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.is_regular_file()) {
      total += e.file_size();
    }
  }
  return total;
}

TEST(Soak, DISABLED_AllLevelsWithKills) {
  const auto dir = makeTempDir("soak");
  std::mt19937 rng(20261224);
  std::uniform_int_distribution<int> gap(3, 60);
  auto session = std::make_unique<DriverSession>(std::vector<std::string>{"--no-render"}, dir);
  Autoplay bot(*session);
  int level = 1;
  int kills = 0;
  long rss_start = 0;
  std::uintmax_t folder_start = 0;
  while (level <= kAllLevels) {
    // A kill somewhere in every fifth level of the first half.
    if (level <= kKilledHalf && level % 5 == 0) {
      bot.killAt = bot.commandsSent() + gap(rng);
    } else {
      bot.killAt.reset();
    }
    const bool kill_planned = bot.killAt.has_value();
    auto err = bot.playLevel(level);
    // The planned kill may land in the level, between levels (the game then
    // reads as dying on the map) or in the state read after it.
    nlohmann::json s = err ? nlohmann::json() : bot.state();
    if (err || s.is_null()) {
      ASSERT_TRUE(kill_planned) << "level " << level << ": " << err.value_or("no state");
      ++kills;
      session = std::make_unique<DriverSession>(std::vector<std::string>{"--no-render"}, dir);
      bot.attach(*session);
      bot.killAt.reset();
      const nlohmann::json after = bot.state();
      ASSERT_FALSE(after.is_null()) << "no restart after kill " << kills;
      level = after["level"]["unlocked"].get<int>();
      continue;
    }
    ASSERT_EQ(s["level"]["unlocked"].get<int>(), std::min(level + 1, kAllLevels))
        << "after level " << level;
    if (level == kKilledHalf + 1) {
      rss_start = rssKb(session->pid());
      folder_start = folderBytes(dir);
    }
    ++level;
  }
  const long rss_end = rssKb(session->pid());
  const std::uintmax_t folder_end = folderBytes(dir);
  std::printf(
      "soak: %d levels, %d kills survived, RSS %ld kB at level %d and %ld kB at level %d, "
      "data folder %ju then %ju bytes\n",
      kAllLevels, kills, rss_start, kKilledHalf + 1, rss_end, kAllLevels, folder_start, folder_end);
  EXPECT_EQ(session->quit(), 0);
  session.reset();
  EXPECT_GE(kills, kKilledHalf / 5 - 2);
  EXPECT_LT(rss_end, rss_start + rss_start / 4 + 20 * 1024) << "memory grows level by level";
  EXPECT_LT(folder_end, folder_start + 8u * 1024 * 1024) << "the data folder grows level by level";

  const nlohmann::json shown = dataShow(dir);
  ASSERT_TRUE(shown.is_object());
  const auto& record = shown["record"];
  EXPECT_EQ(record["lastLevelCompletedNumber"].get<int>(), kAllLevels);
  for (int i = 0; i < kAllLevels; ++i) {
    EXPECT_FALSE(record["levelLock"][i].get<bool>()) << "level " << i + 1 << " is open";
  }
  const int player_level = record["currentLevel"].get<int>();
  const auto& prize = shown["settings"]["obscured"]["FirstLevelStepPrize"];
  const int step_prize = prize.is_object() ? prize["value"].get<int>() : 0;
  int predicted = 300;
  for (int n = 1; n <= kAllLevels; ++n) {
    predicted += e2e::letterCount(loadLevelWords(n).letters);
  }
  for (int l = 2; l <= player_level; ++l) {
    predicted += static_cast<int>(std::ceil(step_prize + step_prize * (l - 2) * 0.5));
  }
  EXPECT_EQ(record["coins"].get<int>(), predicted) << "player level " << player_level;
  std::printf("soak: coins %d, predicted %d, player level %d\n", record["coins"].get<int>(),
              predicted, player_level);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace e2e
