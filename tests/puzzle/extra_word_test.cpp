/*
 * Tests the extra-word bar from a set count through the claim to the coins paid. The player's
 * count lives in the game data, while the target and step are reached through CurrencyHandler, so
 * each test works on its own temporary profile. One test claims from chosen starting points,
 * including a failed coin check; the other claims five bars in a row from a first run.
 */
#include "puzzle/extra_word.hpp"

#include <gtest/gtest.h>

#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "support/temp_profile.hpp"

namespace quillo {
namespace {

// Claiming the extra-word bar: the goal is ExtraWordTarget × step, the claim
// takes the goal off the count, pays it, and raises the step up to 4.
TEST(ExtraWordBar, ClaimTable) {
  struct Case {
    const char* what;
    int count;
    int step;
    bool tampered;
    int paid;
    int count_after;
    int step_after;
  };
  // With a target of 5, step 2 makes the goal 10: a count of 12 pays 10 and leaves 2, while a
  // count of 9 pays nothing and keeps both count and step.
  const Case cases[] = {
      {"a full first bar", 5, 1, false, 5, 0, 2},
      {"count over the goal keeps the rest", 12, 2, false, 10, 2, 3},
      {"a bar one short pays nothing", 9, 2, false, 0, 9, 2},
      {"the step stops at four", 20, 4, false, 20, 0, 4},
      {"a failed coin check keeps the reduced count", 5, 1, true, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempProfile profile;
    GameDataController& g = profile.game();
    CurrencyHandler::SetExtraWordTarget(5);
    CurrencyHandler::SetExtraWordStep(c.step);
    g.curExtraWordProgress = c.count;
    if (c.tampered) {
      // Shifts the check value without touching the coins, so the two no longer agree when the
      // claim is made.
      CurrencyHandler::SetCurrencyHandler(CurrencyHandler::GetCurrencyHandler() + 7);
    }
    const int before = g.coins.get();
    EXPECT_EQ(ExtraWord::ClaimBar(), c.paid);
    EXPECT_EQ(g.curExtraWordProgress.get(), c.count_after);
    EXPECT_EQ(CurrencyHandler::GetExtraWordStep(), c.step_after);
    // A failed check leaves a balance of 0, whatever it was before, so the old balance counts only
    // for the other cases.
    EXPECT_EQ(g.coins.get(), c.tampered ? 0 : before + c.paid);
  }
}

TEST(ExtraWordBar, FirstRunGoalsAndPrizes) {
  testsupport::TempProfile profile;
  CurrencyHandler::RunStartRoutine();
  GameDataController& g = profile.game();
  // Read after the start routine, so that nothing it does to the balance enters the sum.
  const int start = g.coins.get();
  int paid = 0;
  // The last goal repeats because the step stays at 4. The prizes add up to 5 + 10 + 15 + 20 + 20
  // = 70.
  for (int goal : {5, 10, 15, 20, 20}) {
    EXPECT_EQ(ExtraWord::BarGoal(), goal);
    g.curExtraWordProgress = goal;
    EXPECT_TRUE(ExtraWord::BarFull());
    paid += ExtraWord::ClaimBar();
    EXPECT_FALSE(ExtraWord::BarFull());
  }
  EXPECT_EQ(paid, 70);
  EXPECT_EQ(g.coins.get(), start + 70);
  EXPECT_TRUE(CurrencyHandler::Alert());
}

}  // namespace
}  // namespace quillo
