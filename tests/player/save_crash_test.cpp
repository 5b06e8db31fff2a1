// A child process saves in a loop and is killed with SIGKILL at random moments;
// every restart must find the last or the one-before-last saved record, whole,
// with the coin check's record agreeing with the balance.
#include <cstdio>
#include <random>

#include <gtest/gtest.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/settings.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "support/temp_data_dir.hpp"

namespace {

using quillo::GameDataController;

GameDataController::Options optionsFor(const std::filesystem::path& dir) {
  GameDataController::Options o;
  o.data_dir = dir;
  return o;
}

// The child: start the game, then grant one coin per frame for ever, telling
// the parent the balance after each frame's commit has returned.
[[noreturn]] void saveForever(const std::filesystem::path& dir, int report_fd) {
  spdlog::set_level(spdlog::level::off);
  auto settings = platform::Settings::openFolder(dir);
  if (!settings) {
    ::_exit(3);
  }
  platform::Settings::install(std::move(settings));
  quillo::GameState::Reset();
  GameDataController game(optionsFor(dir));
  for (;;) {
    if (!quillo::CurrencyController::GrantCoins(1)) {
      ::_exit(4);
    }
    // Other parts of the record move with the coins, so a mixed record shows.
    const float coins = static_cast<float>(game.coins.get());
    game.levelScore[static_cast<std::size_t>(game.coins.get()) % game.levelScore.size()] = coins;
    game.playerIncurrentLevelScore = coins;
    game.findedNormalWordsNum = game.coins.get();
    game.Save();
    platform::Settings::current().commitPending();
    const std::int32_t committed = game.coins.get();
    if (::write(report_fd, &committed, sizeof committed) != sizeof committed) {
      ::_exit(5);
    }
  }
}

struct Figures {
  int trials = 0;
  int last = 0;
  int one_before_last = 0;
  int from_file = 0;
  int from_backup = 0;
};

TEST(SaveCrash, EveryRestartFindsTheLastOrOneBeforeLastRecord) {
  testsupport::TempDataDir dir;
  platform::Settings::uninstall();
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> frames_before_kill(0, 2);
  std::uniform_int_distribution<int> extra_delay_us(0, 3000);
  Figures figures;
  std::int32_t last_reported = 300;
  constexpr int kTrials = 200;

  for (int trial = 0; trial < kTrials; ++trial) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      saveForever(dir.path(), fds[1]);
    }
    ::close(fds[1]);
    const int wanted = frames_before_kill(random);
    bool child_ended = false;
    for (int seen = 0; seen < wanted; ++seen) {
      std::int32_t value = 0;
      if (::read(fds[0], &value, sizeof value) != sizeof value) {
        child_ended = true;
        break;
      }
      last_reported = value;
    }
    ASSERT_FALSE(child_ended) << "the saving child stopped by itself in trial " << trial;
    // Land the kill anywhere in the next frame: in the settings commit, between
    // it and the file's rename, or in the file write.
    ::usleep(static_cast<useconds_t>(extra_delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Reports written before the kill still count.
    std::int32_t value = 0;
    while (::read(fds[0], &value, sizeof value) == sizeof value) {
      last_reported = value;
    }
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "trial " << trial << " ended with status " << status;

    // Restart, as the player would.
    platform::Settings::install(platform::Settings::openFolder(dir.path()));
    quillo::GameState::Reset();
    {
      GameDataController game(optionsFor(dir.path()));
      const std::int32_t coins = game.coins.get();
      ASSERT_TRUE(coins == last_reported || coins == last_reported + 1)
          << "trial " << trial << ": loaded " << coins << ", last committed " << last_reported;
      ASSERT_EQ(quillo::CurrencyHandler::GetCurrencyHandler(), coins)
          << "trial " << trial << ": the coin record disagrees with the balance";
      // Until the first grant the record is the first-run one.
      const bool first_run_record = coins == 300 && game.findedNormalWordsNum == 0;
      ASSERT_TRUE(first_run_record || game.findedNormalWordsNum == coins)
          << "trial " << trial << ": a mixed record, " << game.findedNormalWordsNum.get()
          << " words for " << coins << " coins";
      ASSERT_TRUE(first_run_record || game.playerIncurrentLevelScore == static_cast<float>(coins))
          << "trial " << trial;
      ASSERT_EQ(game.levelScore.size(), 420u) << "trial " << trial;
      ASSERT_EQ(game.data.coins, coins) << "trial " << trial;
      ++figures.trials;
      // "last" is the save that was in flight when the kill came, if it landed.
      if (coins == last_reported + 1) {
        ++figures.last;
      } else {
        ++figures.one_before_last;
      }
      (game.loadedFrom() == GameDataController::Source::SaveFile ? figures.from_file
                                                                 : figures.from_backup)++;
      last_reported = coins;
    }
    platform::Settings::uninstall();
  }
  EXPECT_EQ(figures.trials, kTrials);
  std::printf(
      "save crash: %d kills; restarts found the in-flight save %d times and the one "
      "before it %d times; %d from the save file, %d from the backup\n",
      figures.trials, figures.last, figures.one_before_last, figures.from_file,
      figures.from_backup);
  // Put back the stores the fixture expects to close.
  platform::Settings::install(platform::Settings::openFolder(dir.path()));
}

}  // namespace
