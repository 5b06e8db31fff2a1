#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "play_fixture.hpp"
#include "player/currency_controller.hpp"

namespace quillo::playtest {
namespace {

constexpr int kRestoreLevel = 33;  // board یاد | یار | دریا

// One step of playing the level: a word or a hint.
struct Step {
  const char* word;  // null: a paid hint
};

class ProgressRestore : public PlayTest {};

// Kills the game after each step of the level and starts it again: the board
// comes back exactly as the last frame left it, and so do coins and score.
TEST_F(ProgressRestore, AfterAKillAtEachStepOfALevel) {
  const std::vector<Step> steps = {{"یاد"}, {nullptr}, {"دری"}, {nullptr}, {"یار"}, {"دریا"}};
  unlockTo(kRestoreLevel);
  ASSERT_TRUE(CurrencyController::GrantCoins(100));
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("kill after step " + std::to_string(k + 1));
    open(kRestoreLevel);
    if (steps[k].word) {
      AnswerCheck::instance->CheckAnswer(steps[k].word);
    } else {
      ASSERT_TRUE(AnswerCheck::instance->HintClick());
    }
    frames(1);
    std::vector<std::string> rows;
    for (const LineWord* line : WordRegion::instance->lines) {
      rows.push_back(line->ShownText());
    }
    const int coins = player().coins.get();
    const float level_score = player().levelScore[kRestoreLevel].get();
    const bool complete = foundRows() == 3;

    kill();
    unlockTo(Prefs::unlockedLevel());
    open(kRestoreLevel);
    std::vector<std::string> restored;
    for (const LineWord* line : WordRegion::instance->lines) {
      restored.push_back(line->ShownText());
    }
    EXPECT_EQ(restored, rows);
    EXPECT_EQ(player().coins.get(), coins);
    EXPECT_EQ(player().levelScore[kRestoreLevel].get(), level_score);
    if (complete) {
      // Killed between the last word and the dialog: the level completes on return.
      frames(130);
      EXPECT_EQ(win_dialogs_, 1);
    }
  }
}

TEST_F(ProgressRestore, ProgressOfAnotherLevelIsDiscarded) {
  unlockTo(kRestoreLevel);
  Prefs::setLevelProgress(std::vector<std::string>{"11", "000"});
  open(kRestoreLevel);
  EXPECT_EQ(foundRows(), 0);
  for (const LineWord* line : WordRegion::instance->lines) {
    EXPECT_EQ(line->ProgressText().find('1'), std::string::npos);
  }
  EXPECT_TRUE(Prefs::levelProgress().empty()) << "cleared, not applied";
}

// Back from the background the board is drawn again from what is stored, so a
// reveal the pause cut short is not left half drawn.
TEST_F(ProgressRestore, ResumingRedrawsTheBoardFromTheStoredProgress) {
  unlockTo(kRestoreLevel);
  open(kRestoreLevel);
  ASSERT_EQ(foundRows(), 0);
  std::vector<std::string> stored;
  for (const LineWord* line : WordRegion::instance->lines) {
    stored.emplace_back(line->cells.size(), '0');
  }
  stored[0].assign(stored[0].size(), '1');
  ASSERT_TRUE(Prefs::setLevelProgress(stored));
  frames(60);
  ASSERT_EQ(foundRows(), 0) << "a running board is not redrawn from the store";
  app_->setPaused(true);
  frames(5);
  app_->setPaused(false);
  frames(60);
  EXPECT_EQ(foundRows(), 1) << "the stored first row is shown after the resume";
  EXPECT_EQ(WordRegion::instance->lines[0]->ProgressText(), stored[0]);
}

}  // namespace
}  // namespace quillo::playtest
