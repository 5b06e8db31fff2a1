#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "player/event.hpp"

namespace quillo {

// The game's sound effects: button clicks and the other effects on the effect
// channel, and one looping effect. Lives on the persistent service holder, so
// there is one for the whole run. The switch is the wrapper setting
// "sound_enabled" (absent: on); turning it off mutes at once.
class Sound : public engine::Component {
 public:
  enum class Button { Default = 0 };
  enum class Others {
    Match = 0,
    Win = 1,
    Button = 2,
    ExtraMatch = 3,
    unComplete = 4,
    alert = 5,
    coin = 6,
    close = 7,
    levelUp = 8,
    Star1 = 9,
    Star2 = 10,
    Star3 = 11,
    vortex = 12,
    coinCollect = 13,
    thunderLight = 14,
    TwiceExtra = 15,
    prizeCoin = 16,
    tashviq = 17,
    fireBall = 18,
    Score = 19,
    tileSelected = 20,
    tileDeselected = 21,
    word_already_found = 22,
    word_correct = 23,
    word_extra = 24,
    word_invalid = 25,
    hint_used = 26,
    coins_awarded = 27,
    menu_popping = 28,
    challenge = 29,
    comment = 30,
  };
  static constexpr int kOthersCount = 31;
  static constexpr const char* kEnabledKey = "sound_enabled";

  static inline Sound* instance = nullptr;

  // Clip names (files under assets/sounds without extension), by enum value;
  // scene data, defaulting to the game's sound set.
  std::array<std::string, 1> buttonClips;
  std::array<std::string, kOthersCount> otherClips;

  Sound();

  static bool IsEnabled();
  static bool IsMuted() { return !IsEnabled(); }
  // Stores the switch and mutes or unmutes the effects at once.
  void SetEnabled(bool enabled);

  void PlayButton(Button type = Button::Default);
  void Play(Others type, float volume = 1.f);
  void PlayLooping(Others type, float volume = 1.f);
  void StopLooping();
  // Plays a clip by name once.
  void Play(std::string_view clip, float volume = 1.f);

  // Plays through the instance, when there is one (scenes built without the
  // service holder stay silent).
  static void Click();
  static void Effect(Others type, float volume = 1.f);

  // Raised with the clip name of every effect started while sound is on.
  Event<const std::string&> onPlayed;

  void awake() override;
  void onDestroy() override;

 private:
  void playClip(const std::string& clip, float volume);
};

// Returns the name of an effect as written in the enum ("close", "Button").
std::string_view soundOthersName(Sound::Others type);

}  // namespace quillo
