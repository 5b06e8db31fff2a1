/*
 * Checks how scene loads behave end to end: the fade around them, the counters of scene entries,
 * the objects that outlive a scene, and the static flags one scene leaves for the next. A test
 * starts a scene through the fixture, asks for another through CUtils or a button press, then
 * steps frames or simulated time and reads the current scene index and the fader's state. The
 * order of those steps matters, because a load takes effect at the end of a frame or after the
 * fade-out. A second fixture swaps in a drawing app to test the wait for background-made pictures.
 */
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/animator.hpp"
#include "engine/ui/image.hpp"
#include "framework/main_singleton.hpp"
#include "framework/music.hpp"
#include "framework/persistent_services.hpp"
#include "framework/scene_loading.hpp"
#include "framework/screen_fader.hpp"
#include "framework/sound.hpp"
#include "framework_fixture.hpp"
#include "player/game_state.hpp"

namespace {

using quillo::kIntroScene;
using quillo::kLevelMapScene;
using quillo::kMainScene;
using quillo::ScreenFaderMainScene;

class SceneFlowTest : public frameworktest::FrameworkTest {
 protected:
  // Dereferences the singleton unchecked, so a scene that brings the persistent services must have
  // been started first.
  ScreenFaderMainScene& fader() { return *ScreenFaderMainScene::instance; }
  bool faderIn(const char* state) { return fader().anim->isInState(state); }
  // Skips nodes that are destroyed but still listed as children, so a duplicate that has already
  // removed itself is not counted as a live one.
  int persistentCount(const std::string& name) {
    int n = 0;
    for (const auto& ch : app_->scenes().persistentRoot().children()) {
      n += (!ch->isDestroyed() && ch->name() == name) ? 1 : 0;
    }
    return n;
  }
};

struct LoadCase {
  const char* what;
  int from;
  int to;
  bool fader;
  // Kept apart from the fader argument because asking for the fader is not enough: the map to
  // puzzle case passes true and still loads without a fade.
  bool fades;  // the load waits for the fade-out and the next scene fades in
};

TEST_F(SceneFlowTest, LoadsWithAndWithoutTheFader) {
  const LoadCase cases[] = {
      {"intro to map with the fader", kIntroScene, kLevelMapScene, true, true},
      {"intro to map without it", kIntroScene, kLevelMapScene, false, false},
      {"map to the puzzle: never faded", kLevelMapScene, kMainScene, true, false},
      {"puzzle to map with the fader", kMainScene, kLevelMapScene, true, true},
      {"intro to the word-stack scene", kIntroScene, quillo::kLexoraScene, true, true},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.from);
    // Gives the started scene time to settle, so that the fader states seen below come from the
    // load under test.
    wait(1.0);
    quillo::CUtils::LoadScene(c.to, c.fader);
    if (c.fades) {
      // One frame is enough for an unfaded load to finish, so still being on the old scene here
      // shows that the load is waiting for the fade.
      frames(1);
      EXPECT_EQ(sceneIndex(), c.from) << "the fade-out runs first";
      EXPECT_TRUE(fader().IsCatchingTouches()) << "nothing can be tapped while it fades";
      // Together with the frame above this passes the full fade-out, so the scene has been swapped
      // and the fade-in has begun but not ended.
      wait(ScreenFaderMainScene::DURATION);
      EXPECT_EQ(sceneIndex(), c.to);
      EXPECT_TRUE(faderIn("ScreenFader_In")) << "the new scene fades in";
      EXPECT_TRUE(fader().IsCatchingTouches());
      // The extra 0.05 s carries the clock past the end of the fade-in, where touches are released
      // and the animator returns to idle.
      wait(ScreenFaderMainScene::DURATION + 0.05);
      EXPECT_FALSE(fader().IsCatchingTouches());
      EXPECT_TRUE(faderIn("ScreenFader_Idle"));
    } else {
      frames(1);
      EXPECT_EQ(sceneIndex(), c.to) << "loaded at the end of the frame";
      EXPECT_FALSE(fader().IsCatchingTouches());
      EXPECT_TRUE(faderIn("ScreenFader_Idle")) << "no fade-in without a fade-out";
    }
  }
}

TEST_F(SceneFlowTest, ReloadKeepsTheSceneAndCountsTheEntry) {
  start(kLevelMapScene);
  // Read after start(), which already counts as an entry, so the check below measures what the
  // reload alone adds.
  int before = quillo::CUtils::GetNumofEnterScene("LevelMap");
  quillo::CUtils::ReloadScene(false);
  frames(1);
  EXPECT_EQ(sceneIndex(), kLevelMapScene);
  EXPECT_EQ(quillo::CUtils::GetNumofEnterScene("LevelMap"), before + 1);
}

TEST_F(SceneFlowTest, AnUnknownSceneIsRefused) {
  start(kIntroScene);
  // 7 stands for an index with no scene behind it. The two frames that follow give a wrongly
  // accepted load time to show, since an unfaded load lands within one.
  quillo::CUtils::LoadScene(7, false);
  frames(2);
  EXPECT_EQ(sceneIndex(), kIntroScene);
}

// Compares the singleton pointers taken before the trips with those found after five journeys to
// the map and back. A scene that rebuilt a service would change a pointer or leave an extra child
// under the persistent root.
TEST_F(SceneFlowTest, PersistentServicesLiveOnceOverFiveRoundTrips) {
  start(kIntroScene);
  auto* services = quillo::PersistentServices::instance;
  auto* sound = quillo::Sound::instance;
  auto* music = quillo::Music::instance;
  auto* fade = ScreenFaderMainScene::instance;
  ASSERT_NE(services, nullptr);
  quillo::MainSingleton* keeper = nullptr;
  for (int trip = 0; trip < 5; ++trip) {
    quillo::CUtils::LoadScene(kLevelMapScene, true);
    // Must outlast the fade-out, as the scene changes only after it. A failed ASSERT here stops
    // the test before the keeper is used.
    wait(0.7);
    ASSERT_EQ(sceneIndex(), kLevelMapScene);
    // The keeper is captured on the first arrival at the map and compared on the later ones, so a
    // second map visit that replaced it would be caught.
    if (!keeper) {
      keeper = quillo::MainSingleton::instance;
    }
    EXPECT_EQ(quillo::MainSingleton::instance, keeper) << "the first map keeper wins";
    EXPECT_TRUE(keeper->root->activeSelf()) << "its parts show on the map";
    quillo::CUtils::LoadScene(kIntroScene, true);
    wait(0.7);
    ASSERT_EQ(sceneIndex(), kIntroScene);
    EXPECT_FALSE(keeper->root->activeSelf()) << "and hide elsewhere";
  }
  EXPECT_EQ(persistentCount("Services"), 1);
  EXPECT_EQ(persistentCount("MainSingleton"), 1);
  // Counts the raw children, destroyed ones included, so this also proves that no discarded
  // duplicate is left hanging under the root.
  EXPECT_EQ(app_->scenes().persistentRoot().children().size(), 2u);
  EXPECT_EQ(quillo::PersistentServices::instance, services);
  EXPECT_EQ(quillo::Sound::instance, sound);
  EXPECT_EQ(quillo::Music::instance, music);
  EXPECT_EQ(ScreenFaderMainScene::instance, fade);
  // Six entries are the initial start plus five returns; the map is entered once per trip, which
  // makes five.
  EXPECT_EQ(quillo::CUtils::GetNumofEnterScene("Loading Intro"), 6);
  EXPECT_EQ(quillo::CUtils::GetNumofEnterScene("LevelMap"), 5);
}

// The intro is started twice before the restart and once after it, so a total of 3 is possible
// only if the first two were stored and read back.
TEST_F(SceneFlowTest, EnterCountersSurviveARestart) {
  start(kIntroScene);
  start(kLevelMapScene);
  start(kIntroScene);
  restart();
  start(kIntroScene);
  EXPECT_EQ(quillo::CUtils::GetNumofEnterScene("Loading Intro"), 3);
  EXPECT_EQ(quillo::CUtils::GetNumofEnterScene("LevelMap"), 1);
  EXPECT_EQ(quillo::CUtils::GetNumofEnterScene("Main"), 0) << "a scene never entered reads 0";
  // The key is a fixed prefix followed by the scene's name, space included. Changing either part
  // would orphan the counts players already have stored.
  EXPECT_TRUE(data_->settings().scrambled().has("numof_enter_scene_Loading Intro"));
}

TEST_F(SceneFlowTest, TheIntroClearsTheSceneChangeFlags) {
  // These are statics, so they outlive a scene load and would also leak into later tests if
  // nothing cleared them. The map is started first to show that the pause flag is still set when
  // the intro begins.
  quillo::SceneStatus::isGameLoadAfterWinLevel = true;
  quillo::SceneStatus::isGameLoadFromLastLevel = true;
  quillo::SceneStatus::isGameLoadAfterPause = true;
  quillo::SceneStatus::winLevelNum = 4;
  start(kLevelMapScene);
  EXPECT_TRUE(quillo::SceneStatus::isGameLoadAfterPause) << "the map reads them";
  start(kIntroScene);
  EXPECT_FALSE(quillo::SceneStatus::isGameLoadAfterWinLevel);
  EXPECT_FALSE(quillo::SceneStatus::isGameLoadFromLastLevel);
  EXPECT_FALSE(quillo::SceneStatus::isGameLoadAfterPause);
  EXPECT_EQ(quillo::SceneStatus::winLevelNum, 4) << "only the flags are cleared";
}

// Two numberings meet here: GameState::currentLevel counts from 0 and SceneStatus::curLevelNum
// from 1, so puzzle 6 must come back to the map as level 7.
TEST_F(SceneFlowTest, PauseMenuGoesToTheMapWithTheLevelItLeft) {
  quillo::SceneStatus::isGameLoadAfterPause = false;
  quillo::GameState::currentLevel = 6;
  start(kMainScene);
  dialogs().ShowDialog(quillo::DialogType::Pause, quillo::DialogShow::REPLACE_CURRENT);
  wait(0.4);
  press("PauseDialog/Panel/Menu");
  // Checked before the wait for the scene change, because the flag and the number must be in place
  // by the time the map is built.
  EXPECT_TRUE(quillo::SceneStatus::isGameLoadAfterPause);
  EXPECT_EQ(quillo::SceneStatus::curLevelNum, 7);
  wait(0.4);
  EXPECT_EQ(sceneIndex(), kLevelMapScene);
  // The level is static state, so it is put back for the tests that run after this one.
  quillo::GameState::currentLevel = 0;
}

TEST_F(SceneFlowTest, IntroButtonsLeaveThroughTheFader) {
  struct Case {
    const char* button;
    int to;
    quillo::Music::Type music;
  };
  // Both ways out of the intro run the same steps from a newly started intro, because the first
  // press disables its button and shows the loading indicator.
  for (const Case& c :
       {Case{"Canvas/Play", kLevelMapScene, quillo::Music::Type::Menu},
        Case{"Canvas/WordStack", quillo::kLexoraScene, quillo::Music::Type::WordStack}}) {
    SCOPED_TRACE(c.button);
    start(kIntroScene);
    wait(0.2);
    EXPECT_FALSE(node("Canvas/Loading")->activeSelf());
    EXPECT_FALSE(node("Canvas/InviteFriends")->activeSelf());
    press(c.button);
    EXPECT_TRUE(node("Canvas/Loading")->activeSelf()) << "the loading indicator shows";
    EXPECT_FALSE(node("Canvas/Effects")->activeSelf());
    EXPECT_FALSE(node(c.button)->getComponent<engine::Button>()->interactable())
        << "a second tap cannot load twice";
    // Long enough for the fade-out to end and the next scene to become current.
    wait(0.4);
    EXPECT_EQ(sceneIndex(), c.to);
    // The music type changes only once the old track has faded out, so reading it straight after
    // the scene change could still give the intro's track.
    wait(1.0);
    EXPECT_EQ(quillo::Music::instance->currentType, c.music);
  }
}

}  // namespace

namespace {

// The same scenes drawn by the software renderer, so that their large
// pictures go to the worker.
class SceneFlowDrawnTest : public SceneFlowTest {
 protected:
  // Replaces the app made by the base fixture with one that draws. The old app is destroyed before
  // the new one is built, and a failed init drops the new one too, so a skipped test leaves no
  // half-started app behind.
  void SetUp() override {
    SceneFlowTest::SetUp();
    app_.reset();
    engine::AppConfig cfg;
    cfg.headless = true;
    cfg.asset_dir = frameworktest::assetDir();
    app_ = std::make_unique<engine::App>(cfg);
    if (!app_->init()) {
      app_.reset();
      GTEST_SKIP() << "no offscreen video driver";
    }
    // Scenes are registered on the app's own scene list, so the replacement app starts without
    // them and needs them again before any start().
    quillo::registerFrameworkScenes(app_->scenes());
    app_->scenes().registerScene(quillo::kIntroScene, quillo::kIntroSceneName,
                                 quillo::buildIntroScene);
  }
  // The overlay's opacity from 0, fully clear, to 255, fully dark.
  unsigned char faderAlpha() { return fader().fader->color.a; }
};

}  // namespace

// Forces the intro's pictures to be made again, then follows the fade while the worker is busy.
// Simulated frames and the worker's real time run independently, which is why the test uses frame
// limits, a wall-clock deadline and finally a blocking wait.
TEST_F(SceneFlowDrawnTest, TheFadeStaysDarkUntilTheNewScenesPicturesAreMade) {
  start(kIntroScene);
  quillo::CUtils::LoadScene(kLevelMapScene, true);
  wait(1.0);
  ASSERT_EQ(sceneIndex(), kLevelMapScene);
  // The intro's pictures leave the cache, so that coming back makes them anew.
  const std::size_t budget = app_->resources().textureBudget();
  frames(1);
  // Dropping the budget to 1 pushes textures out of the cache. It is restored at once, so the
  // pictures made next can stay cached.
  app_->resources().setTextureBudget(1);
  app_->resources().setTextureBudget(budget);
  // The counter also includes earlier pictures, so the later check needs this starting value.
  const std::size_t made_before = app_->resources().prefetchedCount();
  quillo::CUtils::LoadScene(kIntroScene, true);
  // Steps frame by frame and stops as soon as the intro is current. A fixed wait could run past
  // the short stretch in which its pictures are still pending.
  for (int i = 0; i < 60 && sceneIndex() != kIntroScene; ++i) {
    frames(1);
  }
  ASSERT_EQ(sceneIndex(), kIntroScene);
  frames(1);  // the intro's first frame asks for its background
  // Frames go on at full speed while the worker makes it; the fade waits.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Counts the frames seen while a picture was pending. The loop ends when the worker is done,
  // after ten real seconds, or after 25 frames, whichever comes first.
  int held = 0;
  while (app_->resources().pendingPrefetches() > 0 && std::chrono::steady_clock::now() < deadline &&
         held < 25) {
    // 250 of 255 leaves a little room for rounding in the alpha while still meaning fully covered.
    EXPECT_GE(faderAlpha(), 250) << "the scene stays covered while its pictures come";
    EXPECT_TRUE(fader().IsCatchingTouches());
    frames(1);
    ++held;
  }
  // Without this check the loop could run zero times and its expectations would pass without
  // testing anything.
  EXPECT_GT(held, 0) << "a full-screen picture takes the worker more than a frame";
  // Waits in real time for up to ten seconds, since the loop may have stopped at 25 frames with
  // work still pending. The fade can run only after that.
  app_->resources().finishPrefetches(std::chrono::seconds(10));
  EXPECT_GT(app_->resources().prefetchedCount(), made_before)
      << "the background was made on the worker";
  wait(ScreenFaderMainScene::DURATION + 0.1);
  EXPECT_EQ(faderAlpha(), 0) << "then it fades in";
  EXPECT_FALSE(fader().IsCatchingTouches());
  EXPECT_TRUE(faderIn("ScreenFader_Idle"));
}
