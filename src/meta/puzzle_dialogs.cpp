/*
 * Joins the puzzle to the dialog system: it registers dialog templates, fills the puzzle's hooks
 * and offers the level-up prize. The hooks look up DialogController::instance when they are
 * called, not when they are installed, so they use whichever manager is current. The prize is
 * offered through a watcher component, whose onEnable leads to ShowLevelUpPrizeIfPending.
 */
#include "meta/puzzle_dialogs.hpp"

#include <spdlog/spdlog.h>

#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "meta/dialog_controller.hpp"
#include "meta/dialog_templates.hpp"
#include "meta/extra_word_dialog.hpp"
#include "meta/level_up_dialog.hpp"
#include "meta/sound.hpp"
#include "meta/win_dialog.hpp"
#include "player/game_data_controller.hpp"
#include "puzzle/answer_check.hpp"
#include "puzzle/extra_word.hpp"
#include "puzzle/level_intro.hpp"

namespace quillo {
namespace {

DialogController* dialogs() {
  return DialogController::instance;
}

void show(DialogType type, DialogShow mode) {
  if (DialogController* d = dialogs()) {
    d->ShowDialog(type, mode);
  } else {
    spdlog::warn("puzzle: no dialog manager for {}", dialogTypeName(type));
  }
}

// Offers the pending level-up prize each time its scene is entered.
class LevelUpPrizeWatcher : public engine::Component {
 public:
  void onEnable() override {
    // The check runs after this onEnable has returned, not inside it. If either controller is
    // still null by then, no offer is made until the watcher is enabled again.
    invoke(
        "Offer", [] { ShowLevelUpPrizeIfPending(); }, 0.1);
  }
};

}  // namespace

void RegisterPuzzleDialogTemplates() {
  DialogTemplates::Register(DialogType::Win, makeWinDialog);
  DialogTemplates::Register(DialogType::ExtraWord, makeExtraWordDialog);
  DialogTemplates::Register(DialogType::levelExtraWord, makeLevelExtraWordDialog);
  DialogTemplates::Register(DialogType::UserLevel, makeLevelUpPrizeDialog);
}

bool ShowLevelUpPrizeIfPending() {
  GameDataController* g = GameDataController::instance;
  DialogController* d = dialogs();
  // The flag is only read here, so a prize stays pending, and is offered again on a later scene
  // entry, until other code clears it.
  if (g == nullptr || d == nullptr || !g->hasLevelUpReward) {
    return false;
  }
  // The open dialogs are searched first and the manager is asked afterwards; a yes from either
  // keeps a second prize dialog from being stacked.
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

void AddLevelUpPrizeWatcher(engine::Scene& scene) {
  scene.root().addChild("LevelUpPrizeWatcher").addComponent<LevelUpPrizeWatcher>();
}

// Each hook is a plain assignment, so a second call replaces the hooks instead of adding to them.
void InstallPuzzleDialogHooks() {
  AnswerCheck::showSpinWheel = [] { show(DialogType::SpinWheel, DialogShow::REPLACE_CURRENT); };
  AnswerCheck::winMenuShowing = [] {
    DialogController* d = dialogs();
    if (d == nullptr) {
      return false;
    }
    for (const Dialog* open : d->dialogs()) {
      if (open->dialogType == DialogType::Win) {
        return true;
      }
    }
    return d->IsDialogShowing(DialogType::Win);
  };
  ExtraWord::showExtraWordDialog = [] {
    Sound::Effect(Sound::Others::Button);
    show(DialogType::ExtraWord, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  };
  PreLevelInfo::showHelpDialog = [] { show(DialogType::HowtoPlay, DialogShow::REPLACE_CURRENT); };
}

}  // namespace quillo
