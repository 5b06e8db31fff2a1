#pragma once

#include <string>

namespace engine {
class App;
}

namespace quillo::app {

// Exit status of a copy of the game that found its data folder in use.
inline constexpr int kFolderInUseExit = 3;

// Tells the player that another copy of the game has their data open: a
// window with the message until it is closed. Nothing of the profile is
// opened or written. Returns the exit status.
int showFolderInUse(engine::App& app);

}  // namespace quillo::app
