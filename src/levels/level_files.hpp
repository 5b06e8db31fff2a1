#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "levels/game_level.hpp"

// Level addressing and loading. A level is addressed by world, sub-world and
// level, each counted from 0, and its asset lives at
// levels/World_<w>/SubWorld_<s>/Level_<l>.json under the asset folder.
namespace quillo::Utils {

// Returns the address path, e.g. "World_0/SubWorld_0/Level_9".
std::string LevelAddress(int world, int subWorld, int level);
// Returns the asset file's path relative to the asset folder.
std::string LevelAssetPath(int world, int subWorld, int level);

// Loads a level from the running app's asset folder (or QUILLO_ASSET_DIR, then
// "assets", when no app runs). Returns nullopt, logged, when the asset is
// missing or malformed.
std::optional<GameLevel> Load(int world, int subWorld, int level);
// Same, from the given asset folder.
std::optional<GameLevel> LoadFrom(const std::filesystem::path& asset_dir, int world, int subWorld,
                                  int level);

// Returns the number of levels of a sub-world (420 for world 0, sub-world 0).
int GetNumLevels(int world, int subWorld);

}  // namespace quillo::Utils
