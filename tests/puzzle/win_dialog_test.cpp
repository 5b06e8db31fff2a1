#include "puzzle/win_dialog.hpp"

#include <memory>

#include "engine/ui/image.hpp"
#include "framework/framework_fixture.hpp"
#include "framework/scene_framework.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/level_completion.hpp"
#include "player/prefs.hpp"
#include "puzzle/answer_check.hpp"
#include "puzzle/puzzle_dialogs.hpp"
#include "puzzle/puzzle_play.hpp"
#include "puzzle/puzzle_scene.hpp"
#include "puzzle/star_slide_controller.hpp"

namespace frameworktest {
namespace {

using namespace quillo;

// The puzzle scene as the game registers it, with the player's data loaded.
class WinDialogTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    GameState::Reset();
    SceneStatus::Awake();
    player_ = std::make_unique<GameDataController>(
        GameDataController::Options{.data_dir = data_->path()});
    RegisterPuzzleDialogTemplates();
    app_->scenes().registerScene(kMainScene, kMainSceneName,
                                 withSceneFramework(
                                     [](engine::Scene& s) {
                                       BuildPuzzleScene(s);
                                       BuildPuzzlePlay(s);
                                     },
                                     kMainSceneName, Music::Type::Main_0));
  }
  void TearDown() override {
    app_.reset();
    player_.reset();
    GameState::Reset();
    FrameworkTest::TearDown();
  }
  // Plays level 1 (wheel ردس, board در | سرد) to its last word and waits
  // until the dialog has counted everything out.
  WinDialog& finishFirstLevel() {
    GameState::currentLevel = 0;
    start(kMainScene);
    frames(2);
    AnswerCheck::instance->CheckAnswer("در");
    AnswerCheck::instance->CheckAnswer("سرد");
    wait(2.1);
    EXPECT_EQ(stack(), std::vector<std::string>{"Win"});
    auto* d = dynamic_cast<WinDialog*>(dialogs().current);
    EXPECT_NE(d, nullptr);
    for (int i = 0; i < 600 && !d->sequenceDone; ++i) {
      frames(1);
    }
    EXPECT_TRUE(d->sequenceDone);
    wait(1.0);  // the last coin lands
    return *d;
  }
  std::unique_ptr<GameDataController> player_;
};

// A star is drawn whole and gold only when earned: as many as the record
// keeps; one on its way is small and faint.
TEST_F(WinDialogTest, OnlyTheEarnedStarsLookEarned) {
  WinDialog& d = finishFirstLevel();
  const int stored = StarSlideController::instance->starCount;
  int whole = 0;
  for (engine::Node* star : d.stars) {
    ASSERT_NE(star, nullptr);
    const auto* img = star->getComponent<engine::Image>();
    ASSERT_NE(img, nullptr);
    const bool looks_earned = star->rect.localScale.x == 1.f && img->color.a == 255;
    whole += looks_earned ? 1 : 0;
    if (!looks_earned) {
      EXPECT_LE(star->rect.localScale.x, 0.7f);
      EXPECT_LT(img->color.a, 255);
    }
  }
  EXPECT_EQ(whole, stored) << "the stars drawn whole are the stars stored";
}

TEST_F(WinDialogTest, PaysOneCoinPerLetterAndUnlocksOnceThoughPlayIsPressedTwice) {
  const int before = player_->coins.get();
  WinDialog& d = finishFirstLevel();
  EXPECT_EQ(d.coinsLanded, 3);
  EXPECT_EQ(player_->coins.get(), before + 3);
  EXPECT_EQ(Prefs::unlockedLevel(), 1);
  EXPECT_EQ(player_->lastLevelCompletedNumber.get(), 1);
  EXPECT_EQ(GameState::currentLevel.get(), 1);
  EXPECT_FALSE(player_->levelLock[1].get());

  auto* play = d.playButton->getComponent<engine::Button>();
  ASSERT_NE(play, nullptr);
  play->click();
  play->click();
  wait(1.0);
  EXPECT_EQ(sceneIndex(), kLevelMapScene);
  EXPECT_TRUE(SceneStatus::isGameLoadAfterWinLevel);
  EXPECT_EQ(SceneStatus::winLevelNum, 1);
  EXPECT_EQ(player_->coins.get(), before + 3);
  EXPECT_EQ(Prefs::unlockedLevel(), 1);
  EXPECT_EQ(player_->lastLevelCompletedNumber.get(), 1);
  EXPECT_EQ(LevelCompletion::PendingCoins(), 0);

  // Replaying the first level moves on to level 2 again but pays nothing.
  // (The map's level-up offer may be up; it does not matter here.)
  WinDialog& again = finishFirstLevel();
  EXPECT_FALSE(again.coinPrize);
  EXPECT_EQ(again.coinsLanded, 0);
  EXPECT_EQ(player_->coins.get(), before + 3);
  EXPECT_EQ(GameState::currentLevel.get(), 1);
}

// Leaving before every coin landed pays the rest at once.
TEST_F(WinDialogTest, CoinsInTheAirWhenPlayIsPressedArePaid) {
  const int before = player_->coins.get();
  GameState::currentLevel = 0;
  start(kMainScene);
  frames(2);
  AnswerCheck::instance->CheckAnswer("در");
  AnswerCheck::instance->CheckAnswer("سرد");
  wait(2.1 + 1.0);  // the dialog, then its first coin leaves
  auto* d = dynamic_cast<WinDialog*>(dialogs().current);
  ASSERT_NE(d, nullptr);
  EXPECT_LT(d->coinsLanded, 3);
  for (engine::Node* star : d->stars) {
    EXPECT_EQ(star->rect.localScale.x, 0.f) << "the stars fill only with the score count";
  }
  d->NextClick();
  wait(1.0);
  EXPECT_EQ(sceneIndex(), kLevelMapScene);
  EXPECT_EQ(player_->coins.get(), before + 3);
  EXPECT_TRUE(CurrencyHandler::Alert());
}

}  // namespace
}  // namespace frameworktest
