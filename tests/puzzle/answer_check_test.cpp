#include "puzzle/answer_check.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "levels/level_files.hpp"
#include "play_fixture.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "support/log_capture.hpp"
#include "text/digits.hpp"

namespace quillo::playtest {
namespace {

using Result = AnswerCheck::Result;

// The level these tests play, read from the assets: the first four-letter
// wheel whose board is two three-letter rows and a four-letter one, the
// second and third with a "ی" (to spell with the Arabic yeh), with extra words
// of its own and one of them also an extra word of a later level.
struct PlayedLevel {
  int index = -1;
  std::vector<std::string> answers;
  std::vector<std::string> valid;
  std::string extra;  // a three-letter extra word
  std::string shared;
  int sharedWith = -1;  // a later level that lists `shared` too
  int validLetters = 0;
};

bool has(const std::vector<std::string>& list, const std::string& w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

const PlayedLevel& playedLevel() {
  static const PlayedLevel level = [] {
    PlayedLevel p;
    for (int i = 25; i < 80 && p.index < 0; ++i) {
      const auto l = Utils::Load(0, 0, i);
      if (!l) {
        continue;
      }
      const auto a = l->AnswerList();
      const auto v = l->ValidWordList();
      auto len = [](const std::string& w) { return SplitCharacters(w).size(); };
      if (a.size() != 3 || len(a[0]) != 3 || len(a[1]) != 3 || len(a[2]) != 4 ||
          a[1].find("ی") == std::string::npos || a[2].find("ی") == std::string::npos) {
        continue;
      }
      const auto three = std::find_if(v.begin(), v.end(), [&](auto& w) { return len(w) == 3; });
      if (three == v.end()) {
        continue;
      }
      for (const auto& w : v) {
        for (int j = i + 1; j < 420 && p.sharedWith < 0; ++j) {
          const auto later = Utils::Load(0, 0, j);
          if (later && has(later->ValidWordList(), w) && !has(later->AnswerList(), w) &&
              w != *three) {
            p.shared = w;
            p.sharedWith = j;
          }
        }
        if (p.sharedWith >= 0) {
          break;
        }
      }
      if (p.sharedWith < 0) {
        continue;
      }
      p.index = i;
      p.answers = a;
      p.valid = v;
      p.extra = *three;
      for (const auto& w : v) {
        p.validLetters += static_cast<int>(len(w));
      }
    }
    return p;
  }();
  return level;
}

// Three-letter strings of the wheel's letters that the level does not accept.
std::vector<std::string> wrongWords(const PlayedLevel& p) {
  const auto l = Utils::Load(0, 0, p.index);
  auto letters = l ? l->WheelLetters() : std::vector<std::string>{};
  std::sort(letters.begin(), letters.end());
  std::vector<std::string> out;
  do {
    const std::string w = letters[0] + letters[1] + letters[2];
    if (!has(p.answers, w) && !has(p.valid, w) && !has(out, w)) {
      out.push_back(w);
    }
  } while (out.size() < 2 && std::next_permutation(letters.begin(), letters.end()));
  return out;
}

std::string withArabicYeh(std::string w) {
  for (auto at = w.find("ی"); at != std::string::npos; at = w.find("ی")) {
    w.replace(at, std::string("ی").size(), "\u064A");
  }
  return w;
}

const int kLevel = playedLevel().index;

class AnswerCheckTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    ASSERT_GE(kLevel, 0) << "no level of the shape these tests need in the assets";
    unlockTo(kLevel);
    open(kLevel);
    ASSERT_NE(AnswerCheck::instance, nullptr);
    ASSERT_EQ(WordRegion::instance->lines.size(), 3u);
  }
  float score() { return StarSlideController::instance->levelReachedScore; }
};

TEST_F(AnswerCheckTest, ReleasedWordsAgainstTheLevel) {
  testsupport::LogCapture log;
  const PlayedLevel& p = playedLevel();
  const auto wrong = wrongWords(p);
  ASSERT_EQ(wrong.size(), 2u);
  const auto l = Utils::Load(0, 0, p.index);
  const std::string two = l->WheelLetters()[0] + l->WheelLetters()[1];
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
  const std::vector<std::string> first = {"111", "000", "0000"};
  const std::vector<Case> cases = {
      {"an empty release", "", Result::Wrong, 0, 0, 0, 0, false, {}},
      {"a board word", p.answers[0], Result::Found, 3, 1, 0, 0, false, first},
      {"the same board word again", p.answers[0], Result::AlreadyFound, 3, 1, 0, 0, false, first},
      {"an extra word", p.extra, Result::Extra, 6, 1, 1, 0, false, first},
      {"the same extra word again", p.extra, Result::AlreadyFound, 6, 1, 1, 0, false, first},
      {"a wrong word", wrong[0], Result::Wrong, 6, 1, 1, 1, false, first},
      {"two letters on a four-letter wheel", two, Result::Wrong, 6, 1, 1, 2, true, first},
      {"the third wrong word offers the video hint", wrong[1], Result::Wrong, 6, 1, 1, 0, false,
       first},
      {"a board word spelled with the Arabic yeh",
       withArabicYeh(p.answers[1]),
       Result::Found,
       9,
       2,
       1,
       0,
       false,
       {"111", "111", "0000"}},
      {"the last board word, Arabic yeh",
       withArabicYeh(p.answers[2]),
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
    check().minimumLetterAlert->setActive(false);
    EXPECT_EQ(check().CheckAnswer(c.word), c.result);
    frames(1);
    EXPECT_EQ(score(), c.score);
    EXPECT_EQ(player().levelScore[kLevel].get(), c.score) << "the record holds the level score";
    EXPECT_EQ(foundRows(), c.found_rows);
    EXPECT_EQ(player().curExtraWordProgress.get(), c.bar);
    EXPECT_EQ(check().userWrongTry, c.wrong_tries);
    EXPECT_EQ(check().minimumLetterAlert->activeSelf(), c.alert);
    EXPECT_EQ(player().coins.get(), 300) << "no release costs or pays coins";
    EXPECT_EQ(Prefs::levelProgress(), c.progress);
  }
  const auto lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("a video hint would be offered now") !=
                                   std::string::npos;
                          }),
            1)
      << "one video-hint offer for three wrong words";
  EXPECT_EQ(Prefs::GetLevelFindedExtraWords(0, 0, kLevel), std::vector<std::string>{p.extra});
  EXPECT_EQ(Prefs::GetGlobalExtraWords(0, 0), std::vector<std::string>{p.extra});
  EXPECT_EQ(Prefs::totalExtraAdded(), 1);
  EXPECT_EQ(player().findedNormalWordsNum.get(), 3);
  EXPECT_EQ(player().findedExtraWordsNum.get(), 1);
  const float total = static_cast<float>(10 + std::min(p.validLetters, 10));
  EXPECT_EQ(StarSlideController::instance->levelTotalScore, total)
      << "10 board letters and extra words' letters up to as many";

  // The complete board opens the level-complete dialog once, two seconds on.
  EXPECT_TRUE(MainController::instance->isGameComplete.get());
  frames(130);
  EXPECT_EQ(win_dialogs_, 1);
  EXPECT_EQ(check().CheckAnswer(p.answers[0]), Result::AlreadyFound);
  // 13 points: a star for each third of the full score they reach, stored
  // under the level's number.
  StarSlideController::instance->UpdateStars();
  const int stars = (13.f >= 0.33f * total) + (13.f >= 0.66f * total) + (13.f >= total);
  char key[32];
  std::snprintf(key, sizeof key, "Level.%03d.StarsCount", kLevel + 1);
  EXPECT_EQ(platform::Settings::current().plain().getInt(key), stars);
}

// The alert asking for three letters or more makes sense only where the wheel
// has more than three: on a three-letter wheel two letters are just wrong.
class MinimumLetterAlertTest : public PlayTest {};

TEST_F(MinimumLetterAlertTest, TwoLettersAlertOnlyOnWheelsOfMoreThanThreeLetters) {
  struct Case {
    const char* what;
    std::size_t wheel;
    bool alert;
  };
  const Case cases[] = {
      {"a three-letter wheel", 3, false},
      {"a four-letter wheel", 4, true},
      {"a five-letter wheel", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int index = -1;
    for (int i = 0; i < 420 && index < 0; ++i) {
      const auto l = Utils::Load(0, 0, i);
      if (l && l->WheelLetters().size() == c.wheel) {
        index = i;
      }
    }
    ASSERT_GE(index, 0) << "no level with a wheel of " << c.wheel << " letters";
    unlockTo(index);
    open(index);
    const auto l = Utils::Load(0, 0, index);
    // Two wheel letters that spell no word of the level.
    const auto letters = l->WheelLetters();
    const auto answers = l->AnswerList();
    const auto valid = l->ValidWordList();
    std::string two;
    for (std::size_t i = 0; i < letters.size() && two.empty(); ++i) {
      for (std::size_t j = 0; j < letters.size() && two.empty(); ++j) {
        const std::string w = letters[i] + letters[j];
        if (i != j && std::find(answers.begin(), answers.end(), w) == answers.end() &&
            std::find(valid.begin(), valid.end(), w) == valid.end()) {
          two = w;
        }
      }
    }
    ASSERT_FALSE(two.empty()) << "every pair of letters is a word on level " << index + 1;
    check().minimumLetterAlert->setActive(false);
    EXPECT_EQ(check().CheckAnswer(two), Result::Wrong);
    frames(1);
    EXPECT_EQ(check().minimumLetterAlert->activeSelf(), c.alert) << "level " << index + 1;
  }
}

TEST_F(AnswerCheckTest, AnExtraWordFoundInOneLevelIsAlreadyFoundInAnotherOfTheSubWorld) {
  const PlayedLevel& p = playedLevel();
  EXPECT_EQ(check().CheckAnswer(p.shared), Result::Extra);
  frames(1);
  // A later level lists the same word; visited afterwards it leaves it out of
  // its own list, and connecting it there only says it was found.
  unlockTo(p.sharedWith);
  open(p.sharedWith);
  const auto& valid = WordRegion::instance->validWords;
  ASSERT_NE(std::find(valid.begin(), valid.end(), p.shared), valid.end());
  const auto own = Prefs::GetLevelExtraWords(0, 0, p.sharedWith);
  EXPECT_FALSE(own.empty());
  EXPECT_EQ(std::find(own.begin(), own.end(), p.shared), own.end());
  EXPECT_EQ(check().CheckAnswer(p.shared), Result::AlreadyFound);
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
  EXPECT_EQ(bar.progressText->logicalText(), "۵ از ۵");
  ASSERT_EQ(ExtraWord::ClaimBar(), 5);
  EXPECT_EQ(bar.extraProgress->target, static_cast<float>(ExtraWord::BarGoal()));
  EXPECT_EQ(bar.extraProgress->target, 10.f) << "the raised goal, not the first one";
  EXPECT_EQ(bar.progressText->logicalText(), "۰ از ۱۰");
  ASSERT_NE(bar.levelText, nullptr);
  EXPECT_EQ(bar.levelText->logicalText(),
            "این مرحله: ۰ از " + text::displayNumber(ExtraWord::instance->levelExtraWordsNumber));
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

// After the levels are regenerated, a level's stored extra-word list from the
// older assets is built again; one that still fits is kept.
class StoredExtraListTest : public PlayTest {};

TEST_F(StoredExtraListTest, AListFromOlderAssetsIsBuiltAgainAndOneThatFitsIsKept) {
  const PlayedLevel& p = playedLevel();
  ASSERT_GE(p.index, 0);
  unlockTo(p.index);
  struct Case {
    const char* what;
    std::vector<std::string> stored;
    std::vector<std::string> after;
    bool logged;
  } cases[] = {
      {"a word the level no longer has", {p.valid[0], "کهنهواژه"}, p.valid, true},
      {"a word that is now a board word", {p.answers[0]}, p.valid, true},
      {"a list that still fits", {p.valid[0]}, {p.valid[0]}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Prefs::SetLevelExtraWords(0, 0, p.index, c.stored);
    testsupport::LogCapture log;
    open(p.index);
    EXPECT_EQ(Prefs::GetLevelExtraWords(0, 0, p.index), c.after);
    EXPECT_EQ(log.contains("no longer fits"), c.logged);
  }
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
