/*
 * Connects the puzzle to the scene's dialog manager: it registers the functions that make the
 * puzzle's dialogs, opens dialogs by type and answers whether one is up. The manager is looked up
 * afresh on each call, so a scene without one gets a log line or a plain false instead of a null
 * access.
 */
#include "puzzle/puzzle_dialogs.hpp"

#include <spdlog/spdlog.h>

#include "framework/back_key.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_templates.hpp"
#include "framework/sound.hpp"
#include "puzzle/extra_word_dialog.hpp"
#include "puzzle/level_up_dialog.hpp"
#include "puzzle/meaning_word.hpp"
#include "puzzle/star_slide_controller.hpp"
#include "puzzle/win_dialog.hpp"

namespace quillo {
namespace {

void show(DialogType type, DialogShow mode) {
  if (DialogController* d = DialogController::instance) {
    d->ShowDialog(type, mode);
  } else {
    spdlog::warn("puzzle: no dialog manager for {}", dialogTypeName(type));
  }
}

}  // namespace

void RegisterPuzzleDialogTemplates() {
  DialogTemplates::Register(DialogType::Win, makeWinDialog);
  DialogTemplates::Register(DialogType::ExtraWord, makeExtraWordDialog);
  DialogTemplates::Register(DialogType::levelExtraWord, makeLevelExtraWordDialog);
  DialogTemplates::Register(DialogType::UserLevel, makeLevelUpPrizeDialog);
  DialogTemplates::Register(DialogType::meaningWord, makeMeaningWordDialog);
}

bool PuzzleDialogShowing() {
  return DialogController::AnyDialogShowing() || BackKey::takenThisFrame();
}

// Looks through the manager's list of dialogs first, so a win dialog that is not the current one
// still counts, then asks the manager itself.
bool WinDialogShowing() {
  DialogController* d = DialogController::instance;
  if (d == nullptr) {
    return false;
  }
  for (const Dialog* open : d->dialogs()) {
    if (open->dialogType == DialogType::Win) {
      return true;
    }
  }
  return d->IsDialogShowing(DialogType::Win);
}

void ShowPauseDialog() {
  if (StarSlideController::instance) {
    StarSlideController::instance->UpdateStars();
  }
  // Checked before the back key is taken, so a scene that cannot open the dialog does not use up
  // the press.
  if (!DialogController::instance) {
    spdlog::warn("puzzle: no dialog manager in this scene for the pause dialog");
    return;
  }
  // The press that opened it must not also close it.
  BackKey::take();
  DialogController::instance->ShowDialog(DialogType::Pause, DialogShow::REPLACE_CURRENT);
}

void ShowWinDialog() {
  show(DialogType::Win, DialogShow::REPLACE_CURRENT);
}

void ShowSpinWheelDialog() {
  show(DialogType::SpinWheel, DialogShow::REPLACE_CURRENT);
}

void ShowExtraWordDialog() {
  // Played before the request, so the tap is heard even when another dialog keeps this one from
  // opening.
  Sound::Effect(Sound::Others::Button);
  show(DialogType::ExtraWord, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
}

void ShowHelpDialog() {
  show(DialogType::HowtoPlay, DialogShow::REPLACE_CURRENT);
}

}  // namespace quillo
