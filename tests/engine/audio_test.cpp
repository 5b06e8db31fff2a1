/*
 * Runs the audio service in three settings: with a driver name that SDL does not know, with
 * whatever driver the environment offers, and inside an App without video. Before each AudioTest
 * case the fixture writes two WAV files into a folder of its own, which config() hands to the
 * service, and it deletes the folder afterwards. Playback is judged only through the service's own
 * state, its handles and the captured log, since nobody listens to the output. The two DummyDevice
 * cases skip when no device opens.
 */
#include "engine/audio.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "support/log_capture.hpp"

namespace {

namespace fs = std::filesystem;

// Writes a 16-bit mono PCM WAV of a quiet tone.
void writeWav(const fs::path& path, double seconds) {
  const std::uint32_t rate = 22050;
  // The fraction is cut off: 5.0 seconds give 110250 samples, which become 220500 data bytes
  // below.
  const auto samples = static_cast<std::uint32_t>(seconds * rate);
  std::vector<std::int16_t> pcm(samples);
  for (std::uint32_t i = 0; i < samples; ++i) {
    // A peak of 1000 out of 32767 keeps the tone quiet, and 0.05 radians per sample at 22050 Hz is
    // about 175 Hz.
    pcm[i] = static_cast<std::int16_t>(1000.0 * std::sin(i * 0.05));
  }
  // Both helpers copy the value in the host's byte order. WAV fields are little-endian, so the
  // header relies on a little-endian host.
  auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<char*>(&v), 4); };
  auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<char*>(&v), 2); };
  std::ofstream o(path, std::ios::binary);
  const std::uint32_t data_bytes = samples * 2;
  o.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
  // for the data chunk's header make 36. A 5 second clip stores 220536.
  u32(o, 36 + data_bytes);
  o.write("WAVEfmt ", 8);
  u32(o, 16);
  u16(o, 1);  // PCM
  u16(o, 1);  // mono
  u32(o, rate);
  // Bytes per second, then bytes per sample frame, then bits per sample. All three must agree with
  // 16-bit mono.
  u32(o, rate * 2);
  u16(o, 2);
  u16(o, 16);
  o.write("data", 4);
  u32(o, data_bytes);
  o.write(reinterpret_cast<const char*>(pcm.data()), data_bytes);
}

// Sets an environment variable for as long as it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      // The value is copied into a string because the setenv below may invalidate the pointer that
      // getenv returned.
      old_ = old;
    }
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      // A variable that did not exist before is removed again, not left as an empty string, so
      // later tests see the same environment.
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object. A string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder, so cases running side by side do not delete each
    // other's clips.
    dir_ = fs::temp_directory_path() /
           ("quillo_audio_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
    writeWav(dir_ / "click.wav", 5.0);  // long enough to still play when checked
    writeWav(dir_ / "theme.wav", 5.0);
  }
  void TearDown() override { fs::remove_all(dir_); }
  engine::AudioConfig config() const { return {dir_.string(), true}; }

  fs::path dir_;
};

TEST_F(AudioTest, NoDeviceRunsSilentWithOneLogLine) {
  // Must stand before the Audio object, which looks for its device when it is built. Being
  // declared first, it is also destroyed last, so the variable holds for the service's whole life.
  ScopedEnv no_device("SDL_AUDIODRIVER", "quillo-no-such-driver");
  testsupport::LogCapture log;
  engine::Audio audio(config());
  EXPECT_FALSE(audio.available());
  EXPECT_FALSE(audio.playOneShot("click").valid());
  audio.playLoop("click", 0.5f);
  EXPECT_TRUE(audio.isLoopPlaying()) << "state is kept while silent";
  audio.stopLoop();
  EXPECT_FALSE(audio.isLoopPlaying());
  audio.playMusic("theme", 0.5);
  EXPECT_TRUE(audio.isMusicPlaying("theme")) << "the game still knows its track";
  EXPECT_FALSE(audio.isMusicPlaying("other"));
  audio.setMusicVolume(0.2f);
  audio.setPaused(true);
  audio.setPaused(false);
  audio.stopMusic(1.0);
  EXPECT_FALSE(audio.isMusicPlaying());
  EXPECT_FALSE(audio.available());
  int lines = 0;
  for (const auto& l : log.lines()) {
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    lines += l.rfind("audio: ", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(lines, 1) << "logged once, not per call";
}

TEST_F(AudioTest, MissingClipsWarnOnceAndPlayNothing) {
  testsupport::LogCapture log;
  engine::Audio audio(config());
  EXPECT_FALSE(audio.playOneShot("nope").valid());
  EXPECT_FALSE(audio.playOneShot("nope").valid());
  // A missing track does not become the current music, unlike the present one in the silent test
  // above. No device is asked for here, so these checks have to hold with and without one.
  audio.playMusic("no-track");
  EXPECT_FALSE(audio.isMusicPlaying());
  int warnings = 0;
  for (const auto& l : log.lines()) {
    warnings += l.find("audio: missing sound \"nope\"") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(log.contains("audio: missing sound \"no-track\""));
}

TEST_F(AudioTest, DummyDevicePlaysCachedClips) {
  engine::Audio audio(config());
  if (!audio.available()) {
    GTEST_SKIP() << "SDL has no dummy audio driver here";
  }
  ASSERT_TRUE(audio.preload("click"));
  engine::SoundHandle first = audio.playOneShot("click", 0.5f);
  ASSERT_TRUE(first.valid());
  EXPECT_TRUE(audio.isPlaying(first));
  // With the file gone, a second play can succeed only from the clip that preload kept in memory.
  fs::remove(dir_ / "click.wav");
  engine::SoundHandle second = audio.playOneShot("click");
  EXPECT_TRUE(second.valid()) << "played from the cache";
  EXPECT_NE(second.channel, 0) << "the loop channel is reserved";
  audio.stop(first);
  EXPECT_FALSE(audio.isPlaying(first));
  EXPECT_TRUE(audio.isPlaying(second));
  // The first handle was already stopped, so stopping it again must not reach the sound that is
  // still running.
  audio.stop(first);  // a stale handle leaves the other sound alone
  EXPECT_TRUE(audio.isPlaying(second));

  audio.setEffectsMuted(true);
  EXPECT_FALSE(audio.playOneShot("click").valid()) << "muted effects do not start";
  audio.setEffectsMuted(false);
  audio.stopAllEffects();
  EXPECT_FALSE(audio.isPlaying(second));
}

TEST_F(AudioTest, DummyDeviceLoopAndMusicChannels) {
  engine::Audio audio(config());
  if (!audio.available()) {
    GTEST_SKIP() << "SDL has no dummy audio driver here";
  }
  audio.playLoop("click", 0.3f);
  EXPECT_TRUE(audio.isLoopPlaying());
  audio.stopLoop();
  EXPECT_FALSE(audio.isLoopPlaying());

  audio.playMusic("theme");
  EXPECT_TRUE(audio.isMusicPlaying("theme"));
  EXPECT_EQ(audio.currentMusic(), "theme");
  // The new track replaces the old one at once as far as the state goes: theme is no longer
  // reported although a fade time is given. The name is matched as it was passed, extension
  // included.
  audio.playMusic("click.wav", 0.2);  // a name with its extension works too
  EXPECT_TRUE(audio.isMusicPlaying("click.wav"));
  EXPECT_FALSE(audio.isMusicPlaying("theme"));
  audio.stopMusic();
  EXPECT_FALSE(audio.isMusicPlaying());
}

TEST(AppAudio, AppOwnsOneSilentSafeService) {
  engine::AppConfig cfg;
  cfg.video = false;
  cfg.asset_dir = "/nonexistent";
  engine::App app(cfg);
  engine::Audio& a = app.audio();
  EXPECT_EQ(&a, &app.audio());
  // The sound folder is the asset folder with "/sounds" added.
  EXPECT_EQ(a.config().sound_dir, "/nonexistent/sounds");
  EXPECT_FALSE(a.playOneShot("click").valid());
  app.setPaused(true);
  app.setPaused(false);
}

}  // namespace
