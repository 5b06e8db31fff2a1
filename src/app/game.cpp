#include "app/game.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>

#include <spdlog/spdlog.h>

#include "app/headless_driver.hpp"
#include "app/scene_registry.hpp"
#include "engine/app.hpp"
#include "engine/random.hpp"

namespace quillo::app {

int runGame(const AppOptions& options) {
  engine::AppConfig config;
  config.headless = options.headless;
  config.asset_dir = resolveAssetDir(options.asset_dir);
  if (options.headless) {
    // No sound card in headless runs: SDL_mixer then opens nothing.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  engine::App app(config);
  if (!app.init()) {
    return 1;
  }
  engine::Random::shared().seed(options.seed);
  registerScenes(app.scenes());
  app.scenes().loadScene(0);
  app.scenes().processPendingLoads();

  if (!options.headless) {
    return app.run();
  }
  HeadlessDriver driver(app);
  int code = 0;
  if (options.script.empty() || options.script == "-") {
    code = driver.run(std::cin, std::cout);
  } else {
    std::ifstream in(options.script);
    if (!in) {
      spdlog::error("driver: cannot read the script {}", options.script);
      return 2;
    }
    code = driver.run(in, std::cout);
  }
  app.shutdown();
  return code;
}

}  // namespace quillo::app
