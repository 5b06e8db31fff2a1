/*
 * Finds a level's asset by its three indexes and hands its text to GameLevel::FromJson. Load picks
 * the asset folder and LoadFrom does the rest: it checks the indexes, reads the whole file and
 * parses it. A bad index, a file that does not open and an unusable level all come back as
 * nullopt.
 */
#include "levels/level_files.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "player/game_state.hpp"

namespace quillo::Utils {

std::string LevelAddress(int world, int subWorld, int level) {
  return "World_" + std::to_string(world) + "/SubWorld_" + std::to_string(subWorld) + "/Level_" +
         std::to_string(level);
}

std::string LevelAssetPath(int world, int subWorld, int level) {
  return "levels/" + LevelAddress(world, subWorld, level) + ".json";
}

std::optional<GameLevel> LoadFrom(const std::filesystem::path& asset_dir, int world, int subWorld,
                                  int level) {
  const std::string address = LevelAddress(world, subWorld, level);
  // The indexes are checked before a file is opened. Levels count from 0, so with 420 levels the
  // last valid one is 419.
  if (world < 0 || subWorld < 0 || level < 0 || level >= GetNumLevels(world, subWorld)) {
    spdlog::error("puzzle: no level at {}", address);
    return std::nullopt;
  }
  const std::filesystem::path file = asset_dir / LevelAssetPath(world, subWorld, level);
  // Binary mode hands the parser the bytes as stored, without newline translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    spdlog::error("puzzle: no level asset at {} ({})", address, file.string());
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return GameLevel::FromJson(text.str(), address);
}

std::optional<GameLevel> Load(int world, int subWorld, int level) {
  std::filesystem::path dir = "assets";
  if (engine::App* app = engine::App::instance()) {
    dir = app->resources().assetDir();
  } else if (const char* env = std::getenv("QUILLO_ASSET_DIR")) {
    dir = env;
  }
  return LoadFrom(dir, world, subWorld, level);
}

int GetNumLevels(int world, int subWorld) {
  return LevelCounts::GetNumLevels(world, subWorld);
}

}  // namespace quillo::Utils
