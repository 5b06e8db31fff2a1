#include "framework/sound.hpp"

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/audio.hpp"
#include "engine/inspector.hpp"
#include "framework/wrapper_flags.hpp"

namespace quillo {
namespace {

// The names of Sound::Others; each effect's file is assets/sounds/<name>.ogg.
constexpr std::array<const char*, Sound::kOthersCount> kOtherEnumNames = {
    "Match",
    "Win",
    "Button",
    "ExtraMatch",
    "unComplete",
    "alert",
    "coin",
    "close",
    "levelUp",
    "Star1",
    "Star2",
    "Star3",
    "vortex",
    "coinCollect",
    "tunderLight",  // the shipped file keeps this spelling
    "TwiceExtra",
    "prizeCoin",
    "tashviq",
    "fireBall",
    "Score",
    "tileSelected",
    "tileDeselected",
    "word_already_found",
    "word_correct",
    "word_extra",
    "word_invalid",
    "hint_used",
    "coins_awarded",
    "menu_popping",
    "challenge",
    "comment",
};

}  // namespace

// Indexes the name table, so the table must stay in the order of Sound::Others. Values outside it,
// negative ones included, give "Unknown".
std::string_view soundOthersName(Sound::Others type) {
  auto i = static_cast<int>(type);
  return i >= 0 && i < Sound::kOthersCount ? kOtherEnumNames[static_cast<std::size_t>(i)]
                                           : "Unknown";
}

Sound::Sound() {
  buttonClips = {"ButtonDefault"};
  // By default an effect's clip is its enum name, so the name table must be at least as long as
  // otherClips.
  for (std::size_t i = 0; i < otherClips.size(); ++i) {
    otherClips[i] = kOtherEnumNames[i];
  }
}

void Sound::awake() {
  if (!instance) {
    instance = this;
  }
  // Brings the engine's mute state in line with the switch on waking; skipped when there is no
  // audio.
  if (engine::Audio* a = engine::App::currentAudio()) {
    a->setEffectsMuted(IsMuted());
  }
}

void Sound::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

bool Sound::IsEnabled() {
  return readWrapperFlag(kEnabledKey, true);
}

void Sound::SetEnabled(bool enabled) {
  // Written even when there is no audio to mute, so the choice is kept.
  writeWrapperFlag(kEnabledKey, enabled);
  if (engine::Audio* a = engine::App::currentAudio()) {
    a->setEffectsMuted(!enabled);
  }
  spdlog::info("sound: effects {}", enabled ? "on" : "off");
}

void Sound::PlayButton(Button type) {
  // A negative value would wrap to a huge size_t, so the single upper bound rejects both ends.
  auto i = static_cast<std::size_t>(type);
  if (i >= buttonClips.size()) {
    spdlog::warn("sound: no button clip {}", i);
    return;
  }
  playClip(buttonClips[i], 1.f);
}

void Sound::Play(Others type, float volume) {
  auto i = static_cast<std::size_t>(type);
  if (i >= otherClips.size()) {
    spdlog::warn("sound: no effect clip {}", i);
    return;
  }
  playClip(otherClips[i], volume);
}

void Sound::Play(std::string_view clip, float volume) {
  playClip(std::string(clip), volume);
}

void Sound::PlayLooping(Others type, float volume) {
  auto i = static_cast<std::size_t>(type);
  engine::Audio* a = engine::App::currentAudio();
  // A loop bypasses playClip: it is neither noted nor raised through onPlayed, and a bad index or
  // missing audio returns without a log line.
  if (i >= otherClips.size() || otherClips[i].empty() || !a) {
    return;
  }
  a->playLoop(otherClips[i], volume);
}

void Sound::StopLooping() {
  if (engine::Audio* a = engine::App::currentAudio()) {
    a->stopLoop();
  }
}

void Sound::playClip(const std::string& clip, float volume) {
  if (clip.empty()) {
    spdlog::warn("sound: an effect without a clip was skipped");
    return;
  }
  // Returning here also skips the note and the event, so listeners do not hear of muted effects.
  if (IsMuted()) {
    return;
  }
  if (engine::Audio* a = engine::App::currentAudio()) {
    a->playOneShot(clip, volume);
  }
  // Reached even without an audio object, so the clip is still recorded and onPlayed still raised.
  engine::Inspector::shared().note("sounds", clip);
  onPlayed.Raise(clip);
}

void Sound::Click() {
  if (instance) {
    instance->PlayButton(Button::Default);
  }
}

void Sound::Effect(Others type, float volume) {
  if (instance) {
    instance->Play(type, volume);
  }
}

}  // namespace quillo
