#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "support/temp_data_dir.hpp"

namespace playertest {

// A temp profile with the player-data owner created on it, and a restart that
// closes everything (committing, as a clean quit does) and starts again.
class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override {
    game.reset();
    quillo::GameState::Reset();
  }

  void start() {
    quillo::GameState::Reset();
    game = std::make_unique<quillo::GameDataController>(options());
  }
  void restart() {
    game.reset();
    dir.reopen();
    start();
  }
  // Ends the frame: commits the settings, then the save file.
  void endFrame() { dir.settings().commitPending(); }

  quillo::GameDataController::Options options() const {
    quillo::GameDataController::Options o;
    o.data_dir = dir.path();
    o.app_version = "1.2.3";
    return o;
  }
  std::filesystem::path saveFile() const {
    return dir.path() / quillo::GameDataController::kSaveFileName;
  }

  testsupport::TempDataDir dir;
  std::unique_ptr<quillo::GameDataController> game;
};

}  // namespace playertest
