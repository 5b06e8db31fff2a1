/*
 * Plays one background track at a time through the engine's audio. Play(type) records the wanted
 * track and starts the change routine, which fades what is heard, makes the new type current and
 * starts it if the stored switch allows. SetEnabled writes that switch and can stop or start the
 * current track without a fade.
 */
#include "framework/music.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/audio.hpp"
#include "framework/scene_table.hpp"
#include "framework/wrapper_flags.hpp"
#include "player/game_data_controller.hpp"

namespace quillo {
namespace {

// Indexed by the enum's value and also used to build the file names, so the order must match Type.
constexpr std::array<const char*, Music::kTypeCount> kTypeNames = {
    "None", "Menu", "Main_0", "Main_1", "Main_2", "WordStack",
};

bool activeSceneIs(std::string_view name) {
  engine::App* app = engine::App::instance();
  const engine::Scene* s = app ? app->scenes().activeScene() : nullptr;
  return s && s->name() == name;
}

}  // namespace

std::string_view musicTypeName(Music::Type type) {
  auto i = static_cast<int>(type);
  return i >= 0 && i < Music::kTypeCount ? kTypeNames[static_cast<std::size_t>(i)] : "Unknown";
}

Music::Music() {
  // Each track is assets/sounds/music/<type name>.ogg; None has none.
  for (std::size_t i = 1; i < musicClips.size(); ++i) {
    musicClips[i] = std::string("music/") + kTypeNames[i];
  }
}

void Music::awake() {
  if (!instance) {
    instance = this;
  }
}

void Music::onDestroy() {
  // Only the registered instance clears the pointer; a duplicate going away leaves it intact.
  if (instance == this) {
    instance = nullptr;
  }
}

bool Music::IsEnabled() {
  return readWrapperFlag(kEnabledKey, true);
}

void Music::SetEnabled(bool enabled, bool updateMusic) {
  writeWrapperFlag(kEnabledKey, enabled);
  spdlog::info("music: {}", enabled ? "on" : "off");
  if (!updateMusic) {
    return;
  }
  if (!enabled) {
    Stop();
  } else if (currentType != Type::None && !IsPlaying()) {
    startTrack();
  }
}

bool Music::IsPlaying() const {
  engine::Audio* a = engine::App::currentAudio();
  return a && a->isMusicPlaying();
}

bool Music::IsChanging() const {
  return change_routine_ != 0 && isRoutineRunning(change_routine_);
}

// During a fade currentType still names the old track, so a repeated request is compared with
// pending_type_. A different request stops the running routine and starts another, which fades on
// from the volume it reads then.
void Music::Play(Type type) {
  if (type == Type::None) {
    return;
  }
  if (IsChanging()) {
    if (type == pending_type_) {
      return;
    }
    stopRoutine(change_routine_);
  } else if (type == currentType && IsPlaying()) {
    return;
  }
  pending_type_ = type;
  change_routine_ = startRoutine(change(type));
}

void Music::Play() {
  Play(currentType);
}

void Music::Stop() {
  if (engine::Audio* a = engine::App::currentAudio()) {
    a->stopMusic();
  }
}

void Music::SetMusicVolume(float volume) {
  if (engine::Audio* a = engine::App::currentAudio()) {
    a->setMusicVolume(std::clamp(volume, 0.f, 1.f));
  }
}

engine::Routine Music::change(Type type) {
  engine::Audio* a = engine::App::currentAudio();
  // Only a track that is heard needs fading; the first track starts at once.
  if (a && a->isMusicPlaying()) {
    float volume = a->musicVolume();
    // From volume 1 this takes five steps, 0.8, 0.6, 0.4, 0.2 and about 0, or half a second.
    // Stopping below 0.1 keeps a float rounding remainder from costing a sixth step.
    while (volume >= 0.1f) {
      volume = std::max(0.f, volume - kFadeStep);
      a->setMusicVolume(volume);
      co_await engine::waitRealSeconds(kFadeStepSec);
    }
  }
  Stop();
  currentType = type;
  // The switch may have been turned off during the fade: the track is then
  // chosen but waits for the switch.
  if (IsEnabled()) {
    startTrack();
  }
  bool quiet = GameDataController::instance && GameDataController::instance->hasLevelUpReward &&
               activeSceneIs(kLevelMapSceneName);
  // Undoes the fade, which left the volume near zero. It runs with the switch off too, so a track
  // started later by SetEnabled is audible.
  SetMusicVolume(quiet ? kQuietVolume : 1.f);
}

void Music::startTrack() {
  auto i = static_cast<std::size_t>(currentType);
  // None has an empty clip name and ends here with a warning, as does a value outside the array.
  if (i >= musicClips.size() || musicClips[i].empty()) {
    spdlog::warn("music: no track for {}", musicTypeName(currentType));
    return;
  }
  if (engine::Audio* a = engine::App::currentAudio()) {
    a->playMusic(musicClips[i]);
  }
}

}  // namespace quillo
