// One frame of the level map while it scrolls, with 1, 200 or all 420 levels
// open, without drawing and with the software renderer.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "engine/app.hpp"
#include "framework/scene_table.hpp"
#include "levelmap/level_map.hpp"
#include "platform/data_paths.hpp"
#include "platform/settings.hpp"
#include "player/game_data_controller.hpp"
#include "player/prefs.hpp"

namespace {

std::string assetDir() {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  return dir ? dir : QUILLO_BENCH_ASSET_DIR;
}

// A throw-away profile with the first `unlocked` levels open and starred.
struct Profile {
  explicit Profile(int unlocked) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      dir = pattern;
    }
    platform::DataPaths::setDataDir(dir);
    platform::Settings::install(platform::Settings::openFolder(dir));
    game = std::make_unique<quillo::GameDataController>(
        quillo::GameDataController::Options{.data_dir = dir});
    for (int i = 0; i < unlocked; ++i) {
      game->levelLock[static_cast<std::size_t>(i)] = false;
      quillo::MapProgress::SaveLevelStarsCount(i + 1, 1 + i % 3);
    }
    quillo::Prefs::setUnlockedLevel(unlocked - 1);
    game->lastLevelCompletedNumber = unlocked - 1;
    game->Save();
  }
  ~Profile() {
    game.reset();
    platform::Settings::uninstall();
    platform::DataPaths::reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  std::unique_ptr<quillo::GameDataController> game;
};

std::unique_ptr<engine::App> makeApp(bool video) {
  engine::AppConfig cfg;
  cfg.video = video;
  cfg.headless = video;
  cfg.asset_dir = assetDir();
  auto app = std::make_unique<engine::App>(cfg);
  if (video && !app->init()) {
    return nullptr;
  }
  quillo::registerFrameworkScenes(app->scenes());
  quillo::registerLevelMapScenes(app->scenes());
  app->scenes().loadScene(quillo::kLevelMapScene);
  app->scenes().processPendingLoads();
  // Warm caches: pictures, glyphs, the first stretch of buttons; the preload too.
  for (int i = 0; i < 90; ++i) {
    app->tick(1.0 / 60.0);
  }
  return app;
}

// Scrolls up and down the whole map, 60 canvas units a frame: a steady fling.
void scrollFrames(benchmark::State& state, bool video) {
  Profile profile(static_cast<int>(state.range(0)));
  auto app = makeApp(video);
  if (!app) {
    state.SkipWithError("no offscreen video");
    return;
  }
  quillo::LevelsMap& map = *quillo::LevelsMap::_instance;
  // Warm every picture once (each map part is rasterised the first time it
  // shows), so the loop measures steady scrolling.
  for (float o = 0.f; o < quillo::LevelMapLayout::kContentHeight; o += 480.f) {
    map.setScrollOffset(o);
    app->tick(1.0 / 60.0);
  }
  float offset = map.scrollOffset();
  float step = -60.f;
  for (auto _ : state) {
    offset += step;
    if (offset <= 0.f || offset >= quillo::LevelMapLayout::kContentHeight - map.viewHeight()) {
      step = -step;
    }
    map.setScrollOffset(offset);
    app->tick(1.0 / 60.0);
  }
  state.counters["buttons_built"] = map.builtButtons();
}

void BM_MapScrollFrame(benchmark::State& state) {
  scrollFrames(state, false);
}
BENCHMARK(BM_MapScrollFrame)->Arg(1)->Arg(200)->Arg(420)->Unit(benchmark::kMicrosecond);

void BM_MapScrollFrameSoftwareRender(benchmark::State& state) {
  scrollFrames(state, true);
}
BENCHMARK(BM_MapScrollFrameSoftwareRender)
    ->Arg(1)
    ->Arg(200)
    ->Arg(420)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
