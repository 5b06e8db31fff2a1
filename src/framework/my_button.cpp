#include "framework/my_button.hpp"

#include "engine/node.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/display_settings.hpp"
#include "framework/music.hpp"
#include "framework/persian_label.hpp"
#include "framework/rating.hpp"
#include "framework/reminders.hpp"
#include "framework/sound.hpp"
#include "framework/wrapper_flags.hpp"

namespace quillo {

// Without an engine Button on the node nothing is registered and button_ stays null, which is why
// the Refresh methods test it.
void MyButton::awake() {
  button_ = node().getComponent<engine::Button>();
  if (button_) {
    button_->addListener([this] { OnButtonClick(); });
  }
}

void MyButton::OnButtonClick() {
  Sound::Click();
}

void ButtonPause::OnButtonClick() {
  MyButton::OnButtonClick();
  if (DialogController::instance) {
    DialogController::instance->ShowDialog(DialogType::Pause, DialogShow::REPLACE_CURRENT);
  }
}

void ButtonOpenDialog::OnButtonClick() {
  MyButton::OnButtonClick();
  if (DialogController::instance) {
    DialogController::instance->ShowDialog(dialogType, dialogShow);
  }
}

void ButtonRate::OnButtonClick() {
  MyButton::OnButtonClick();
  CUtils::RateGame();
}

void TButton::start() {
  Refresh();
}

void TButton::OnButtonClick() {
  MyButton::OnButtonClick();
  isOn = !isOn;
  Refresh();
  OnToggled(isOn);
}

void TButton::update() {
  // A changed generation means the display settings moved on since the last drawing. This also
  // redraws a switch whose own OnToggled changed them, since that runs after its Refresh.
  if (contrast_seen_ != DisplaySettings::Generation()) {
    Refresh();
  }
}

void TButton::Refresh() {
  // Recorded on each redraw, so update() does not redraw again every frame.
  contrast_seen_ = DisplaySettings::Generation();
  if (auto* img = node().getComponent<engine::Image>()) {
    const std::string& sprite = isOn ? on : off;
    img->sprite =
        sprite.empty() ? sprite : look::contrastArt(sprite, DisplaySettings::HighContrast());
    // With no sprite name the state is shown by colour alone; with one, the default colour
    // replaces any switch colour.
    img->color =
        sprite.empty() ? look::switchFace(isOn, DisplaySettings::HighContrast()) : engine::Color{};
  }
  if (button_) {
    button_->setLabel(caption + (isOn ? ": روشن" : ": خاموش"));
  }
  if (knob) {
    // Half the free width less a margin of 8: a switch 120 wide with a knob 40 wide gives 32, so
    // the knob sits at 32 or -32 from its anchor.
    float travel = (node().rect.sizeDelta.x - knob->rect.sizeDelta.x) / 2.f - 8.f;
    knob->rect.anchoredPosition.x = isOn ? travel : -travel;
  }
}

void ButtonSoundToggle::start() {
  // Set before TButton::start, which draws at once and would otherwise show the default, on.
  isOn = Sound::IsEnabled();
  TButton::start();
}

void ButtonSoundToggle::OnToggled(bool now_on) {
  if (Sound::instance) {
    Sound::instance->SetEnabled(now_on);
  } else {
    // No service holder in this scene: the choice is still kept.
    writeWrapperFlag(Sound::kEnabledKey, now_on);
  }
}

void ButtonMusicToggle::start() {
  isOn = Music::IsEnabled();
  TButton::start();
}

void ButtonMusicToggle::OnToggled(bool now_on) {
  if (Music::instance) {
    Music::instance->SetEnabled(now_on, true);
  } else {
    // Without a Music instance only the flag is written; Music reads it when it next changes
    // track.
    writeWrapperFlag(Music::kEnabledKey, now_on);
  }
}

void ButtonHighContrastToggle::start() {
  isOn = DisplaySettings::HighContrast();
  TButton::start();
}

void ButtonHighContrastToggle::OnToggled(bool now_on) {
  DisplaySettings::SetHighContrast(now_on);
}

void ButtonLeftHandedToggle::start() {
  isOn = DisplaySettings::LeftHanded();
  TButton::start();
}

void ButtonLeftHandedToggle::OnToggled(bool now_on) {
  DisplaySettings::SetLeftHanded(now_on);
}

void ButtonReducedMotionToggle::start() {
  isOn = DisplaySettings::ReducedMotion();
  TButton::start();
}

void ButtonReducedMotionToggle::OnToggled(bool now_on) {
  DisplaySettings::SetReducedMotion(now_on);
}

void ButtonRemindersToggle::start() {
  isOn = Reminders::On();
  TButton::start();
}

void ButtonRemindersToggle::OnToggled(bool now_on) {
  Reminders::SetOn(now_on);
}

void ButtonTextSize::start() {
  Refresh();
}

void ButtonTextSize::OnButtonClick() {
  MyButton::OnButtonClick();
  // Wraps after the third size: 0 to 1, 1 to 2, then 3 % 3 gives 0. The result is stored before
  // Refresh, which reads the setting back for the label and the value text.
  const int next = (static_cast<int>(DisplaySettings::GetTextSize()) + 1) % 3;
  DisplaySettings::SetTextSize(static_cast<TextSize>(next));
  Refresh();
}

void ButtonTextSize::Refresh() {
  const std::string_view size = textSizeCaption(DisplaySettings::GetTextSize());
  if (button_) {
    button_->setLabel(caption + ": " + std::string(size));
  }
  if (value) {
    if (auto* t = value->getComponent<engine::Text>()) {
      setPersianText(*t, size);
    }
  }
}

}  // namespace quillo
