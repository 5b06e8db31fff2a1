/*
 * Runs the callbacks that the layers above have set, or a fallback where one is unset. Each
 * wrapper tests its hook first, because calling an empty std::function throws
 * std::bad_function_call.
 */
#include "puzzle/puzzle_hooks.hpp"

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "player/currency_handler.hpp"

namespace quillo {

void PuzzleHooks::PlaySound(std::string_view clip, float volume) {
  if (playSound) {
    playSound(clip, volume);
  }
}

void PuzzleHooks::PlayConnectClip(int letters) {
  if (playConnectClip) {
    playConnectClip(letters);
  }
}

bool PuzzleHooks::DialogShowing() {
  // The && stops at an unset hook, so the answer is then false.
  return isDialogShowing && isDialogShowing();
}

bool PuzzleHooks::RewardedVideoShowing() {
  return isRewardedVideoShowing && isRewardedVideoShowing();
}

void PuzzleHooks::ShowPauseDialog() {
  if (showPauseDialog) {
    showPauseDialog();
  } else {
    spdlog::info("puzzle: pause asked for, but no dialogs are set up");
  }
}

void PuzzleHooks::ShowWinDialog() {
  if (showWinDialog) {
    showWinDialog();
  } else {
    spdlog::info("puzzle: level complete, but no dialogs are set up");
  }
}

void PuzzleHooks::BackToMap() {
  if (backToMap) {
    backToMap();
    // A set hook takes over completely; the scene lookup below must not load the map a second
    // time.
    return;
  }
  engine::App* app = engine::App::instance();
  if (app && app->scenes().hasScene(1)) {
    app->scenes().loadScene(1);
  } else {
    spdlog::warn("puzzle: no level map to go back to");
  }
}

bool PuzzleHooks::CoinCheck() {
  return coinCheck ? coinCheck() : CurrencyHandler::Alert();
}

}  // namespace quillo
