#pragma once

#include "app/app_options.hpp"

namespace quillo::app {

// Runs the game with the given options: opens the window (or the headless
// driver), registers the scenes and plays until quit. Returns the exit code.
int runGame(const AppOptions& options);

}  // namespace quillo::app
