#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// Where the game keeps its files. The player's folder is chosen once at start-up
// (`--data-dir`), otherwise it follows the XDG base directories, so several
// profiles can live side by side and tests never touch a real profile.
class DataPaths {
 public:
  // Uses the given folder for the player's data from now on (the `--data-dir` option).
  static void setDataDir(std::filesystem::path dir);
  // Uses the given folder for the cache from now on.
  static void setCacheDir(std::filesystem::path dir);
  // Forgets explicit folders and goes back to the environment's defaults.
  static void reset();

  // Returns the persistent data folder: explicit, else $XDG_DATA_HOME/quillo,
  // else ~/.local/share/quillo.
  static std::filesystem::path dataDir();
  // Returns the cache folder: explicit, else <data dir>/cache when the data
  // folder was given explicitly, else $XDG_CACHE_HOME/quillo, else ~/.cache/quillo.
  static std::filesystem::path cacheDir();

  // Creates the folder (and parents) private to the user; returns false and logs on failure.
  // Takes group and other permissions off an existing folder (the data folder).
  static void makePrivate(const std::filesystem::path& dir);
  static bool ensureDir(const std::filesystem::path& dir);
};

}  // namespace platform
