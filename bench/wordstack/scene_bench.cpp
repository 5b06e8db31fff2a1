// Frames of the word-stack scene on the largest committed level: the frame in
// which a drag is released and the word judged, removed and saved (rendering
// off; target under 2 ms), and a frame with a drag in progress drawn by the
// software renderer (target under 8 ms).

#include <chrono>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/scene.hpp"
#include "platform/settings.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "support/temp_data_dir.hpp"
#include "wordstack/content.hpp"
#include "wordstack/game_controller.hpp"
#include "wordstack/game_manager.hpp"
#include "wordstack/grid_handler.hpp"
#include "wordstack/wordstack_scene.hpp"

namespace {

using namespace quillo;
using namespace quillo::wordstack;

int largestLevel() {
  // The result is a level number, not an index. The first level wins a tie, and 1 is returned when
  // no level has letters.
  int best = 1, letters = 0;
  for (auto& pack : loadPacks(QUILLO_ASSET_DIR)) {
    for (auto& level : pack.LevelDatas) {
      if (level.NumLettersInLevel() > letters) {
        letters = level.NumLettersInLevel();
        best = level.levelNumber;
      }
    }
  }
  return best;
}

// Opens the largest level in a throwaway profile and leaves it ready for input. Callers must check
// ok before using the controller's board or words.
struct WordStackScene {
  explicit WordStackScene(bool video) {
    spdlog::set_level(spdlog::level::err);
    const int level = largestLevel();
    data = std::make_unique<testsupport::TempDataDir>();
    player =
        std::make_unique<GameDataController>(GameDataController::Options{.data_dir = data->path()});
    // The levels before it count as done, so it opens.
    CurrencyHandler::SetLastLevelCompletedWordStack(level - 1);
    engine::AppConfig cfg;
    cfg.video = video;
    cfg.headless = video;
    cfg.asset_dir = QUILLO_ASSET_DIR;
    app = std::make_unique<engine::App>(cfg);
    // On failure the app is dropped and ok stays false, so the caller can skip the benchmark.
    if (video && !app->init()) {
      app.reset();
      return;
    }
    // Runs at the end of each tick, so committing the settings a judged word changed is part of
    // the measured frame.
    app->addEndOfFrameHook([] { platform::Settings::current().commitPending(); });
    app->scenes().registerScene(3, "Lexora", BuildWordStackScene);
    app->scenes().loadScene(3);
    app->scenes().processPendingLoads();
    tick(3);
    ok = GameManager_::instance && GameManager_::instance->StartLevel(level);
    // The board may not be there when StartLevel returns, so frames are run until it is. The limit
    // is in real time, as the number of frames needed is not fixed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ok && GameController_::instance->BoardPending() &&
           std::chrono::steady_clock::now() < deadline) {
      tick(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    tick(2);
    // Also catches a wait that ran out, since there is then no board. The benchmarks call front()
    // on the selectable words, so an empty list counts as not open.
    ok = ok && GameController_::instance->Save()->boardData.has_value() &&
         !GameController_::instance->Selectable().empty();
  }
  void tick(int n) {
    for (int i = 0; i < n; ++i) {
      app->tick(1.0 / 60.0);
    }
  }
  ~WordStackScene() {
    // The app goes first, then the player data, and last the directory that the player was opened
    // on.
    app.reset();
    player.reset();
    data.reset();
  }
  std::unique_ptr<testsupport::TempDataDir> data;
  std::unique_ptr<GameDataController> player;
  std::unique_ptr<engine::App> app;
  bool ok = false;
};

void BM_WordStackReleaseAndJudgeFrame(benchmark::State& state) {
  WordStackScene scene(false);
  if (!scene.ok) {
    state.SkipWithError("the largest level did not open");
    return;
  }
  scene.app->setRenderEnabled(false);
  GameController_& c = *GameController_::instance;
  GridHandler& grid = *GridHandler::instance;
  // A copy, because judging the word removes it from the saved board; each iteration starts again
  // from this one.
  const BoardData board = *c.Save()->boardData;
  for (auto _ : state) {
    state.PauseTiming();
    // The same board and no word found, then a finger on the longest word.
    c.Save()->foundLevelWords.clear();
    c.Save()->boardData = board;
    c.SetupGame(*c.Level(), *c.Save());
    scene.tick(1);
    SelectableWord pick = c.Selectable().front();
    for (const auto& w : c.Selectable()) {
      // The comparison is strict, so the first of several equally long words is kept.
      pick = w.length > pick.length ? w : pick;
    }
    const auto cells = pick.cells();
    scene.app->input().pointerDown(grid.CellCenter(cells.front()));
    scene.tick(1);
    scene.app->input().pointerMove(grid.CellCenter(cells.back()));
    scene.tick(1);
    // The release is handed over while the clock is stopped; the single tick after ResumeTiming is
    // the one that handles and judges it.
    scene.app->input().pointerUp(grid.CellCenter(cells.back()));
    state.ResumeTiming();
    scene.tick(1);
  }
  // If the release did not end in Found, the timed frame did other work than removing a word, so
  // an error is reported instead of a time.
  if (c.LastJudgement() != GameController_::Judgement::Found) {
    state.SkipWithError("the word was not judged found");
  }
}
BENCHMARK(BM_WordStackReleaseAndJudgeFrame)->Unit(benchmark::kMicrosecond);

void BM_WordStackDragFrameSoftwareRender(benchmark::State& state) {
  WordStackScene scene(true);
  if (!scene.app || !scene.ok) {
    state.SkipWithError("no offscreen video or the level did not open");
    return;
  }
  GameController_& c = *GameController_::instance;
  GridHandler& grid = *GridHandler::instance;
  const auto cells = c.Selectable().front().cells();
  // Pressed once and not released, so every timed frame falls within the same drag.
  scene.app->input().pointerDown(grid.CellCenter(cells.front()));
  scene.tick(1);
  std::size_t step = 0;
  for (auto _ : state) {
    // Back and forth along the word: tiles light up and go out.
    const std::size_t n = cells.size();
    // Runs up the cells and back down with a period of 2n. For n = 4, steps 0 to 7 visit cells 0,
    // 1, 2, 3, 3, 2, 1, 0; step 4 gives 8 - 1 - 4 = 3. Each end is held for two frames, and the
    // index stays below n.
    const std::size_t i = step % (2 * n);
    scene.app->input().pointerMove(grid.CellCenter(cells[i < n ? i : 2 * n - 1 - i]));
    scene.tick(1);
    ++step;
  }
}
BENCHMARK(BM_WordStackDragFrameSoftwareRender)->Unit(benchmark::kMicrosecond);

void BM_WordStackHomeFrameSoftwareRender(benchmark::State& state) {
  WordStackScene scene(true);
  if (!scene.app || !scene.ok) {
    state.SkipWithError("no offscreen video or the level did not open");
    return;
  }
  GameController_::instance->ShowHome();
  // Two frames run untimed, so the work of switching to the home view in them stays out of the
  // result.
  scene.tick(2);
  for (auto _ : state) {
    scene.tick(1);
  }
}
BENCHMARK(BM_WordStackHomeFrameSoftwareRender)->Unit(benchmark::kMicrosecond);

}  // namespace
