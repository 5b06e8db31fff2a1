#pragma once

#include <memory>
#include <string>

#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "support/temp_data_dir.hpp"

namespace testsupport {

// A throw-away player profile: a temp data folder with the settings stores and
// the player-data owner (GameDataController::instance) on it, starting as a
// first run. restart() closes everything as a clean quit does and starts again;
// endFrame() does what the frame loop does at the end of a frame.
class TempProfile {
 public:
  explicit TempProfile(std::string app_version = "1.0.0") : app_version_(std::move(app_version)) {
    start();
  }
  ~TempProfile() {
    game_.reset();
    quillo::GameState::Reset();
  }
  TempProfile(const TempProfile&) = delete;
  TempProfile& operator=(const TempProfile&) = delete;

  quillo::GameDataController& game() { return *game_; }
  TempDataDir& dir() { return dir_; }
  platform::Settings& settings() { return dir_.settings(); }

  // Commits the settings, then the save file.
  void endFrame() { dir_.settings().commitPending(); }
  void restart() {
    stop();
    dir_.reopen();
    start();
  }
  // Destroys the player-data owner (committing); start() makes a new one.
  void stop() { game_.reset(); }
  void start() {
    quillo::GameState::Reset();
    game_ = std::make_unique<quillo::GameDataController>(options());
  }

  quillo::GameDataController::Options options() const {
    quillo::GameDataController::Options o;
    o.data_dir = dir_.path();
    o.app_version = app_version_;
    return o;
  }
  std::filesystem::path saveFile() const {
    return dir_.path() / quillo::GameDataController::kSaveFileName;
  }

 private:
  TempDataDir dir_;
  std::string app_version_;
  std::unique_ptr<quillo::GameDataController> game_;
};

}  // namespace testsupport
