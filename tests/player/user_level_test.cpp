/*
 * Follows the player's level from the rules to the payout. Added score goes into the game data,
 * frames move the progress bar, and reaching the required score raises the level and sets
 * hasLevelUpReward. That flag is saved with the record and waits until LevelUpPrize::Claim() pays
 * for the current level and clears it. The bar needs a running scene, so its tests tick an app by
 * hand, while the rules and the claim are tested without one.
 */
#include "player/user_level.hpp"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "player/currency_handler.hpp"
#include "support/temp_profile.hpp"

namespace quillo {
namespace {

TEST(UserLevelRules, RequirementsPrizesAndRanks) {
  struct Case {
    int level;
    float require;
    int prize;
    int rank;
  };
  // The need is 100 plus 400 for each level after the first, so level 4 takes 100 + 3 * 400 =
  // 1300. The prize is half the base per level, and the rank is the level less one, held at 9 from
  // level 10 on.
  const Case cases[] = {{1, 100.f, 50, 0},   {2, 500.f, 100, 1},   {3, 900.f, 150, 2},
                        {4, 1300.f, 200, 3}, {10, 3700.f, 500, 9}, {12, 4500.f, 600, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(UserLevelRules::RequireScore(c.level, 400), c.require);
    EXPECT_EQ(UserLevelRules::PrizeCoins(c.level, 100), c.prize);
    EXPECT_EQ(UserLevelRules::RankIndex(c.level), c.rank);
  }
  EXPECT_EQ(UserLevelRules::PrizeCoins(3, 33), 50) << "rounded up: 33 + 16.5";
}

// The bar of a scene on an app without a window, stepped by fixed frames.
class UserLevelBar : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AppConfig cfg;
    cfg.video = false;
    app_ = std::make_unique<engine::App>(cfg);
    app_->scenes().registerScene(0, "Bar", [this](engine::Scene& s) {
      bar_ = &s.root().addChild("Bar").addComponent<UserLevelProgress>();
      bar_->onLevelUp = [this](int) { ++level_ups_; };
    });
    app_->scenes().loadScene(0);
    // bar_ is filled in by the scene's builder, so the load must go through before a test touches
    // it.
    app_->scenes().processPendingLoads();
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(1.0 / 60.0);
    }
  }
  // Declared before app_ so that it is destroyed after it: the bar's scene goes away while the
  // profile still exists.
  testsupport::TempProfile profile_;
  std::unique_ptr<engine::App> app_;
  UserLevelProgress* bar_ = nullptr;
  int level_ups_ = 0;
};

TEST_F(UserLevelBar, LevelsUpExactlyAtTheThreshold) {
  GameDataController& g = profile_.game();
  ASSERT_EQ(g.currentLevel.get(), 1);
  EXPECT_EQ(bar_->levelValue, 0.f) << "a fresh player shows an empty bar";
  struct Case {
    const char* what;
    float add;
    int level_after;
    float score_after;
  };
  // Score carries over from row to row: 99 + 1 meets the 100 of level 1, then 550 against the 500
  // of level 2 leaves 0, not 50.
  const Case cases[] = {
      {"one point short of 100 stays at level 1", 99.f, 1, 99.f},
      {"the hundredth point levels up", 1.f, 2, 0.f},
      {"score past the next need drops its excess", 550.f, 3, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserLevelProgress::UpdateUserLevelMount(c.add);
    g.Save();
    frames(60 * 12);  // a full bar takes 10 s
    EXPECT_EQ(g.currentLevel.get(), c.level_after);
    EXPECT_EQ(g.playerIncurrentLevelScore.get(), c.score_after);
  }
  EXPECT_EQ(level_ups_, 2);
  EXPECT_EQ(bar_->nextLevelRequireScore, 900.f);
  EXPECT_TRUE(g.hasLevelUpReward.get());
  profile_.restart();
  EXPECT_TRUE(profile_.game().hasLevelUpReward.get()) << "the pending prize was saved";
  EXPECT_EQ(profile_.game().currentLevel.get(), 3);
}

TEST(LevelUpPrize, PaysOnceForTheLevelReached) {
  testsupport::TempProfile profile;
  GameDataController& g = profile.game();
  EXPECT_EQ(LevelUpPrize::Claim(), 0) << "nothing pending";
  // The prize is worked out from this level: 12 * 50 = 600.
  g.currentLevel = 12;
  g.hasLevelUpReward = true;
  const int before = g.coins.get();
  EXPECT_EQ(LevelUpPrize::Claim(), 600);
  EXPECT_EQ(LevelUpPrize::Claim(), 0) << "a second claim does nothing";
  EXPECT_EQ(g.coins.get(), before + 600);
  EXPECT_FALSE(g.hasLevelUpReward.get());
  EXPECT_TRUE(CurrencyHandler::Alert());
}

TEST(LevelUpPrize, AFailedCoinCheckLeavesThePrizePending) {
  testsupport::TempProfile profile;
  GameDataController& g = profile.game();
  g.currentLevel = 2;
  g.hasLevelUpReward = true;
  // Puts the coin record one off the balance so that the check inside the first claim fails. That
  // claim pays nothing and keeps the flag, and the second pays 2 * 50 = 100.
  CurrencyHandler::SetCurrencyHandler(CurrencyHandler::GetCurrencyHandler() + 1);
  EXPECT_EQ(LevelUpPrize::Claim(), 0);
  EXPECT_TRUE(g.hasLevelUpReward.get());
  EXPECT_EQ(LevelUpPrize::Claim(), 100) << "offered again after the check put things in step";
}

}  // namespace
}  // namespace quillo
