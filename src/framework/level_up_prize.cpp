/*
 * Opens the level-up prize dialog on the stack and returns true only if this call asked for it; a
 * missing controller, no pending reward or a UserLevel dialog already present gives false.
 */
#include "framework/level_up_prize.hpp"

#include "framework/dialog_controller.hpp"
#include "player/game_data_controller.hpp"

namespace quillo {
bool ShowLevelUpPrizeIfPending() {
  GameDataController* g = GameDataController::instance;
  DialogController* d = DialogController::instance;
  if (g == nullptr || d == nullptr || !g->hasLevelUpReward) {
    return false;
  }
  // The reward flag is not cleared here, so a repeated call relies on these checks to avoid a
  // second prize dialog.
  for (const Dialog* open : d->dialogs()) {
    if (open->dialogType == DialogType::UserLevel) {
      return false;
    }
  }
  if (d->IsDialogShowing(DialogType::UserLevel)) {
    return false;
  }
  d->ShowDialog(DialogType::UserLevel, DialogShow::STACK);
  return true;
}

}  // namespace quillo
