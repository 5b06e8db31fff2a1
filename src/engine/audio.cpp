/*
 * Plays named sound effects, one looping effect and one music track through SDL_mixer, opening the
 * device when a call first needs it. Play requests go through available(), then resolve() turns
 * the name into a file; effects and the loop share the chunk cache, while music is loaded afresh
 * for each start. Volumes and the loop and music flags live in members beside the mixer's own
 * state, so they can be set before the device opens or while muted and be applied later. Without a
 * device, those flags alone answer the loop and music queries.
 */
#include "engine/audio.hpp"

#include <algorithm>
#include <filesystem>

#include <SDL.h>
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

// Maps 0..1 onto the mixer's integer range, rounding to nearest; values outside are clamped. With
// a maximum of 128, 0.7 gives 89.6 + 0.5, cut to 90.
int mixVolume(float volume) {
  return static_cast<int>(std::clamp(volume, 0.f, 1.f) * static_cast<float>(MIX_MAX_VOLUME) + 0.5f);
}

// Rounds seconds to whole milliseconds, with negative times taken as 0: 0.25 becomes 250.
int fadeMs(double sec) {
  return static_cast<int>(std::max(0.0, sec) * 1000.0 + 0.5);
}

}  // namespace

void Audio::ChunkFree::operator()(Mix_Chunk* c) const {
  Mix_FreeChunk(c);
}

void Audio::MusicFree::operator()(_Mix_Music* m) const {
  Mix_FreeMusic(m);
}

Audio::Audio(AudioConfig config) : config_(std::move(config)) {}

// Clears the cache and the music by hand because members are destroyed only after this body, when
// the mixer would already be closed. When open_ is false both are empty, since nothing is loaded
// before available() succeeds.
Audio::~Audio() {
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Chunks and music must be freed while the mixer is still open.
    chunks_.clear();
    music_.reset();
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (sdl_audio_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool Audio::available() {
  if (!tried_) {
    // Set before the attempt, so a failed open is not repeated: the object stays silent for its
    // lifetime.
    tried_ = true;
    open_ = open();
  }
  return open_;
}

bool Audio::open() {
  if (config_.headless) {
    // A hint, so an explicit SDL_AUDIODRIVER still wins.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    spdlog::warn("audio: no audio device ({}), running silent", SDL_GetError());
    return false;
  }
  // Kept apart from open_ so that the destructor balances the SDL subsystem on its own; the
  // failure path below resets it after quitting the subsystem, which prevents a second quit.
  sdl_audio_ = true;
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
    spdlog::warn("audio: no OGG support ({}), WAV only", Mix_GetError());
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    spdlog::warn("audio: cannot open the audio device ({}), running silent", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdl_audio_ = false;
    return false;
  }
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(1);  // the loop channel
  // Applies a volume that was set before the device was open.
  Mix_VolumeMusic(mixVolume(music_volume_));
  return true;
}

// Tries the name as given only if it has an extension, then with each suffix, .ogg before .wav.
// The suffix is appended, not swapped in, so "step.1" can still find step.1.ogg. The error code
// keeps file system failures from throwing; they count as not found.
std::string Audio::resolve(std::string_view clip) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = fs::path(config_.sound_dir) / std::string(clip);
  if (base.has_extension() && fs::is_regular_file(base, ec)) {
    return base.string();
  }
  for (const char* ext : {".ogg", ".wav"}) {
    fs::path p = base;
    p += ext;
    if (fs::is_regular_file(p, ec)) {
      return p.string();
    }
  }
  return {};
}

void Audio::warnMissing(std::string_view clip) {
  // try_emplace inserts only for a new name, so the warning appears once per clip however often it
  // is requested.
  auto [it, first] = warned_.try_emplace(std::string(clip), true);
  if (first) {
    spdlog::warn("audio: missing sound \"{}\" in {}", clip, config_.sound_dir);
  }
}

Mix_Chunk* Audio::chunk(std::string_view clip) {
  if (auto it = chunks_.find(std::string(clip)); it != chunks_.end()) {
    return it->second.get();
  }
  ChunkPtr loaded;
  std::string path = resolve(clip);
  if (path.empty()) {
    warnMissing(clip);
  } else {
    loaded.reset(Mix_LoadWAV(path.c_str()));
    if (!loaded) {
      spdlog::warn("audio: cannot load {}: {}", path, Mix_GetError());
    }
  }
  Mix_Chunk* raw = loaded.get();
  // Stores null after a failed lookup or load too, so later requests return at once without
  // touching the disk. The raw pointer stays owned by the cache.
  chunks_.emplace(std::string(clip), std::move(loaded));
  return raw;
}

bool Audio::preload(std::string_view clip) {
  if (!available()) {
    // Still tell the developer about a missing file when running silent.
    if (resolve(clip).empty()) {
      warnMissing(clip);
      return false;
    }
    return false;
  }
  return chunk(clip) != nullptr;
}

SoundHandle Audio::playOneShot(std::string_view clip, float volume) {
  if (!available()) {
    if (resolve(clip).empty()) {
      warnMissing(clip);
    }
    return {};
  }
  Mix_Chunk* c = chunk(clip);
  if (!c || effects_muted_) {
    return {};
  }
  // With -1 the mixer picks a free channel outside the reserved one, so an effect cannot displace
  // the loop.
  int ch = Mix_PlayChannel(-1, c, 0);
  if (ch < 0 || ch >= kChannels) {
    return {};  // every channel busy: a player will not miss one more effect
  }
  // A channel keeps the volume of its previous sound, so it is set for each play. The unscaled
  // value is remembered for setEffectsMuted() to restore.
  Mix_Volume(ch, mixVolume(volume));
  channel_volume_[static_cast<std::size_t>(ch)] = volume;
  // A fresh serial marks this play as the channel's current one. If channel 3 held serial 7 and is
  // reused with serial 9, the handle {3, 7} no longer matches in isPlaying(), and stop() ignores
  // it.
  std::uint64_t serial = next_serial_++;
  serials_[static_cast<std::size_t>(ch)] = serial;
  return {ch, serial};
}

bool Audio::isPlaying(SoundHandle h) const {
  if (!open_ || !h.valid() || h.channel >= kChannels) {
    return false;
  }
  return serials_[static_cast<std::size_t>(h.channel)] == h.serial && Mix_Playing(h.channel) != 0;
}

void Audio::stop(SoundHandle h) {
  if (isPlaying(h)) {
    Mix_HaltChannel(h.channel);
  }
}

void Audio::stopAllEffects() {
  if (!open_) {
    return;
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    if (ch != kLoopChannel) {
      Mix_HaltChannel(ch);
    }
  }
}

// Muting only turns channel volumes to 0, so sounds already started keep running and become
// audible again on unmute if they have not ended. The flag is stored even without a device.
void Audio::setEffectsMuted(bool muted) {
  effects_muted_ = muted;
  if (!open_) {
    return;
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    float v = ch == kLoopChannel ? loop_volume_ : channel_volume_[static_cast<std::size_t>(ch)];
    Mix_Volume(ch, muted ? 0 : mixVolume(v));
  }
}

void Audio::playLoop(std::string_view clip, float volume) {
  // Stored first, so the level is known to setEffectsMuted() even if the loop starts muted.
  loop_volume_ = volume;
  if (!available()) {
    if (resolve(clip).empty()) {
      warnMissing(clip);
      return;
    }
    loop_name_ = std::string(clip);
    loop_playing_ = true;
    return;
  }
  Mix_Chunk* c = chunk(clip);
  if (!c) {
    return;
  }
  Mix_HaltChannel(kLoopChannel);
  Mix_Volume(kLoopChannel, effects_muted_ ? 0 : mixVolume(volume));
  if (Mix_PlayChannel(kLoopChannel, c, -1) < 0) {
    spdlog::warn("audio: cannot play {}: {}", clip, Mix_GetError());
    return;
  }
  loop_name_ = std::string(clip);
  loop_playing_ = true;
}

void Audio::stopLoop() {
  loop_playing_ = false;
  loop_name_.clear();
  if (open_) {
    Mix_HaltChannel(kLoopChannel);
  }
}

// While muted the new level is only remembered; unmuting applies it.
void Audio::setLoopVolume(float volume) {
  loop_volume_ = volume;
  if (open_ && !effects_muted_) {
    Mix_Volume(kLoopChannel, mixVolume(volume));
  }
}

bool Audio::isLoopPlaying() const {
  return loop_playing_ && (!open_ || Mix_Playing(kLoopChannel) != 0);
}

void Audio::playMusic(std::string_view track, double fade_in_sec, bool loop) {
  if (!available()) {
    if (resolve(track).empty()) {
      warnMissing(track);
      return;
    }
    music_name_ = std::string(track);
    music_playing_ = true;
    music_loops_ = loop;
    return;
  }
  std::string path = resolve(track);
  if (path.empty()) {
    warnMissing(track);
    return;
  }
  // A missing file has returned above and left the current track playing. From here the old track
  // is stopped, even if the new file then fails to load.
  Mix_HaltMusic();
  MusicPtr m(Mix_LoadMUS(path.c_str()));
  if (!m) {
    spdlog::warn("audio: cannot load {}: {}", path, Mix_GetError());
    return;
  }
  // The old track is freed only after the mixer has let go of it.
  music_ = std::move(m);
  // For music the mixer counts total plays, so 1 means once, unlike channels, where 0 means no
  // repeat.
  int loops = loop ? -1 : 1;
  int rc = fade_in_sec > 0.0 ? Mix_FadeInMusic(music_.get(), loops, fadeMs(fade_in_sec))
                             : Mix_PlayMusic(music_.get(), loops);
  if (rc != 0) {
    spdlog::warn("audio: cannot play {}: {}", path, Mix_GetError());
    return;
  }
  Mix_VolumeMusic(mixVolume(music_volume_));
  music_name_ = std::string(track);
  music_playing_ = true;
  music_loops_ = loop;
}

// The flag drops at once, so isMusicPlaying() is false during the fade-out, while currentMusic()
// still returns the track's name.
void Audio::stopMusic(double fade_out_sec) {
  music_playing_ = false;
  if (!open_) {
    return;
  }
  if (fade_out_sec > 0.0 && Mix_PlayingMusic()) {
    Mix_FadeOutMusic(fadeMs(fade_out_sec));
  } else {
    Mix_HaltMusic();
  }
}

void Audio::setMusicVolume(float volume) {
  music_volume_ = std::clamp(volume, 0.f, 1.f);
  if (open_) {
    Mix_VolumeMusic(mixVolume(music_volume_));
  }
}

bool Audio::isMusicPlaying() const {
  if (!music_playing_) {
    return false;
  }
  // A track that does not loop ends by itself; silent, it counts as playing
  // until stopped.
  return !open_ || Mix_PlayingMusic() != 0;
}

bool Audio::isMusicPlaying(std::string_view track) const {
  return isMusicPlaying() && music_name_ == track;
}

void Audio::setPaused(bool paused) {
  if (!open_) {
    return;
  }
  if (paused) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

}  // namespace engine
