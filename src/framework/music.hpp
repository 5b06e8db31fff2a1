#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/component.hpp"

namespace quillo {

// The background music: one track at a time, the old one faded out in steps
// before the next starts. Lives on the persistent service holder, so a track
// carries across scene changes and a scene asking for the track that plays
// does not restart it. The switch is the wrapper setting "music_enabled"
// (absent: on).
class Music : public engine::Component {
 public:
  enum class Type { None = 0, Menu = 1, Main_0 = 2, Main_1 = 3, Main_2 = 4, WordStack = 5 };
  static constexpr int kTypeCount = 6;
  static constexpr const char* kEnabledKey = "music_enabled";
  // Fade-out steps before a track change.
  static constexpr float kFadeStep = 0.2f;
  static constexpr double kFadeStepSec = 0.1;
  // Volume on the map while a level-up prize waits, so its fanfare stands out.
  static constexpr float kQuietVolume = 0.2f;

  static inline Music* instance = nullptr;

  // Track names (files under assets/sounds without extension), by Type value.
  std::array<std::string, kTypeCount> musicClips;
  Type currentType = Type::None;

  Music();

  static bool IsEnabled();
  // Stores the switch; with updateMusic, stops at once or starts the current
  // track again.
  void SetEnabled(bool enabled, bool updateMusic);
  // Changes the track (fading the old one out); nothing for None or for the
  // track that is already playing.
  void Play(Type type);
  // Starts the current track again.
  void Play();
  void Stop();
  void SetMusicVolume(float volume);
  bool IsPlaying() const;
  // True while a track change is fading the old track out.
  bool IsChanging() const;

  void awake() override;
  void onDestroy() override;

 private:
  engine::Routine change(Type type);
  void startTrack();

  RoutineId change_routine_ = 0;
  Type pending_type_ = Type::None;
};

std::string_view musicTypeName(Music::Type type);

}  // namespace quillo
