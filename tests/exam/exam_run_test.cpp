/*
 * Plays whole exam runs from scripts of letters and checks the score, the stars and what is paid
 * out. questions() and fixedOrder() make a run whose right answers sit at known places, and play()
 * answers it and passes the points of right answers to ExamRewards. The prize is a separate step,
 * taken with PayPrize() once the run is over. Coins and league points live in the player's
 * profile, so tests that pay use a temporary one.
 */
#include "exam/exam_run.hpp"

#include <string>

#include <gtest/gtest.h>

#include "exam/exam_rewards.hpp"
#include "player/currency_handler.hpp"
#include "support/temp_profile.hpp"

namespace {

using quillo::exam::AnswerFormat;
using quillo::exam::ExamRewards;
using quillo::exam::ExamRun;
using quillo::exam::QuestionFormat;
using quillo::exam::RunRules;

// n questions: even ones true-or-false (answer true), odd ones with the
// second of three choices right.
std::vector<QuestionFormat> questions(int n) {
  std::vector<QuestionFormat> out;
  for (int i = 0; i < n; ++i) {
    QuestionFormat q;
    q.Question = "پرسش " + std::to_string(i + 1);
    if (i % 2 == 0) {
      q.isToF = true;
      q.ToFAnswer = true;
    } else {
      q.Answers = {{"الف", false}, {"ب", true}, {"پ", false}};
    }
    out.push_back(q);
  }
  return out;
}

// play() picks choices by index, 1 for right and 0 for wrong, so shuffled answers would break its
// scripts.
RunRules fixedOrder() {
  RunRules r;
  r.shuffleQuestions = false;
  r.shuffleAnswers = false;
  return r;
}

// Plays a run from a script, one letter a question: R right, W wrong, T the
// time runs out, S the picture never came. Pays what a scored run pays.
void play(ExamRun& run, const ExamRewards& rewards, const std::string& script) {
  for (char step : script) {
    // Scripts may be longer than the run: ten wrong answers are written, but with lives on the
    // third ends it and the rest are ignored.
    if (run.Over()) {
      return;
    }
    const QuestionFormat& q = run.Current();
    // Stays empty for a skipped question, so nothing is paid for it.
    std::optional<ExamRun::Answer> a;
    if (step == 'R') {
      a = q.isToF ? run.AnswerToF(true) : run.AnswerChoice(1);
    } else if (step == 'W') {
      a = q.isToF ? run.AnswerToF(false) : run.AnswerChoice(0);
    } else if (step == 'T') {
      // Ticks until the clock reports that it has run out; TimeOut() is then recorded as a wrong
      // answer.
      while (!run.TickSecond()) {
      }
      a = run.TimeOut();
    } else {
      run.SkipCurrent();
    }
    if (a && a->right) {
      rewards.RightAnswer(a->points);
    }
    // Needed after each answer or skip to reach the next question. Its result can be ignored
    // because the loop asks Over() first.
    run.Continue();
  }
}

TEST(ExamRun, ScoresStarsLeaguePointsAndPrizeOnATableOfRuns) {
  struct Case {
    const char* what;
    int file;
    RunRules rules;
    std::string script;
    int asked, score, right, wrong;
    bool over;
    float full_marks;
    // The first two stars each span 33% of full marks. With 50 of 100 the first is full and the
    // second gets the remaining 17 of 33; with 100 of 1000 the first gets 100 of 330.
    float stars[3];
    int prize;
  };
  RunRules no_timer = fixedOrder();
  no_timer.enableTimer = false;
  // Lives are off as well, so the row with nine wrong answers can be played to its end.
  no_timer.enableLives = false;
  RunRules limited = fixedOrder();
  limited.limitQuestions = true;
  limited.questionLimit = 5;
  RunRules no_lives = fixedOrder();
  no_lives.enableLives = false;
  // A right answer is worth 10 points with the timer and 100 without. Full marks are that value
  // times the questions asked, less any skipped ones: ten questions with one skipped leave 90. The
  // number asked does not shrink when a run ends early or skips.
  const Case cases[] = {
      {"all right, timer on",
       10,
       fixedOrder(),
       "RRRRRRRRRR",
       10,
       100,
       10,
       0,
       true,
       100.f,
       {1, 1, 1},
       100},
      {"all wrong: the third ends it",
       10,
       fixedOrder(),
       "WWWWWWWWWW",
       10,
       0,
       0,
       3,
       true,
       100.f,
       {0, 0, 0},
       0},
      {"out of time three times", 10, fixedOrder(), "TTT", 10, 0, 0, 3, true, 100.f, {0, 0, 0}, 0},
      {"out of lives after some right",
       10,
       fixedOrder(),
       "RWRRWW",
       10,
       30,
       3,
       3,
       true,
       100.f,
       {30.f / 33.f, 0, 0},
       30},
      {"limited to 5 of 8", 8, limited, "RRRRRRRR", 5, 50, 5, 0, true, 50.f, {1, 1, 1}, 50},
      {"no timer: 100 a right answer",
       10,
       no_timer,
       "RWWWWWWWWW",
       10,
       100,
       1,
       9,
       true,
       1000.f,
       {100.f / 330.f, 0, 0},
       100},
      {"no timer, all right", 4, no_timer, "RRRR", 4, 400, 4, 0, true, 400.f, {1, 1, 1}, 400},
      {"a skipped picture question leaves full marks",
       10,
       no_lives,
       "SRRRRRRRRR",
       10,
       90,
       9,
       0,
       true,
       90.f,
       {1, 1, 1},
       90},
      {"half right without lives",
       10,
       no_lives,
       "RWRWRWRWRW",
       10,
       50,
       5,
       5,
       true,
       100.f,
       {1, 17.f / 33.f, 0},
       50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempProfile profile;
    // A starting value other than zero shows that points are added to the league score and do not
    // replace it.
    quillo::CurrencyHandler::SetUserLeagueScore(7);
    const int coins_before = profile.game().coins;
    ExamRun run;
    run.Prepare(questions(c.file), c.rules, nullptr);
    ExamRewards rewards(true);
    play(run, rewards, c.script);
    EXPECT_EQ(run.QuestionsToAsk(), c.asked);
    EXPECT_EQ(run.Score(), c.score);
    EXPECT_EQ(run.Right(), c.right);
    EXPECT_EQ(run.Wrong(), c.wrong);
    EXPECT_EQ(run.Over(), c.over);
    EXPECT_FLOAT_EQ(run.TotalScore(), c.full_marks);
    const auto stars = ExamRun::Stars(static_cast<float>(run.Score()), run.TotalScore());
    // The tolerance below would let 0.99995 pass as a full star, so full marks are compared
    // exactly.
    if (run.Score() == static_cast<int>(run.TotalScore())) {
      EXPECT_EQ(stars, (std::array<float, 3>{1.f, 1.f, 1.f}))
          << "full marks fill every star exactly";
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(stars[static_cast<std::size_t>(i)], c.stars[i], 1e-4) << "star " << i + 1;
    }
    EXPECT_EQ(rewards.PayPrize(run), c.prize);
    EXPECT_EQ(profile.game().coins, coins_before + c.prize);
    EXPECT_EQ(quillo::CurrencyHandler::GetUserLeagueScore(), 7 + c.score) << "league points";
  }
}

TEST(ExamRun, ARestartPlaysUnscored) {
  testsupport::TempProfile profile;
  const int coins_before = profile.game().coins;
  ExamRun run;
  run.Prepare(questions(10), fixedOrder(), nullptr);
  ExamRewards first(true);
  play(run, first, "RRRRRRRRRR");
  EXPECT_EQ(first.PayPrize(run), 100);
  // Preparing the same run again has to clear its score, or the second pass would end at 200.
  run.Prepare(questions(10), fixedOrder(), nullptr);
  ExamRewards again(false);
  play(run, again, "RRRRRRRRRR");
  EXPECT_EQ(run.Score(), 100) << "the run itself still counts its score";
  EXPECT_EQ(again.PayPrize(run), 0);
  EXPECT_EQ(profile.game().coins, coins_before + 100);
  // The league score holds the first run's 100 points alone; unscored rewards pass on neither
  // points nor prize.
  EXPECT_EQ(quillo::CurrencyHandler::GetUserLeagueScore(), 100);
}

TEST(ExamRun, AnswersOutsideTheQuestionAreRefusedAndChoicesFitTheBars) {
  ExamRun run;
  RunRules r = fixedOrder();
  r.maxChoices = 4;
  QuestionFormat many;
  many.Question = "کدام؟";
  for (int i = 0; i < 6; ++i) {
    // The only right choice is the sixth, so simply keeping the first four would leave the
    // question without a right answer.
    many.Answers.push_back({std::string(1, static_cast<char>('a' + i)), i == 5});
  }
  run.Prepare({many}, r, nullptr);
  ASSERT_EQ(run.Choices().size(), 4u) << "no more choices than bars";
  bool right_shown = false;
  for (const AnswerFormat& a : run.Choices()) {
    right_shown = right_shown || a.Correct;
  }
  EXPECT_TRUE(right_shown) << "the cut keeps a right choice";
  // Index 4 is one past the last choice. Refused answers do not use up the question, which is why
  // the valid one below is still accepted.
  EXPECT_FALSE(run.AnswerChoice(4).has_value());
  EXPECT_FALSE(run.AnswerChoice(-1).has_value());
  EXPECT_FALSE(run.AnswerToF(true).has_value()) << "not a true-or-false question";
  ASSERT_TRUE(run.AnswerChoice(0).has_value());
  EXPECT_FALSE(run.AnswerChoice(0).has_value()) << "answered once";
  EXPECT_FALSE(run.TimeOut().has_value()) << "a late timeout is dropped";
  // False means that no question is left.
  EXPECT_FALSE(run.Continue());
  EXPECT_TRUE(run.Over());

  ExamRun empty;
  empty.Prepare({}, r, nullptr);
  EXPECT_TRUE(empty.Over());
  // Full marks of zero give empty stars instead of a division by zero.
  EXPECT_EQ(ExamRun::Stars(0.f, 0.f), (std::array<float, 3>{0.f, 0.f, 0.f}));
}

TEST(ExamRun, ShufflesWithTheGivenPick) {
  ExamRun run;
  RunRules r;
  r.shuffleAnswers = false;
  // Always the last index: item i swaps with the end, a fixed permutation.
  run.Prepare(questions(4), r, [](std::size_t, std::size_t hi) { return hi; });
  std::vector<std::string> order;
  for (const auto& q : run.Questions()) {
    order.push_back(q.Question);
  }
  // Swapping positions 0, 1 and 2 in turn with the last one takes 1234 to 4231, then 4132, then
  // 4123.
  EXPECT_EQ(order, (std::vector<std::string>{"پرسش 4", "پرسش 1", "پرسش 2", "پرسش 3"}));
}

}  // namespace
