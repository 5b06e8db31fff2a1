#include "puzzle/main_controller.hpp"

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "player/game_state.hpp"
#include "puzzle/pan.hpp"
#include "puzzle/puzzle_hooks.hpp"
#include "puzzle/utils.hpp"
#include "puzzle/word_region.hpp"
#include "text/digits.hpp"

namespace quillo {

std::string MainController::LevelLabel(int levelIndex) {
  return "LEVEL " + text::displayNumber(levelIndex + 1);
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
  StartLevel();
}

bool MainController::StartLevel() {
  if (!PuzzleHooks::CoinCheck()) {
    spdlog::warn("puzzle: the coin check failed; no level is loaded");
    return false;
  }
  world = GameState::currentWorld.get();
  subWorld = GameState::currentSubWorld.get();
  level = GameState::currentLevel.get();

  std::optional<GameLevel> loaded = Utils::Load(world, subWorld, level);
  if (!loaded) {
    // Nothing has been written yet: the wheel order and the progress stay as they were.
    spdlog::error("puzzle: level {} cannot be played; back to the map", level + 1);
    PuzzleHooks::BackToMap();
    return false;
  }
  gameLevel = *loaded;

  if (pan) {
    pan->Load(gameLevel, world, subWorld, level);
  }
  if (wordRegion) {
    wordRegion->Load(gameLevel);
  }
  if (PuzzleHooks::setThisLevelExtraWords) {
    PuzzleHooks::setThisLevelExtraWords(gameLevel);
  }
  lettersNumber = gameLevel.NumLetters();

  if (introOverlay) {
    introOverlay->setActive(false);
    invoke(
        "ShowIntro", [this] { introOverlay->setActive(true); }, kIntroDelaySec);
  }
  if (levelNumText) {
    const std::string label = LevelLabel(level);
    levelNumText->setText(label, label);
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
  isGameComplete = true;
  invoke(
      "ShowWin",
      [] {
        PuzzleHooks::ShowWinDialog();
        PuzzleHooks::PlaySound("Win", 1.f);
      },
      kWinDialogDelaySec);
}

void MainController::update() {
  if (engine::App::get().input().backPressed() && !PuzzleHooks::DialogShowing()) {
    PuzzleHooks::ShowPauseDialog();
  }
}

}  // namespace quillo
