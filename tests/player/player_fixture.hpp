/*
 * Gives the player tests a running game in a temporary profile and keeps the game pointer in step
 * with it across start, restart and stop.
 */
#pragma once

#include <gtest/gtest.h>

#include "support/temp_profile.hpp"

namespace playertest {

// The player tests' fixture: a temp profile reached through short names.
class PlayerFixture : public ::testing::Test {
 protected:
  PlayerFixture() : profile("1.2.3"), dir(profile.dir()) {}
  void start() {
    profile.start();
    game = &profile.game();
  }
  void restart() {
    profile.restart();
    game = &profile.game();
  }
  void stop() {
    profile.stop();
    game = nullptr;
  }
  void endFrame() { profile.endFrame(); }
  quillo::GameDataController::Options options() const { return profile.options(); }
  std::filesystem::path saveFile() const { return profile.saveFile(); }

  testsupport::TempProfile profile;
  // Refers into profile, so profile must stay declared above it.
  testsupport::TempDataDir& dir;
  quillo::GameDataController* game = &profile.game();
};

}  // namespace playertest
