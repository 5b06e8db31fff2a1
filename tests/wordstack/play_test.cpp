#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/scene.hpp"
#include "engine/ui/text.hpp"
#include "framework/scene_framework.hpp"
#include "framework/scene_table.hpp"
#include "platform/settings.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "support/temp_data_dir.hpp"
#include "text/utf8.hpp"
#include "wordstack/game_controller.hpp"
#include "wordstack/game_manager.hpp"
#include "wordstack/grid_handler.hpp"
#include "wordstack/wordstack_scene.hpp"

namespace quillo::wordstack {
namespace {

// True when the words can all be removed from the board in some order.
bool clearable(const BoardData& board, const std::vector<std::string>& words) {
  if (words.empty()) {
    return true;
  }
  // Depth-first search: each readable word is removed from a copy of the board and the rest is
  // tried again. The order matters because a removal changes which words can be read next, so one
  // dead end does not settle the answer.
  for (const auto& w : findSelectableWords(board, words)) {
    BoardData next = board;
    removeWord(next, w.cells());
    std::vector<std::string> rest;
    for (const auto& x : words) {
      if (x != w.word) {
        rest.push_back(x);
      }
    }
    if (clearable(next, rest)) {
      return true;
    }
  }
  return false;
}

// The word-stack scene on an app without a window and a temp profile whose
// settings are committed at the end of every frame, as the game does.
class WordStackPlay : public ::testing::Test {
 protected:
  void SetUp() override { startApp(); }
  void TearDown() override {
    // The app goes before the player data, the reverse of the order in startApp, so the scene
    // never outlives the data it was started with.
    app_.reset();
    player_.reset();
  }
  void startApp() {
    player_ =
        std::make_unique<GameDataController>(GameDataController::Options{.data_dir = data_.path()});
    engine::AppConfig cfg;
    cfg.video = false;
    const char* dir = std::getenv("QUILLO_ASSET_DIR");
    cfg.asset_dir = dir ? dir : "assets";
    app_ = std::make_unique<engine::App>(cfg);
    app_->addEndOfFrameHook([] { platform::Settings::current().commitPending(); });
    app_->scenes().registerScene(
        kLexoraScene, kLexoraSceneName,
        withSceneFramework(BuildWordStackScene, kLexoraSceneName, Music::Type::WordStack));
    // loadScene only queues the scene. processPendingLoads brings it up now, so gm() and gc() have
    // something to return.
    app_->scenes().loadScene(kLexoraScene);
    app_->scenes().processPendingLoads();
    frames(3);
  }
  // Stops as a killed process would: what the last frame committed survives.
  void kill() {
    // Uncommitted settings are thrown away before the app closes and again after it, so that
    // neither old pending writes nor those made during the shutdown reach the profile.
    platform::Settings::current().discardPending();
    app_.reset();
    platform::Settings::current().discardPending();
    player_.reset();
    data_.crashAndReopen();
    startApp();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(1.0 / 60.0);
    }
  }
  // The board is made on a thread: wait on the wall clock.
  void settle() {
    // The limit turns a board that never arrives into a failed assertion below instead of a hung
    // test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((gc().BoardPending() || gc().ShufflePending() || gc().grid->IsMoving()) &&
           std::chrono::steady_clock::now() < deadline) {
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Runs even when there was nothing to wait for, so a change made just before settle() gets at
    // least one frame and is committed.
    frames(1);
    ASSERT_FALSE(gc().BoardPending());
    ASSERT_FALSE(gc().ShufflePending());
  }
  void startLevel(int n) {
    // A failed ASSERT in a helper leaves only that helper, and the calling test goes on.
    ASSERT_TRUE(gm().StartLevel(n));
    settle();
  }
  std::vector<std::string> unfound() {
    std::vector<std::string> out;
    for (const auto& w : gc().Level()->Words()) {
      if (!gc().Save()->foundLevelWords.count(w)) {
        out.push_back(w);
      }
    }
    return out;
  }
  // Finds one readable word that keeps the rest clearable (as a player would).
  void findOneWord() {
    const auto words = unfound();
    const BoardData& board = *gc().Save()->boardData;
    std::vector<SelectableWord> sel = gc().Selectable();
    ASSERT_FALSE(sel.empty());
    // The first readable word is the fallback if no choice keeps the rest clearable.
    SelectableWord pick = sel.front();
    for (const auto& w : sel) {
      BoardData next = board;
      removeWord(next, w.cells());
      std::vector<std::string> rest;
      for (const auto& x : words) {
        if (x != w.word) {
          rest.push_back(x);
        }
      }
      if (clearable(next, rest)) {
        pick = w;
        break;
      }
    }
    gc().OnWordSelected(pick.word, pick.cells());
    ASSERT_EQ(gc().LastJudgement(), GameController_::Judgement::Found) << pick.word;
    settle();
  }
  void clearLevel() {
    // The bound ends the loop when findOneWord fails and finds nothing. The board is tested as
    // well, because findOneWord reads it without checking.
    for (int guard = 0; guard < 20 && !unfound().empty() && gc().Save()->boardData; ++guard) {
      findOneWord();
    }
  }
  int coins() { return player_->coins.get(); }
  std::string anExtraWord() {
    for (const auto& w : gm().ExtraWords) {
      // At least three letters, since shorter words are judged invalid even when they are in the
      // list. The result is empty if no word fits.
      if (text::codePointLength(w) >= 3 && !gc().Level()->IsWordInLevel(w)) {
        return w;
      }
    }
    return {};
  }
  GameManager_& gm() { return *GameManager_::instance; }
  GameController_& gc() { return *GameController_::instance; }

  // Declared first so that it is destroyed last, after the player data and the app that use its
  // folder.
  testsupport::TempDataDir data_;
  std::unique_ptr<GameDataController> player_;
  std::unique_ptr<engine::App> app_;
};

TEST_F(WordStackPlay, EachHintChargesItsOwnPriceOnceApplied) {
  startLevel(1);
  const int start = coins();
  const int hint_coin = CurrencyHandler::GetHintCoin();
  ASSERT_TRUE(gm().UseHint("letter"));
  EXPECT_EQ(coins(), start - (hint_coin + 40));
  EXPECT_EQ(gc().Save()->letterHints.size(), 1u);
  ASSERT_TRUE(gm().UseHint("tile"));
  // With a hint coin of 50 the letter hint costs 90 and the tile hint 75, so 165 coins are gone by
  // now.
  EXPECT_EQ(coins(), start - (hint_coin + 40) - (hint_coin + hint_coin / 2));
  ASSERT_EQ(gc().Save()->tileHints.size(), 1u);
  // The marked tile is the hinted word's first letter where it lies now.
  const auto& [word, count] = *gc().Save()->tileHints.begin();
  EXPECT_EQ(count, 0);
  for (const auto& w : gc().Selectable()) {
    if (w.word == word) {
      const CellPos p = w.cellOfLetter(0);
      const auto& cell =
          gc().grid->Cells()[static_cast<std::size_t>(p.row)][static_cast<std::size_t>(p.col)];
      ASSERT_TRUE(cell.letterTile);
      ASSERT_TRUE(cell.letterTile->child("HintMark"));
      EXPECT_TRUE(cell.letterTile->child("HintMark")->activeSelf());
    }
  }
  const int before_shuffle = coins();
  // A copy, because the shuffle replaces the board in the save.
  const BoardData old_board = *gc().Save()->boardData;
  ASSERT_TRUE(gm().UseHint("shuffle"));
  EXPECT_EQ(coins(), before_shuffle) << "nothing is charged before the new board exists";
  settle();
  EXPECT_EQ(coins(), before_shuffle - hint_coin);
  // Multisets, so a letter that occurs twice must still occur twice. Blank cells are left out
  // because their positions may change.
  std::multiset<char32_t> a, b;
  for (const auto& row : old_board.board) {
    for (char32_t c : row) {
      if (c) {
        a.insert(c);
      }
    }
  }
  for (const auto& row : gc().Save()->boardData->board) {
    for (char32_t c : row) {
      if (c) {
        b.insert(c);
      }
    }
  }
  EXPECT_EQ(a, b) << "a shuffle keeps the letters";
}

TEST_F(WordStackPlay, AHintThatCannotBePaidOrAppliedCostsNothing) {
  startLevel(1);
  // Too few coins: the price checked is the price charged (90, not 50).
  CurrencyController::SpendCoins(coins() - 60);
  ASSERT_EQ(coins(), 60);
  EXPECT_FALSE(gm().UseHint("letter"));
  EXPECT_EQ(coins(), 60);
  EXPECT_TRUE(gc().Save()->letterHints.empty());
  EXPECT_FALSE(gm().UseHint("nope")) << "an unknown hint";
  EXPECT_EQ(coins(), 60);

  // Every letter shown: one more letter hint finds nothing and is free.
  ASSERT_TRUE(CurrencyController::GrantCoins(5000));
  int letters = 0;
  for (const auto& w : gc().Selectable()) {
    letters += w.length;
  }
  int applied = 0;
  while (gm().UseHint("letter") && applied < 100) {
    ++applied;
  }
  EXPECT_EQ(applied, letters);
  const int after = coins();
  EXPECT_FALSE(gm().UseHint("letter"));
  EXPECT_EQ(coins(), after);
}

// A careless player (always the first readable word) with no coins plays on
// until a board has no readable word: that board offers a free shuffle, also
// after a restart, and the shuffle takes no coins.
TEST_F(WordStackPlay, ADeadBoardIsShuffledForFreeEvenWithNoCoins) {
  int level = 0;
  bool dead = false;
  for (int n = 1; n <= 40 && !dead; ++n) {
    startLevel(n);
    level = n;
    if (n == 1) {
      CurrencyController::SpendCoins(coins());
    }
    while (gm().LastCompletedLevel() < n) {
      if (gc().Selectable().empty()) {
        dead = true;
        break;
      }
      const SelectableWord w = gc().Selectable().front();
      gc().OnWordSelected(w.word, w.cells());
      settle();
    }
    frames(60);
  }
  ASSERT_TRUE(dead) << "no board died in forty levels";
  const int purse = coins();
  ASSERT_LT(purse, GameManager_::HintPrice("shuffle"));
  EXPECT_TRUE(gc().ShuffleIsFree());
  ASSERT_TRUE(gc().shufflePriceLabel);
  EXPECT_EQ(gc().shufflePriceLabel->logicalText(), "رایگان") << "offered as free";
  frames(2);
  kill();
  startLevel(level);
  ASSERT_TRUE(gc().Selectable().empty()) << "the dead board was restored";
  EXPECT_TRUE(gc().ShuffleIsFree()) << "and still offers its way out";
  ASSERT_TRUE(gm().UseHint("shuffle"));
  settle();
  EXPECT_FALSE(gc().Selectable().empty()) << "the new board can be read";
  EXPECT_FALSE(gc().ShuffleIsFree());
  EXPECT_EQ(coins(), purse) << "nothing was charged";
  clearLevel();
  EXPECT_EQ(gm().LastCompletedLevel(), level);
}

TEST_F(WordStackPlay, LevelsOpenOneAfterAnother) {
  EXPECT_FALSE(gm().IsLevelLocked(1));
  EXPECT_TRUE(gm().IsLevelLocked(2));
  EXPECT_FALSE(gm().StartLevel(2)) << "a locked level is refused, not only its button";
  startLevel(1);
  clearLevel();
  EXPECT_EQ(gm().LastCompletedLevel(), 1);
  EXPECT_FALSE(gm().IsLevelLocked(2));
  EXPECT_TRUE(gm().IsLevelLocked(3));
  EXPECT_EQ(CurrencyHandler::GetLastLevelCompletedWordStack(), 1);
}

TEST_F(WordStackPlay, AReplayKeepsItsExtraWordsAndNothingElse) {
  startLevel(1);
  const std::string extra = anExtraWord();
  ASSERT_FALSE(extra.empty());
  // The score is read again after each stage, so every difference below covers one stage only.
  const int score0 = CurrencyHandler::GetUserWordStackScore();
  gc().OnWordSelected(extra, {});
  EXPECT_EQ(gc().LastJudgement(), GameController_::Judgement::Extra);
  EXPECT_EQ(CurrencyHandler::GetUserWordStackScore() - score0,
            static_cast<int>(text::codePointLength(extra)))
      << "the score counts letters, not bytes";
  gc().OnWordSelected(extra, {});
  EXPECT_EQ(gc().LastJudgement(), GameController_::Judgement::ExtraAgain);
  int letters = 0;
  for (const auto& w : gc().Level()->Words()) {
    letters += static_cast<int>(text::codePointLength(w));
  }
  const int score1 = CurrencyHandler::GetUserWordStackScore();
  clearLevel();
  EXPECT_EQ(CurrencyHandler::GetUserWordStackScore() - score1, letters)
      << "the frontier level's words score";
  const int score2 = CurrencyHandler::GetUserWordStackScore();

  // Entering a finished level again clears its found words and hints but keeps its extra words, so
  // the same extra word cannot score twice.
  startLevel(1);
  EXPECT_TRUE(gc().Save()->foundLevelWords.empty());
  EXPECT_TRUE(gc().Save()->letterHints.empty());
  EXPECT_TRUE(gc().Save()->boardData) << "a fresh board";
  EXPECT_EQ(gc().Save()->foundExtraWords, (std::set<std::string>{extra}));
  gc().OnWordSelected(extra, {});
  EXPECT_EQ(gc().LastJudgement(), GameController_::Judgement::ExtraAgain);
  clearLevel();
  EXPECT_EQ(CurrencyHandler::GetUserWordStackScore(), score2) << "a replay scores no level words";
  EXPECT_EQ(gm().LastCompletedLevel(), 1);
}

TEST_F(WordStackPlay, ShortAndUnknownWordsAreInvalid) {
  startLevel(1);
  std::string two;
  for (const auto& w : gm().ExtraWords) {
    if (text::codePointLength(w) == 2 && !gc().Level()->IsWordInLevel(w)) {
      two = w;
      break;
    }
  }
  // The list may hold no two-letter word outside the level, in which case this part is passed
  // over.
  if (!two.empty()) {
    gc().OnWordSelected(two, {});
    EXPECT_EQ(gc().LastJudgement(), GameController_::Judgement::Invalid) << "two letters: " << two;
  }
  // Long enough to count, so it is refused for being in neither list.
  gc().OnWordSelected("qqq", {});
  EXPECT_EQ(gc().LastJudgement(), GameController_::Judgement::Invalid);
  EXPECT_EQ(gm().ExtraWordsCounter(), 0);
}

TEST_F(WordStackPlay, AKilledGameKeepsEveryFoundWordAndHint) {
  startLevel(1);
  findOneWord();
  ASSERT_TRUE(gm().UseHint("letter"));
  // One frame commits the hint, the last change before the kill.
  frames(1);
  // Copied, because the kill destroys the controller that owns the save.
  const LevelSaveData seen = *gc().Save();
  const int seen_coins = coins();
  kill();
  startLevel(1);
  EXPECT_EQ(gc().Save()->foundLevelWords, seen.foundLevelWords);
  EXPECT_EQ(gc().Save()->letterHints, seen.letterHints);
  EXPECT_EQ(gc().Save()->boardData, seen.boardData) << "the same board, as it was left";
  EXPECT_EQ(coins(), seen_coins);
}

TEST_F(WordStackPlay, ABadSaveStartsTheModeAfreshWithoutTouchingCoins) {
  // Valid JSON, but the coin count is text, so the whole save is refused.
  CurrencyHandler::SetWordStackLevels(R"({"game_manager": {"num_coins": "lots"}})");
  CurrencyHandler::SetLastLevelCompletedWordStack(3);
  // Commits both settings, which the kill would otherwise discard.
  frames(1);
  const int coins_before = coins();
  kill();
  EXPECT_EQ(gm().LastCompletedLevel(), 3) << "progress comes from its own counter";
  EXPECT_EQ(coins(), coins_before);
  EXPECT_EQ(platform::Settings::current().obscured().getString("WordStackLevelRejected"),
            R"({"game_manager": {"num_coins": "lots"}})")
      << "the bad text is kept aside";
  // Level 4 opens because the separate counter says that 3 is done, although the save itself was
  // refused.
  startLevel(4);
  EXPECT_TRUE(gc().Save()->boardData);
}

}  // namespace
}  // namespace quillo::wordstack
