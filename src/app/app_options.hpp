#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillo::app {

// What the command line asks of a game run.
struct AppOptions {
  bool headless = false;
  std::string data_dir;    // empty: the platform default
  std::string script;      // headless: a command file, or "-" for standard input
  std::uint64_t seed = 1;  // the game's random seed
  std::string server;      // backend base URL; empty: from the settings file
  std::string asset_dir;   // empty: found next to the program or at build time
  bool no_render = false;  // headless: skip drawing frames (faster bots; no screenshots)
};

// Returns the asset folder to use: the option, $QUILLO_ASSET_DIR, or the build's.
std::string resolveAssetDir(const std::string& option);

}  // namespace quillo::app
