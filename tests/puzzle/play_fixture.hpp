#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/inspector.hpp"
#include "engine/scene.hpp"
#include "framework/dialog.hpp"
#include "framework/dialog_look.hpp"
#include "framework/dialog_templates.hpp"
#include "framework/scene_framework.hpp"
#include "framework/scene_table.hpp"
#include "platform/settings.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/prefs.hpp"
#include "puzzle/answer_check.hpp"
#include "puzzle/extra_word.hpp"
#include "puzzle/line_word.hpp"
#include "puzzle/main_controller.hpp"
#include "puzzle/puzzle_play.hpp"
#include "puzzle/puzzle_scene.hpp"
#include "puzzle/star_slide_controller.hpp"
#include "puzzle/word_region.hpp"
#include "support/temp_data_dir.hpp"

namespace quillo::playtest {

// The puzzle scene with everything a level is played with, on an app without
// a window and a temp profile whose settings are committed at the end of every
// frame, as the game does. kill() stops it as a killed process would: what
// the last frame committed is all that survives.
class PlayTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    GameState::Reset();
    startApp();
  }
  void TearDown() override {
    app_.reset();
    player_.reset();
    DialogTemplates::Unregister(DialogType::Win);
    DialogTemplates::Unregister(DialogType::SpinWheel);
    GameState::Reset();
  }
  void startApp() {
    player_ =
        std::make_unique<GameDataController>(GameDataController::Options{.data_dir = data_.path()});
    engine::AppConfig cfg;
    cfg.video = false;
    const char* dir = std::getenv("QUILLO_ASSET_DIR");
    cfg.asset_dir = dir ? dir : "assets";
    app_ = std::make_unique<engine::App>(cfg);
    app_->addEndOfFrameHook([] { platform::Settings::current().commitPending(); });
    app_->scenes().registerScene(kMainScene, kMainSceneName,
                                 withSceneFramework(
                                     [](engine::Scene& s) {
                                       BuildPuzzleScene(s);
                                       BuildPuzzlePlay(s);
                                     },
                                     kMainSceneName, Music::Type::Main_0));
    countDialog(DialogType::Win, win_dialogs_);
    countDialog(DialogType::SpinWheel, spin_wheels_);
  }
  // Stand-ins for the dialogs the puzzle opens, counted as the scene's dialog
  // manager makes them; what the dialogs themselves do is their own tests'.
  void countDialog(DialogType type, int& count) {
    DialogTemplates::Register(type, [&count, type] {
      ++count;
      auto frame = look::makeDialogFrame(std::string(dialogTypeName(type)), {600.f, 400.f}, "");
      frame.root->addComponent<Dialog>();
      return std::move(frame.root);
    });
  }
  // Makes every level up to `index` unlocked and `index` the frontier.
  void unlockTo(int index) {
    for (int i = 0; i <= index; ++i) {
      player_->levelLock[static_cast<std::size_t>(i)] = false;
    }
    Prefs::setUnlockedLevel(index);
    player_->Save();
    platform::Settings::current().commitPending();
  }
  void open(int index) {
    GameState::currentLevel = index;
    app_->scenes().loadScene(2);
    app_->scenes().processPendingLoads();
    frames(3);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(kFrame);
    }
  }
  // Kills the game between two frames and starts it again on the same profile.
  void kill() {
    platform::Settings::current().discardPending();
    app_.reset();
    platform::Settings::current().discardPending();
    player_.reset();
    data_.crashAndReopen();
    GameState::Reset();
    startApp();
  }
  nlohmann::json state() {
    nlohmann::json s = nlohmann::json::object();
    engine::Inspector::shared().fillState(s);
    return s;
  }
  int foundRows() {
    int n = 0;
    for (const LineWord* line : WordRegion::instance->lines) {
      n += line->isShown ? 1 : 0;
    }
    return n;
  }
  AnswerCheck& check() { return *AnswerCheck::instance; }
  GameDataController& player() { return *player_; }

  testsupport::TempDataDir data_;
  std::unique_ptr<GameDataController> player_;
  std::unique_ptr<engine::App> app_;
  int win_dialogs_ = 0;
  int spin_wheels_ = 0;
};

}  // namespace quillo::playtest
