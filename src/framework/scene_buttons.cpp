/*
 * Turns button clicks and an optional key into scene changes. Each click handler runs MyButton's
 * handler first, then loads, reloads or asks.
 */
#include "framework/scene_buttons.hpp"

#include "engine/app.hpp"
#include "framework/back_key.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/scene_loading.hpp"

namespace quillo {

void ButtonPlay::OnButtonClick() {
  MyButton::OnButtonClick();
  CUtils::LoadScene(gotoIndex, useScreenFader);
}

void ButtonGotoScene::OnButtonClick() {
  MyButton::OnButtonClick();
  go();
}

void ButtonGotoScene::go() {
  CUtils::LoadScene(sceneIndex, useScreenFader);
}

void ButtonGotoScene::lateUpdate() {
  if (!useKeyCode || DialogController::AnyDialogShowing()) {
    return;
  }
  // This path calls go directly, so MyButton's click handling does not run for a key press.
  bool hit = keyCode == kBackKey ? BackKey::take() : engine::App::get().input().keyPressed(keyCode);
  if (hit) {
    go();
  }
}

void ButtonReplay::OnButtonClick() {
  MyButton::OnButtonClick();
  // Without a dialog manager the question cannot be shown, so the reload happens at once.
  if (!showConfirmDialog || !DialogController::instance) {
    CUtils::ReloadScene(useScreenFader);
    return;
  }
  // Copied so that the callback does not need this button when the player answers.
  bool fader = useScreenFader;
  DialogController::instance->ShowYesNoDialog(
      "", kConfirmText, [fader] { CUtils::ReloadScene(fader); }, nullptr, DialogShow::STACK);
}

}  // namespace quillo
