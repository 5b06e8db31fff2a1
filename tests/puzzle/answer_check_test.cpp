#include "puzzle/answer_check.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "play_fixture.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "support/log_capture.hpp"

namespace quillo::playtest {
namespace {

using Result = AnswerCheck::Result;

// Level 34 (index 33): wheel رادی, board یاد | یار | دریا, eight extra words.
constexpr int kLevel = 33;

class AnswerCheckTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    unlockTo(kLevel);
    open(kLevel);
    ASSERT_NE(AnswerCheck::instance, nullptr);
    ASSERT_EQ(WordRegion::instance->lines.size(), 3u);
  }
  float score() { return StarSlideController::instance->levelReachedScore; }
};

TEST_F(AnswerCheckTest, ReleasedWordsAgainstTheLevel) {
  testsupport::LogCapture log;
  struct Case {
    const char* what;
    std::string word;
    Result result;
    float score;
    int found_rows;
    int bar;
    int wrong_tries;
    bool alert;
    std::vector<std::string> progress;  // empty: not stored
  };
  const std::vector<Case> cases = {
      {"an empty release", "", Result::Wrong, 0, 0, 0, 0, false, {}},
      {"a board word", "یاد", Result::Found, 3, 1, 0, 0, false, {"111", "000", "0000"}},
      {"the same board word again",
       "یاد",
       Result::AlreadyFound,
       3,
       1,
       0,
       0,
       false,
       {"111", "000", "0000"}},
      {"an extra word", "دری", Result::Extra, 6, 1, 1, 0, false, {"111", "000", "0000"}},
      {"the same extra word again",
       "دری",
       Result::AlreadyFound,
       6,
       1,
       1,
       0,
       false,
       {"111", "000", "0000"}},
      {"a wrong word", "ریا", Result::Wrong, 6, 1, 1, 1, false, {"111", "000", "0000"}},
      {"two letters on a four-letter wheel",
       "را",
       Result::Wrong,
       6,
       1,
       1,
       2,
       true,
       {"111", "000", "0000"}},
      {"the third wrong word offers the video hint",
       "ادر",
       Result::Wrong,
       6,
       1,
       1,
       0,
       false,
       {"111", "000", "0000"}},
      {"a board word spelled with the Arabic yeh",
       "\u064A\u0627\u0631",
       Result::Found,
       9,
       2,
       1,
       0,
       false,
       {"111", "111", "0000"}},
      {"the last board word, Arabic yeh",
       "\u062F\u0631\u064A\u0627",
       Result::Found,
       13,
       3,
       1,
       0,
       false,
       {"111", "111", "1111"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    check().mininumLetterAlert->setActive(false);
    EXPECT_EQ(check().CheckAnswer(c.word), c.result);
    frames(1);
    EXPECT_EQ(score(), c.score);
    EXPECT_EQ(player().levelScore[kLevel].get(), c.score) << "the record holds the level score";
    EXPECT_EQ(foundRows(), c.found_rows);
    EXPECT_EQ(player().curExtraWordProgress.get(), c.bar);
    EXPECT_EQ(check().userWrongTry, c.wrong_tries);
    EXPECT_EQ(check().mininumLetterAlert->activeSelf(), c.alert);
    EXPECT_EQ(player().coins.get(), 300) << "no release costs or pays coins";
    EXPECT_EQ(Prefs::levelProgress(), c.progress);
  }
  const auto lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.find("a video hint would be offered now") != std::string::npos;
                          }),
            1)
      << "one video-hint offer for three wrong words";
  EXPECT_EQ(Prefs::GetLevelFindedExtraWords(0, 0, kLevel), std::vector<std::string>{"دری"});
  EXPECT_EQ(Prefs::GetGlobalExtraWords(0, 0), std::vector<std::string>{"دری"});
  EXPECT_EQ(Prefs::totalExtraAdded(), 1);
  EXPECT_EQ(player().findedNormalWordsNum.get(), 3);
  EXPECT_EQ(player().findedExtraWordsNum.get(), 1);
  EXPECT_EQ(StarSlideController::instance->levelTotalScore, 37.f) << "10 board + 27 extra letters";

  // The complete board opens the level-complete dialog once, two seconds on.
  EXPECT_TRUE(MainController::instance->isGameComplete.get());
  frames(130);
  EXPECT_EQ(win_dialogs_, 1);
  EXPECT_EQ(check().CheckAnswer("یاد"), Result::AlreadyFound);
  // 13 of 37 is past the first third: one star, stored for level 34.
  StarSlideController::instance->UpdateStars();
  EXPECT_EQ(platform::Settings::current().plain().getInt("Level.034.StarsCount"), 1);
}

TEST_F(AnswerCheckTest, AnExtraWordFoundInOneLevelIsAlreadyFoundInAnotherOfTheSubWorld) {
  EXPECT_EQ(check().CheckAnswer("دیر"), Result::Extra);
  frames(1);
  // Level 112 (index 111) lists the same word; visited afterwards it leaves
  // it out of its own list, and connecting it there only says it was found.
  unlockTo(111);
  open(111);
  const auto& valid = WordRegion::instance->validWords;
  ASSERT_NE(std::find(valid.begin(), valid.end(), "دیر"), valid.end());
  const auto own = Prefs::GetLevelExtraWords(0, 0, 111);
  EXPECT_FALSE(own.empty());
  EXPECT_EQ(std::find(own.begin(), own.end(), "دیر"), own.end());
  EXPECT_EQ(check().CheckAnswer("دیر"), Result::AlreadyFound);
  EXPECT_EQ(player().curExtraWordProgress.get(), 1);
  EXPECT_EQ(StarSlideController::instance->levelReachedScore, 0.f);
}

// The bar under the wheel shows the goal the extra-word dialog pays on, before
// and after a claim raises it, and this level's own found / total.
TEST_F(AnswerCheckTest, TheInLevelBarShowsTheGoalTheDialogPaysOn) {
  CurrencyHandler::SetExtraWordTarget(5);
  CurrencyHandler::SetExtraWordStep(1);
  player().curExtraWordProgress = 5;
  ExtraWordProgress& bar = *ExtraWordProgress::instance;
  bar.Refresh();
  ASSERT_NE(bar.extraProgress, nullptr);
  EXPECT_EQ(bar.extraProgress->target, 5.f);
  EXPECT_EQ(bar.progressText->logicalText(), "5 / 5");
  ASSERT_EQ(ExtraWord::ClaimBar(), 5);
  EXPECT_EQ(bar.extraProgress->target, static_cast<float>(ExtraWord::BarGoal()));
  EXPECT_EQ(bar.extraProgress->target, 10.f) << "the raised goal, not the first one";
  EXPECT_EQ(bar.progressText->logicalText(), "0 / 10");
  ASSERT_NE(bar.levelText, nullptr);
  EXPECT_EQ(bar.levelText->logicalText(),
            "این مرحله: 0 از " + std::to_string(ExtraWord::instance->levelExtraWordsNumber));
}

// Hints: the price is the HintCoin setting; one coin short opens the spin wheel.
TEST_F(AnswerCheckTest, HintsWithExactlyEnoughAndOneTooFewCoins) {
  const int price = CurrencyHandler::GetHintCoin();
  ASSERT_EQ(price, 50);
  struct Case {
    const char* what;
    int coins;
    bool revealed;
    int coins_after;
  };
  const Case cases[] = {
      {"one coin too few", price - 1, false, price - 1},
      {"exactly enough", price, true, 0},
  };
  int hints = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Bring the balance to the case's coins the way the game spends them.
    ASSERT_TRUE(CurrencyController::SpendCoins(player().coins.get() - c.coins));
    EXPECT_EQ(check().HintClick(), c.revealed);
    hints += c.revealed ? 1 : 0;
    EXPECT_EQ(player().coins.get(), c.coins_after);
    EXPECT_TRUE(CurrencyHandler::Alert()) << "the coin shadow followed the charge";
    EXPECT_EQ(Prefs::GetNumHint(0, 0, kLevel), hints);
    EXPECT_EQ(spin_wheels_, 1) << "only the short case opens the spin wheel";
  }
  EXPECT_EQ(WordRegion::instance->lines[0]->ProgressText(), "100");
  EXPECT_EQ(Prefs::levelProgress(), (std::vector<std::string>{"100", "000", "0000"}));
}

TEST_F(AnswerCheckTest, HintsRevealRowByRowAndTheLastOneCompletesTheLevel) {
  ASSERT_TRUE(CurrencyController::GrantCoins(10 * 50));
  // Ten cells, ten hints: each reveals the next hidden cell in board order.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(check().HintClick()) << "hint " << i;
    frames(1);
  }
  EXPECT_EQ(foundRows(), 3);
  EXPECT_EQ(score(), 10.f) << "rows completed by hints score their letters";
  EXPECT_EQ(player().coins.get(), 300);
  EXPECT_EQ(Prefs::GetNumHint(0, 0, kLevel), 10);
  EXPECT_TRUE(MainController::instance->isGameComplete.get());
  // Nothing left: the hint neither reveals nor charges.
  EXPECT_FALSE(check().HintClick());
  EXPECT_EQ(player().coins.get(), 300);
  EXPECT_FALSE(check().HintClickRewardedAds());
}

// A level below the frontier neither reads nor writes progress, nor scores board words.
TEST_F(AnswerCheckTest, AnOlderLevelKeepsNoProgressAndScoresOnlyExtraWords) {
  open(kLevel - 1);
  ASSERT_FALSE(Prefs::IsLastLevel());
  const std::string first = UpperCase(WordRegion::instance->lines[0]->answer);
  EXPECT_EQ(check().CheckAnswer(first), Result::Found);
  frames(1);
  EXPECT_EQ(score(), 0.f);
  EXPECT_TRUE(Prefs::levelProgress().empty());
}

}  // namespace
}  // namespace quillo::playtest
