#include "framework/dialog.hpp"

#include <spdlog/spdlog.h>

#include "engine/animator.hpp"
#include "engine/node.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "framework/persian_label.hpp"
#include "framework/sound.hpp"

namespace quillo {
namespace {

// Searches depth first, so a match deep in an earlier child wins over a later sibling.
engine::Node* findNamed(engine::Node& node, std::string_view name) {
  for (const auto& ch : node.children()) {
    if (ch->name() == name) {
      return ch.get();
    }
    if (engine::Node* n = findNamed(*ch, name)) {
      return n;
    }
  }
  return nullptr;
}

}  // namespace

void Dialog::awake() {
  if (!instance) {
    instance = this;
  }
  if (!anim) {
    anim = node().getComponent<engine::Animator>();
  }
}

// Runs for any destruction, so onDialogCompleteClosed is raised even for a dialog that was never
// closed.
void Dialog::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
  OnDialogCompleteClosed();
  onDialogCompleteClosed.Raise();
}

engine::Text* Dialog::findText(const char* name) {
  engine::Node* n = findNamed(node(), name);
  return n ? n->getComponent<engine::Text>() : nullptr;
}

engine::Text* Dialog::title() {
  // Only a successful lookup is cached; a missing node is searched for again on the next call.
  if (!title_) {
    title_ = findText("Title");
  }
  return title_;
}

engine::Text* Dialog::message() {
  if (!message_) {
    message_ = findText("Message");
  }
  return message_;
}

void Dialog::SetTitle(std::string_view logical) {
  if (engine::Text* t = title()) {
    setPersianText(*t, logical);
  }
}

void Dialog::SetMessage(std::string_view logical) {
  if (engine::Text* t = message()) {
    setPersianText(*t, logical);
    if (isShowing) {
      message_fit_.apply(node());
    }
  }
}

bool Dialog::IsIdle() const {
  return anim && anim->isInState(kIdleState);
}

void Dialog::Show() {
  node().setActive(true);
  // Laid out for the text size of this showing.
  message_fit_.apply(node());
  if (!anim) {
    // Without an animator there is nothing to wait for: the dialog is up.
    isShowing = true;
    onDialogOpened.Raise(*this);
    return;
  }
  if (IsIdle()) {
    isShowing = true;
    anim->setTrigger(kShowTrigger);
    onDialogOpened.Raise(*this);
  }
}

void Dialog::Hide() {
  node().setActive(false);
  isShowing = false;
}

void Dialog::Close() {
  if (!isShowing) {
    return;
  }
  // Cleared before the events go out, so a handler that calls Close again returns at once.
  isShowing = false;
  // Taps go through a dialog on its way out to whatever is beneath it.
  if (auto* group = node().getComponent<engine::CanvasGroup>()) {
    group->blocksRaycasts = false;
    group->interactable = false;
  }
  double hide_sec = (anim && !hidingAnimation.empty()) ? anim->clipLength(hidingAnimation) : 0.0;
  // The hide trigger is used from Idle only. A dialog closed while its show clip still runs, or
  // one with no hide clip, is destroyed without the wait.
  if (IsIdle() && hide_sec > 0.0) {
    anim->setTrigger(kHideTrigger);
    startRoutine(destroyAfter(hide_sec));
  } else {
    node().destroy();
  }
  Sound::Effect(Sound::Others::close);
  onDialogClosed.Raise(*this);
}

engine::Routine Dialog::destroyAfter(double delay_sec) {
  // Real time: a paused game (time scale 0) must still be able to close dialogs.
  co_await engine::waitRealSeconds(delay_sec);
  node().destroy();
}

void Dialog::PlayButton() {
  Sound::Click();
}

void Dialog::OnCloseButton() {
  PlayButton();
  onButtonCloseClicked.Raise(*this);
  Close();
}

// The callback runs before Close, so it still finds this dialog showing.
void YesNoDialog::OnYesClick() {
  if (onYesClick) {
    onYesClick();
  }
  PlayButton();
  Close();
}

void YesNoDialog::OnNoClick() {
  if (onNoClick) {
    onNoClick();
  }
  PlayButton();
  Close();
}

void OkDialog::OnOkClick() {
  PlayButton();
  if (onOkClick) {
    onOkClick();
  }
  PlayButton();
  Close();
}

}  // namespace quillo
