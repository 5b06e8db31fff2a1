// The answer check on the largest level, and the autoplay bot's frame rate
// through levels 1-30 with rendering off, in the same process as the game.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "app/headless_driver.hpp"
#include "app/scene_registry.hpp"
#include "autoplay.hpp"
#include "engine/app.hpp"
#include "engine/scene.hpp"
#include "platform/settings.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/prefs.hpp"
#include "puzzle/answer_check.hpp"
#include "puzzle/line_word.hpp"
#include "puzzle/puzzle_play.hpp"
#include "puzzle/puzzle_scene.hpp"
#include "puzzle/word_region.hpp"

namespace {

// The path is fixed per tag and emptied on every call, so files left by an earlier run cannot
// change the result. Two live games with the same tag would share the folder, and the second would
// wipe it under the first.
std::filesystem::path tempDir(const std::string& tag) {
  auto dir = std::filesystem::temp_directory_path() / ("quillo-bench-" + tag);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The level index with the most board words.
int largestLevel() {
  int best = 0;
  std::size_t most = 0;
  for (int i = 0; i < 420; ++i) {
    std::ifstream in(std::string(QUILLO_ASSET_DIR) + "/levels/World_0/SubWorld_0/Level_" +
                     std::to_string(i) + ".json");
    // With exceptions turned off, a file that is absent or not valid JSON gives a discarded value,
    // and that index is skipped.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
      continue;
    }
    const std::string answers = j.value("answers", "");
    // Counts separators, one fewer than the words they divide: "a|b|c" gives 2. On a tie the lower
    // index stays.
    const std::size_t n = static_cast<std::size_t>(std::count(answers.begin(), answers.end(), '|'));
    if (n > most) {
      most = n;
      best = i;
    }
  }
  return best;
}

struct Game {
  explicit Game(const std::string& tag, bool video) : dir(tempDir(tag)) {
    spdlog::set_level(spdlog::level::off);
    quillo::GameState::Reset();
    platform::Settings::install(platform::Settings::openFolder(dir));
    player = std::make_unique<quillo::GameDataController>(
        quillo::GameDataController::Options{.data_dir = dir});
    engine::AppConfig cfg;
    cfg.video = video;
    cfg.headless = true;
    cfg.asset_dir = QUILLO_ASSET_DIR;
    app = std::make_unique<engine::App>(cfg);
    if (video) {
      app->init();
    }
    app->setRenderEnabled(false);
    app->addEndOfFrameHook([] { platform::Settings::current().commitPending(); });
  }
  ~Game() {
    // The order matters: the app's frame hook uses the current settings, so the app goes before
    // they are uninstalled, and the folder is deleted last. The explicit resets are needed because
    // this body runs before the members are destroyed.
    app.reset();
    player.reset();
    platform::Settings::uninstall();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<quillo::GameDataController> player;
  std::unique_ptr<engine::App> app;
};

// A word that is on no list (the full search) and the last board word found
// already (the longest search that ends on a row).
void BM_CheckAnswerLargestLevel(benchmark::State& state) {
  Game game("answer", false);
  const int level = largestLevel();
  for (int i = 0; i <= level; ++i) {
    game.player->levelLock[static_cast<std::size_t>(i)] = false;
  }
  quillo::Prefs::setUnlockedLevel(level);
  game.app->scenes().registerScene(2, "Main", [](engine::Scene& s) {
    quillo::BuildPuzzleScene(s);
    quillo::BuildPuzzlePlay(s);
  });
  // loadScene takes only the scene number, so the level is set here, before the load.
  quillo::GameState::currentLevel = level;
  game.app->scenes().loadScene(2);
  game.app->scenes().processPendingLoads();
  for (int i = 0; i < 3; ++i) {
    game.app->tick(1.0 / 60.0);
  }
  auto& check = *quillo::AnswerCheck::instance;
  auto& region = *quillo::WordRegion::instance;
  const std::string last = region.lines.back()->answer;
  // Marks the word as found before timing starts, so each timed call with it takes the
  // already-found path.
  check.CheckAnswer(last);
  const std::string wrong = last + last;
  bool flip = false;
  for (auto _ : state) {
    // The wrong word goes first and the two then alternate, so the reported time is the mean of
    // both searches, not the cost of either.
    benchmark::DoNotOptimize(check.CheckAnswer(flip ? last : wrong));
    flip = !flip;
  }
  state.counters["board_words"] = static_cast<double>(region.lines.size());
  // The index starts at 0 and the label at 1: index 41 is shown as "level 42".
  state.SetLabel("level " + std::to_string(level + 1));
}
BENCHMARK(BM_CheckAnswerLargestLevel);

// The bot plays levels 1-30 through the headless driver in this process.
void BM_AutoplayThirtyLevels(benchmark::State& state) {
  for (auto _ : state) {
    // Built inside the loop, so the benchmark's own time includes start-up; the fps counter does
    // not, as its clock starts just before the first level.
    Game game("autoplay", true);
    quillo::app::registerScenes(game.app->scenes());
    game.app->scenes().loadScene(0);
    game.app->scenes().processPendingLoads();
    quillo::app::HeadlessDriver driver(*game.app);
    e2e::Autoplay bot([&driver](const nlohmann::json& c) { return driver.handleLine(c.dump()); });
    const auto t0 = std::chrono::steady_clock::now();
    for (int n = 1; n <= 30; ++n) {
      // A returned value is an error text. Leaving here still runs the destructors of the bot, the
      // driver and the game, in that order.
      if (auto err = bot.playLevel(n)) {
        state.SkipWithError(err->c_str());
        return;
      }
    }
    // Taken before the bot is asked for its state, so that query is not timed. With 6000 frames in
    // 3 seconds, fps is 2000.
    const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double frames = bot.state()["frame"].get<double>();
    state.counters["frames"] = frames;
    state.counters["coins"] = game.player->coins.get();
    state.counters["fps"] = frames / sec;
  }
}
BENCHMARK(BM_AutoplayThirtyLevels)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
