/*
 * Tests sound effects and music as the player meets them: the clip files, the on/off switches, the
 * fade between tracks, and what the scenes and dialogs ask to be played. Tests drive the Sound and
 * Music singletons directly or through the settings dialog, then read the results from those
 * singletons, from the engine's audio object, or from a listener on onPlayed. A track change takes
 * time: the requested type becomes current only after the old track has faded, so the waits decide
 * which side of the change is seen.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio.hpp"
#include "framework/music.hpp"
#include "framework/my_button.hpp"
#include "framework/scene_loading.hpp"
#include "framework/sound.hpp"
#include "framework_fixture.hpp"
#include "player/game_data_controller.hpp"
#include "support/log_capture.hpp"

namespace {

using quillo::Music;
using quillo::Sound;

// The singletons are read through their instance pointers at the time of use, because restart()
// may replace the objects behind them.
class SoundMusicTest : public frameworktest::FrameworkTest {
 protected:
  engine::Audio& audio() { return app_->audio(); }
  // Opens the settings over the intro and taps one of its switches.
  void toggle(const char* row) {
    dialogs().ShowDialog(quillo::DialogType::Settings, quillo::DialogShow::REPLACE_CURRENT);
    // The dialog needs time to open before its switch can be pressed, and again to close, so that
    // the next call starts with a clear screen.
    wait(0.4);
    press(std::string("SettingsDialog/Panel/") + row + "/Switch");
    dialogs().CloseCurrentDialog();
    wait(0.4);
  }
};

TEST_F(SoundMusicTest, EveryEffectAndTrackHasItsFile) {
  start();
  // Walks the enum by number, so the clip list must keep the order of Sound::Others. A new effect
  // without a file fails here with its enum name.
  for (int i = 0; i < Sound::kOthersCount; ++i) {
    const std::string& clip = Sound::instance->otherClips[static_cast<std::size_t>(i)];
    EXPECT_TRUE(app_->resources().exists("sounds/" + clip + ".ogg"))
        << quillo::soundOthersName(static_cast<Sound::Others>(i)) << " -> " << clip;
  }
  EXPECT_TRUE(app_->resources().exists("sounds/" + Sound::instance->buttonClips[0] + ".ogg"));
  // Starts at 1 because entry 0 belongs to None, whose track name must stay empty.
  for (int i = 1; i < Music::kTypeCount; ++i) {
    const std::string& track = Music::instance->musicClips[static_cast<std::size_t>(i)];
    EXPECT_TRUE(app_->resources().exists("sounds/" + track + ".ogg")) << track;
  }
  EXPECT_TRUE(Music::instance->musicClips[0].empty()) << "None has no track";
}

TEST_F(SoundMusicTest, SwitchesActAtOnceAndSurviveARestart) {
  start();
  wait(0.2);
  EXPECT_TRUE(Sound::IsEnabled()) << "absent means on";
  EXPECT_TRUE(Music::IsEnabled());
  EXPECT_EQ(Music::instance->currentType, Music::Type::Menu);
  EXPECT_TRUE(Music::instance->IsPlaying());

  std::vector<std::string> played;
  // The listener holds a reference to the local vector, so the vector has to outlive the Sound
  // object's use of it.
  Sound::instance->onPlayed.Add([&](const std::string& clip) { played.push_back(clip); });
  toggle("SoundRow");
  EXPECT_FALSE(Sound::IsEnabled());
  EXPECT_TRUE(audio().effectsMuted()) << "muted at once";
  // Using the settings dialog may itself have been heard before the sound went off, so the list is
  // emptied to isolate the effect requested next.
  played.clear();
  Sound::Effect(Sound::Others::coin);
  EXPECT_TRUE(played.empty()) << "nothing plays while off";

  toggle("MusicRow");
  EXPECT_FALSE(Music::IsEnabled());
  EXPECT_FALSE(Music::instance->IsPlaying()) << "stopped at once";

  // Nothing is set again after this, so the values below can come only from the stored settings.
  restart();
  start();
  wait(0.5);
  EXPECT_FALSE(Sound::IsEnabled());
  EXPECT_FALSE(Music::IsEnabled());
  EXPECT_TRUE(audio().effectsMuted()) << "a restart keeps the effects quiet";
  EXPECT_FALSE(Music::instance->IsPlaying()) << "and the music off";
  // The scene's choice of track is remembered even while music is off. That is what lets the
  // switch below start the right track.
  EXPECT_EQ(Music::instance->currentType, Music::Type::Menu) << "the scene's track is chosen";

  // toggle() flips the stored state rather than setting it, so this press turns on what the
  // earlier one turned off.
  toggle("MusicRow");
  EXPECT_TRUE(Music::instance->IsPlaying()) << "switched on, the current track starts again";
  toggle("SoundRow");
  EXPECT_TRUE(Sound::IsEnabled());
  EXPECT_FALSE(audio().effectsMuted());
}

TEST_F(SoundMusicTest, SwitchesStartFromTheStoredSetting) {
  // Written before start(), so the switches have to pick it up while they are built. Only the
  // music key is set; the sound switch shows that a missing key reads as on.
  data_->settings().scrambled().setInt(Music::kEnabledKey, 0);
  start();
  dialogs().ShowDialog(quillo::DialogType::Settings, quillo::DialogShow::REPLACE_CURRENT);
  wait(0.4);
  auto* music =
      node("SettingsDialog/Panel/MusicRow/Switch")->getComponent<quillo::ButtonMusicToggle>();
  auto* sound =
      node("SettingsDialog/Panel/SoundRow/Switch")->getComponent<quillo::ButtonSoundToggle>();
  EXPECT_FALSE(music->isOn);
  EXPECT_TRUE(sound->isOn);
  // The label is Persian for "Music: off", so the text has to follow the stored value as well as
  // the flag.
  EXPECT_EQ(node("SettingsDialog/Panel/MusicRow/Switch")->getComponent<engine::Button>()->label(),
            "موسیقی: خاموش");
}

TEST_F(SoundMusicTest, TrackChangeFadesTheOldTrackOutFirst) {
  start();
  wait(0.2);
  ASSERT_TRUE(Music::instance->IsPlaying());
  Music::instance->Play(Music::Type::WordStack);
  EXPECT_TRUE(Music::instance->IsChanging());
  // Lands inside the fade: the volume is already below 1 while the current type is still the old
  // one. The next wait brings the total to 0.65 s, past the swap.
  wait(0.25);
  EXPECT_LT(audio().musicVolume(), 1.f) << "fading";
  EXPECT_EQ(Music::instance->currentType, Music::Type::Menu);
  wait(0.4);
  EXPECT_FALSE(Music::instance->IsChanging());
  EXPECT_EQ(Music::instance->currentType, Music::Type::WordStack);
  EXPECT_EQ(audio().currentMusic(), "music/WordStack");
  EXPECT_FLOAT_EQ(audio().musicVolume(), 1.f);

  // The same track again does not restart it.
  Music::instance->Play(Music::Type::WordStack);
  EXPECT_FALSE(Music::instance->IsChanging());
  // None does not stop the music here; the request leaves the current track as it is.
  Music::instance->Play(Music::Type::None);
  EXPECT_EQ(Music::instance->currentType, Music::Type::WordStack);
}

TEST_F(SoundMusicTest, MusicTurnedOffDuringTheFadeChoosesButDoesNotStart) {
  start();
  wait(0.2);
  Music::instance->Play(Music::Type::Main_1);
  wait(0.15);
  // Comes 0.15 s into the fade, before the swap. The pending change still completes and selects
  // Main_1, so turning music on later would find the new track, but playback must not begin.
  Music::instance->SetEnabled(false, true);
  wait(0.6);
  EXPECT_EQ(Music::instance->currentType, Music::Type::Main_1);
  EXPECT_FALSE(Music::instance->IsPlaying());
}

TEST_F(SoundMusicTest, AScenesTrackCarriesOverWhenItIsTheSame) {
  start();
  wait(0.3);
  ASSERT_EQ(audio().currentMusic(), "music/Menu");
  quillo::CUtils::LoadScene(quillo::kLevelMapScene, false);
  // Two frames are enough for the load and the new scene's request, yet short enough that a track
  // change would still be in progress and visible.
  frames(2);
  EXPECT_FALSE(Music::instance->IsChanging()) << "the map asks for the menu track too";
  EXPECT_TRUE(Music::instance->IsPlaying());
  quillo::CUtils::LoadScene(quillo::kMainScene, false);
  frames(2);
  EXPECT_TRUE(Music::instance->IsChanging());
  // Lets the fade finish, since the puzzle's track becomes current only afterwards.
  wait(0.7);
  EXPECT_EQ(Music::instance->currentType, Music::Type::Main_0);
}

TEST_F(SoundMusicTest, AMissingClipIsSkippedWithAWarning) {
  start();
  // Created after start(), so messages logged during startup cannot satisfy the checks.
  testsupport::LogCapture log;
  Sound::instance->Play(std::string_view("no_such_clip"));
  frames(1);
  EXPECT_TRUE(log.contains("no_such_clip")) << "the engine names the missing clip";
  // Index 3 has to be the enum value of ExtraMatch, or the next call would find a clip and log no
  // warning. This is the second way to lack a sound: an empty name, where the case above had a
  // name without a file.
  Sound::instance->otherClips[3].clear();
  Sound::instance->Play(Sound::Others::ExtraMatch);
  EXPECT_TRUE(log.contains("an effect without a clip was skipped"));
}

TEST_F(SoundMusicTest, TheMapPlaysQuietlyWhileALevelUpPrizeWaits) {
  // Opened on the same data directory as the app, and the prize flag is set before the map loads,
  // because the map picks its volume on arrival.
  quillo::GameDataController player({.data_dir = data_->path()});
  player.hasLevelUpReward = true;
  // Starting in the word-stack scene gives the map a different track to replace, so the quiet
  // volume is tested at the end of a real change.
  start(quillo::kLexoraScene);
  wait(0.3);
  quillo::CUtils::LoadScene(quillo::kLevelMapScene, false);
  wait(0.8);
  EXPECT_EQ(Music::instance->currentType, Music::Type::Menu);
  EXPECT_FLOAT_EQ(audio().musicVolume(), Music::kQuietVolume);
  // With the prize gone, the next scene's track must return to full volume; the quiet level must
  // not stick.
  player.hasLevelUpReward = false;
  quillo::CUtils::LoadScene(quillo::kMainScene, false);
  wait(0.8);
  EXPECT_FLOAT_EQ(audio().musicVolume(), 1.f);
}

TEST_F(SoundMusicTest, TheNoInternetDialogSoundsTheAlertEachTimeItShows) {
  start();
  std::vector<std::string> played;
  Sound::instance->onPlayed.Add([&](const std::string& clip) { played.push_back(clip); });
  dialogs().ShowDialog(quillo::DialogType::NoInternet, quillo::DialogShow::REPLACE_CURRENT);
  frames(1);
  // Compares the whole list, so a second alert or any other clip within the first frame would fail
  // as well.
  EXPECT_EQ(played, std::vector<std::string>{"alert"});
  // Stacking another dialog on top and closing it makes the first one show again. That second
  // showing has to sound the alert, giving two alerts but a single close.
  dialogs().ShowDialog(quillo::DialogType::aboutUs, quillo::DialogShow::STACK);
  wait(0.4);
  dialogs().CloseCurrentDialog();
  wait(0.4);
  EXPECT_EQ(std::count(played.begin(), played.end(), "alert"), 2) << "shown again, sounded again";
  EXPECT_EQ(std::count(played.begin(), played.end(), "close"), 1);
}

}  // namespace
