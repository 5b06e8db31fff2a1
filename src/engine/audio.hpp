#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

// A one-shot sound that was started: its mixer channel and which play on that
// channel it was, so a stale handle never stops a later sound.
struct SoundHandle {
  int channel = -1;
  std::uint64_t serial = 0;
  bool valid() const { return channel >= 0; }
};

struct AudioConfig {
  // Folder of the sound files; a clip "click" is click.ogg or click.wav there.
  std::string sound_dir = "assets/sounds";
  // Use SDL's silent dummy driver unless SDL_AUDIODRIVER says otherwise.
  bool headless = false;
};

// Sound effects, one looping effect channel and one music channel on SDL_mixer.
// The device opens on first use; when there is none the service logs one
// "audio: ..." line and runs silent: every call is safe, nothing plays, and the
// music state (which track is current and playing) is still kept, so the game
// behaves the same with and without sound. Clips are loaded once and cached;
// a missing clip is skipped with one warning.
class Audio {
 public:
  explicit Audio(AudioConfig config);
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;
  ~Audio();

  // Opens the device if that was not tried yet; false when running silent.
  bool available();
  const AudioConfig& config() const { return config_; }

  // Loads a clip into the cache; false when it cannot be played.
  bool preload(std::string_view clip);

  // Plays a clip once at a volume in [0, 1]; an invalid handle when nothing plays.
  SoundHandle playOneShot(std::string_view clip, float volume = 1.f);
  void stop(SoundHandle handle);
  bool isPlaying(SoundHandle handle) const;
  void stopAllEffects();
  // Muting silences the effects and the loop at once and skips new ones.
  void setEffectsMuted(bool muted);
  bool effectsMuted() const { return effects_muted_; }

  // The looping effect channel: one clip at a time, repeated until stopped.
  void playLoop(std::string_view clip, float volume = 1.f);
  void stopLoop();
  void setLoopVolume(float volume);
  bool isLoopPlaying() const;

  // Music: one track at a time, looping unless told otherwise.
  void playMusic(std::string_view track, double fade_in_sec = 0.0, bool loop = true);
  void stopMusic(double fade_out_sec = 0.0);
  void setMusicVolume(float volume);
  float musicVolume() const { return music_volume_; }
  bool isMusicPlaying() const;
  bool isMusicPlaying(std::string_view track) const;
  const std::string& currentMusic() const { return music_name_; }

  // Pauses everything while the app is in the background.
  void setPaused(bool paused);

 private:
  struct ChunkFree {
    void operator()(Mix_Chunk* c) const;
  };
  struct MusicFree {
    void operator()(_Mix_Music* m) const;
  };
  using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;
  using MusicPtr = std::unique_ptr<_Mix_Music, MusicFree>;

  bool open();
  // Returns the file for a clip name, or empty when there is none.
  std::string resolve(std::string_view clip) const;
  Mix_Chunk* chunk(std::string_view clip);
  void warnMissing(std::string_view clip);

  static constexpr int kChannels = 16;
  static constexpr int kLoopChannel = 0;  // reserved: one-shots never take it

  AudioConfig config_;
  bool tried_ = false;
  bool open_ = false;
  bool sdl_audio_ = false;
  bool effects_muted_ = false;
  float loop_volume_ = 1.f;
  float music_volume_ = 1.f;
  std::unordered_map<std::string, ChunkPtr> chunks_;  // null: known to be missing
  std::unordered_map<std::string, bool> warned_;
  std::array<std::uint64_t, kChannels> serials_{};
  std::array<float, kChannels> channel_volume_{};
  std::uint64_t next_serial_ = 1;
  std::string loop_name_;
  bool loop_playing_ = false;
  MusicPtr music_;
  std::string music_name_;
  bool music_playing_ = false;
  bool music_loops_ = true;
};

}  // namespace engine
