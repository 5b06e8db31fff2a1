#include "puzzle/main_controller.hpp"

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "framework/back_key.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"
#include "levels/level_files.hpp"
#include "player/currency_handler.hpp"
#include "player/game_state.hpp"
#include "puzzle/extra_word.hpp"
#include "puzzle/pan.hpp"
#include "puzzle/puzzle_dialogs.hpp"
#include "puzzle/star_slide_controller.hpp"
#include "puzzle/word_region.hpp"
#include "text/digits.hpp"
#include "text/shaper.hpp"

namespace quillo {

// Levels count from 0 in the code and from 1 on screen, so index 0 is labelled 1.
std::string MainController::LevelLabel(int levelIndex) {
  return "مرحله " + std::to_string(levelIndex + 1);
}

void MainController::awake() {
  instance = this;
}

void MainController::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void MainController::start() {
  if (DialogController* d = DialogController::instance) {
    // The pause dialog stores the stars as they stand, so leaving or quitting
    // from it never loses them.
    d->onDialogsOpened = [d] {
      // The star controller is looked up when the callback runs, not when it is set, so it may
      // appear or go away in between.
      if (d->IsDialogShowing(DialogType::Pause) && StarSlideController::instance) {
        StarSlideController::instance->UpdateStars();
      }
    };
  }
  StartLevel();
}

bool MainController::StartLevel() {
  if (!CurrencyHandler::Alert()) {
    // The check has done its part on the coins; the level still opens, and the
    // player is told why the balance changed.
    spdlog::warn("puzzle: the coin check failed; the coins were reset, the level opens");
    invoke(
        "CoinCheckNotice",
        [] {
          if (DialogController* d = DialogController::instance) {
            d->ShowOkDialog(
                "سکه‌ها",
                "شمار سکه‌های شما درست نبود و دوباره شمرده "
                "شد.",
                nullptr, DialogShow::STACK);
          }
        },
        0.5);
  }
  world = GameState::currentWorld.get();
  subWorld = GameState::currentSubWorld.get();
  level = GameState::currentLevel.get();

  std::optional<GameLevel> loaded = Utils::Load(world, subWorld, level);
  if (!loaded) {
    // Nothing has been written yet: the wheel order and the progress stay as they were.
    spdlog::error("puzzle: level {} cannot be played; back to the map", level + 1);
    CUtils::LoadScene(kLevelMapScene, true);
    return false;
  }
  gameLevel = *loaded;

  if (pan) {
    pan->Load(gameLevel, world, subWorld, level);
  }
  if (wordRegion) {
    wordRegion->Load(gameLevel);
  }
  if (ExtraWord::instance) {
    ExtraWord::instance->SetThisLevelExtraWords(gameLevel);
  }
  lettersNumber = gameLevel.NumLetters();

  if (introOverlay) {
    introOverlay->setActive(false);
    invoke(
        "ShowIntro", [this] { introOverlay->setActive(true); }, kIntroDelaySec);
  }
  if (levelNumText) {
    const std::string label = LevelLabel(level);
    levelNumText->setText(text::persianDisplayFix(label), label);
  }
  SceneStatus::isGameLoadAfterWinLevel = false;
  SceneStatus::isGameLoadAfterPause = false;
  levelLoaded = true;
  spdlog::info("puzzle: level {} started ({} letters, {} board words)", level + 1, lettersNumber,
               gameLevel.AnswerList().size());
  return true;
}

void MainController::OnComplete() {
  if (isGameComplete) {
    return;
  }
  // Set before the delay begins, so a second call during those two seconds cannot queue another
  // win dialog and sound.
  isGameComplete = true;
  invoke(
      "ShowWin",
      [] {
        ShowWinDialog();
        Sound::Effect(Sound::Others::Win);
      },
      kWinDialogDelaySec);
}

void MainController::update() {
  if (BackKey::pending() && !PuzzleDialogShowing()) {
    ShowPauseDialog();
  }
}

}  // namespace quillo
