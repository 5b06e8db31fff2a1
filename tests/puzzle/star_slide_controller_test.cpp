/*
 * Pins down how a score fills the three stars, how extra words raise the full score, and how level
 * numbers become storage keys, labels and tutorial choices. The functions are called without an
 * object, so no scene or player data is set up.
 */
#include "puzzle/star_slide_controller.hpp"

#include <gtest/gtest.h>

#include "puzzle/extra_word.hpp"
#include "puzzle/level_intro.hpp"

namespace quillo {
namespace {

TEST(Stars, FillsOverTheThirdsOfTheFullScore) {
  struct Case {
    float score;
    float star1, star2, star3;
  };
  // T = 30: thresholds 9.9, 19.8 and 30.
  const Case cases[] = {
      {0.f, 0.f, 0.f, 0.f},    {9.9f, 1.f, 0.f, 0.f},   {10.f, 1.f, 0.01f, 0.f},
      {20.f, 1.f, 1.f, 0.02f}, {24.f, 1.f, 1.f, 0.41f}, {30.f, 1.f, 1.f, 1.f},
  };
  // Between thresholds a star fills in proportion: a score of 24 gives the third star (24 - 19.8)
  // / (30 - 19.8) = 0.41.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_NEAR(StarSlideController::StarTarget(0, c.score, 30.f), c.star1, 0.01f);
    EXPECT_NEAR(StarSlideController::StarTarget(1, c.score, 30.f), c.star2, 0.01f);
    EXPECT_NEAR(StarSlideController::StarTarget(2, c.score, 30.f), c.star3, 0.01f);
  }
  // A level without extra words is full with its board words alone.
  EXPECT_EQ(StarSlideController::StarTarget(2, 24.f, 24.f), 1.f);
}

TEST(Stars, TheBoardAloneEarnsAStarHoweverManyExtraWordsTheWheelSpells) {
  struct Case {
    int board, extra, full;
  };
  // Extra words add at most as much as the board: 5 and 13 give 5 + 5 = 10, so the board stays at
  // half the full score or more, past the first threshold at 0.33.
  const Case cases[] = {{5, 0, 5}, {5, 3, 8}, {5, 13, 10}, {40, 400, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    const int full = ExtraWord::FullScore(c.board, c.extra);
    EXPECT_EQ(full, c.full);
    EXPECT_EQ(
        StarSlideController::StarTarget(0, static_cast<float>(c.board), static_cast<float>(full)),
        1.f);
  }
}

TEST(Stars, KeysKeepAtLeastThreeDigits) {
  EXPECT_EQ(StarSlideController::StarsKey(1), "Level.001.StarsCount");
  EXPECT_EQ(StarSlideController::StarsKey(100), "Level.100.StarsCount");
  EXPECT_EQ(StarSlideController::StarsKey(1234), "Level.1234.StarsCount");
}

TEST(LevelIntro, LinesAndTutorials) {
  EXPECT_EQ(PreLevelInfo::WordsLine(6), "واژه‌ها: 6");
  EXPECT_EQ(PreLevelInfo::ExtraWordsLine(3), "واژه‌های اضافه: 3");
  EXPECT_EQ(PreLevelInfo::LevelLine(0), "مرحله 1");
  EXPECT_EQ(TutorialController::TemplateFor(0), 0);
  // 0 is a valid template, so an empty optional stands for no tutorial.
  EXPECT_EQ(TutorialController::TemplateFor(1), std::nullopt);
  EXPECT_EQ(TutorialController::TemplateFor(5000), 4);
  EXPECT_EQ(TutorialController::TemplateFor(6000), 3);
}

}  // namespace
}  // namespace quillo
