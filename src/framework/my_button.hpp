#pragma once

#include <string>

#include "engine/component.hpp"
#include "framework/dialog_type.hpp"

namespace engine {
class Button;
class Image;
class Node;
}  // namespace engine

namespace quillo {

// The base of the button components: on the engine Button of the same node it
// registers OnButtonClick, which plays the default click.
class MyButton : public engine::Component {
 public:
  virtual void OnButtonClick();

  void awake() override;

 protected:
  engine::Button* button_ = nullptr;
};

// Shows the pause dialog over whatever is up.
class ButtonPause : public MyButton {
 public:
  void OnButtonClick() override;
};

// Opens a dialog with the option set on the button.
class ButtonOpenDialog : public MyButton {
 public:
  ButtonOpenDialog(DialogType type, DialogShow show) : dialogType(type), dialogShow(show) {}
  DialogType dialogType;
  DialogShow dialogShow;
  void OnButtonClick() override;
};

// Opens the game's store page for a rating.
class ButtonRate : public MyButton {
 public:
  void OnButtonClick() override;
};

// A two-state button: each click flips isOn and shows the matching picture
// (or the switch colours of the look, while the art is missing) on its image.
class TButton : public MyButton {
 public:
  bool isOn = true;
  std::string on;
  std::string off;
  // A child that slides to the right end while on, to the left while off.
  engine::Node* knob = nullptr;

  // What the switch is for, in logical Persian; the driver reads it with the state.
  std::string caption;

  void OnButtonClick() override;
  // Runs after a click flipped the state.
  virtual void OnToggled(bool /*now_on*/) {}
  // Shows the current state.
  void Refresh();
  // Follows the high-contrast switch.
  void update() override;

  void start() override;

 private:
  int contrast_seen_ = -1;
};

// The sound switch: starts at the stored setting; a click stores the new one
// and mutes or unmutes the effects at once.
class ButtonSoundToggle : public TButton {
 public:
  void start() override;
  void OnToggled(bool now_on) override;
};

// The music switch: a click stops the music at once or starts the current
// track again.
class ButtonMusicToggle : public TButton {
 public:
  void start() override;
  void OnToggled(bool now_on) override;
};

// The display switches of the settings dialog; each click stores at once.
class ButtonHighContrastToggle : public TButton {
 public:
  void start() override;
  void OnToggled(bool now_on) override;
};

class ButtonLeftHandedToggle : public TButton {
 public:
  void start() override;
  void OnToggled(bool now_on) override;
};

class ButtonReducedMotionToggle : public TButton {
 public:
  void start() override;
  void OnToggled(bool now_on) override;
};

// The reminders switch: off until the player turns it on.
class ButtonRemindersToggle : public TButton {
 public:
  void start() override;
  void OnToggled(bool now_on) override;
};

// Steps the text size normal, large, largest and round again; its Text child
// shows the size chosen.
class ButtonTextSize : public MyButton {
 public:
  std::string caption;
  engine::Node* value = nullptr;

  void OnButtonClick() override;
  void Refresh();
  void start() override;
};

}  // namespace quillo
