/*
 * Checks what finishing a level does to the unlocks and the coins. CheckUnlock opens the next
 * level and records a prize, LandCoin pays it one coin at a time, and SettlePending pays the rest
 * after an interrupted run. GameState::currentLevel counts from 0 and moves on by itself, so tests
 * set it before a completion that must start elsewhere.
 */
#include "player/level_completion.hpp"

#include <gtest/gtest.h>

#include "player/currency_handler.hpp"
#include "player/game_state.hpp"
#include "player/prefs.hpp"
#include "support/temp_profile.hpp"

namespace quillo {
namespace {

class LevelCompletionTest : public ::testing::Test {
 protected:
  // SceneStatus is static and outlives a test, so it is set up again before each one.
  void SetUp() override { SceneStatus::Awake(); }
  // Asks the profile on each call, so it stays valid after a restart.
  GameDataController& g() { return profile_.game(); }
  // Lands every coin of the prize, as the flying coins do.
  int landAll() {
    // LandCoin returns false once nothing is pending, which ends the loop.
    int landed = 0;
    while (LevelCompletion::LandCoin()) {
      ++landed;
    }
    return landed;
  }
  testsupport::TempProfile profile_;
};

TEST_F(LevelCompletionTest, FirstCompletionUnlocksAndPaysOneCoinPerLetter) {
  const int before = g().coins.get();
  GameState::currentLevel = 0;
  const auto out = LevelCompletion::CheckUnlock(Prefs::IsLastLevel(), 5);
  EXPECT_TRUE(out.coinPrize);
  EXPECT_EQ(GameState::currentLevel.get(), 1);
  EXPECT_FALSE(g().levelLock[1].get());
  EXPECT_EQ(Prefs::unlockedLevel(), 1);
  // This number counts from 1, unlike currentLevel: completing index 0 stores 1.
  EXPECT_EQ(g().lastLevelCompletedNumber.get(), 1);
  EXPECT_EQ(g().coins.get(), before) << "coins land one by one, later";
  EXPECT_EQ(landAll(), 5);
  EXPECT_EQ(g().coins.get(), before + 5);
  EXPECT_TRUE(CurrencyHandler::Alert());
  profile_.restart();
  EXPECT_EQ(Prefs::unlockedLevel(), 1) << "the unlock was saved";
  EXPECT_EQ(profile_.game().coins.get(), before + 5);
}

TEST_F(LevelCompletionTest, ReplayingAnOlderLevelPaysNothing) {
  GameState::currentLevel = 0;
  LevelCompletion::CheckUnlock(true, 5);
  landAll();
  const int coins = g().coins.get();
  // Goes back to a level already completed. The player still moves on to index 1, but no prize is
  // recorded.
  GameState::currentLevel = 0;
  const auto out = LevelCompletion::CheckUnlock(Prefs::IsLastLevel(), 5);
  EXPECT_FALSE(out.coinPrize);
  EXPECT_EQ(GameState::currentLevel.get(), 1);
  EXPECT_EQ(g().lastLevelCompletedNumber.get(), 1);
  EXPECT_EQ(landAll(), 0);
  EXPECT_EQ(g().coins.get(), coins);
}

TEST_F(LevelCompletionTest, TheLastLevelOfTheGamePaysOnceAndStays) {
  for (std::size_t i = 0; i < g().levelLock.size(); ++i) {
    g().levelLock[i] = false;
  }
  Prefs::setUnlockedLevel(419);
  // 419 is the last index of 420 levels. There is no next one, so currentLevel stays put.
  GameState::currentLevel = 419;
  auto out = LevelCompletion::CheckUnlock(Prefs::IsLastLevel(), 7);
  EXPECT_TRUE(out.coinPrize);
  EXPECT_TRUE(out.lastLevelOfGame);
  EXPECT_EQ(g().lastLevelCompletedNumber.get(), 420);
  EXPECT_EQ(GameState::currentLevel.get(), 419);
  EXPECT_TRUE(SceneStatus::isGameLoadFromLastLevel);
  EXPECT_EQ(landAll(), 7);
  out = LevelCompletion::CheckUnlock(Prefs::IsLastLevel(), 7);
  EXPECT_FALSE(out.coinPrize) << "completing it again gives no coins";
}

// A game killed while the prize coins fly pays what had not landed at the next start.
TEST_F(LevelCompletionTest, APrizeCutShortIsPaidAtTheNextStart) {
  const int before = g().coins.get();
  GameState::currentLevel = 0;
  LevelCompletion::CheckUnlock(true, 6);
  ASSERT_TRUE(LevelCompletion::LandCoin());
  ASSERT_TRUE(LevelCompletion::LandCoin());
  profile_.endFrame();
  profile_.restart();
  EXPECT_EQ(LevelCompletion::PendingCoins(), 4);
  EXPECT_EQ(LevelCompletion::SettlePending(), 4);
  // Six coins less two landed leaves four. A second call must find nothing, or the prize would be
  // paid twice.
  EXPECT_EQ(LevelCompletion::SettlePending(), 0);
  EXPECT_EQ(profile_.game().coins.get(), before + 6);
  EXPECT_TRUE(CurrencyHandler::Alert());
}

TEST_F(LevelCompletionTest, CompletionClearsTheBoardProgressInTheSameSave) {
  GameState::currentLevel = 0;
  Prefs::setLevelProgress(std::vector<std::string>{"11", "111"});
  LevelCompletion::CheckUnlock(Prefs::IsLastLevel(), 3);
  // The completion moved on to the next level. Both values go back to 0 so that the lookup is for
  // the level whose progress was stored.
  GameState::currentLevel = 0;
  GameState::unlockedLevel = 0;
  EXPECT_TRUE(Prefs::levelProgress().empty());
}

}  // namespace
}  // namespace quillo
