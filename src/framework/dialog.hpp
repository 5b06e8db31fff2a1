#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "framework/dialog_type.hpp"
#include "framework/message_fit.hpp"
#include "player/event.hpp"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace quillo {

// The base of every modal dialog: one instance of an object template, shown
// through the DialogController, animated in with the "show" trigger and out
// with "hide", and destroyed once the hide clip has played. A dialog is never
// reused; each show makes a fresh copy of the template.
//
// Life: created inactive → Show (active, isShowing, "show") → optionally Hide
// (a STACK dialog went over it: inactive, still stacked) → Close (isShowing
// false, "hide") → destroyed after the clip, which raises onDialogCompleteClosed.
class Dialog : public engine::Component {
 public:
  static constexpr const char* kIdleState = "Idle";
  static constexpr const char* kShowTrigger = "show";
  static constexpr const char* kHideTrigger = "hide";

  // The first dialog that woke while none was set; cleared when it goes.
  static inline Dialog* instance = nullptr;

  // Found on the same node when it wakes, if not set.
  engine::Animator* anim = nullptr;
  // The clip whose length is the wait before the closed dialog is destroyed;
  // empty destroys it at once.
  std::string hidingAnimation = "Hide";
  // The text objects ShowYesNoDialog and ShowOkDialog fill (nodes named
  // "Title" and "Message" below the dialog), or null.
  engine::Text* title();
  engine::Text* message();

  Event<Dialog&> onDialogOpened;
  Event<Dialog&> onDialogClosed;
  Event<> onDialogCompleteClosed;
  Event<Dialog&> onButtonCloseClicked;

  DialogType dialogType = DialogType::Ok;
  bool enableEscape = true;
  bool isShowing = false;

  // Activates the dialog and plays its show animation when the animator rests.
  virtual void Show();
  // Starts closing: hide animation, close sound, onDialogClosed. Ignored unless showing.
  virtual void Close();
  // Deactivates the dialog without closing it (a stacked dialog went over it).
  void Hide();
  bool IsIdle() const;
  bool IsShowing() const { return isShowing; }
  // Plays the button click sound.
  void PlayButton();
  // Runs when the dialog's object is destroyed.
  virtual void OnDialogCompleteClosed() {}

  // Writes logical text into the title or message, shaped for display.
  void SetTitle(std::string_view logical);
  void SetMessage(std::string_view logical);

  // The close button of the template.
  void OnCloseButton();

  void awake() override;
  void onDestroy() override;

 private:
  engine::Routine destroyAfter(double delay_sec);
  engine::Text* findText(const char* name);

  engine::Text* title_ = nullptr;
  engine::Text* message_ = nullptr;
  MessageFit message_fit_;
};

// A dialog with a yes and a no button, each running its callback, if any, then
// playing the button sound and closing.
class YesNoDialog : public Dialog {
 public:
  std::function<void()> onYesClick;
  std::function<void()> onNoClick;

  virtual void OnYesClick();
  virtual void OnNoClick();
};

// A dialog with one button.
class OkDialog : public Dialog {
 public:
  std::function<void()> onOkClick;

  virtual void OnOkClick();
};

}  // namespace quillo
