// The puzzle's two hot paths: laying out the board of the largest level (once
// per level; target under 0.2 ms) and one frame of the puzzle scene while a
// finger drags across the wheel (target under 2 ms without rendering).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/scene.hpp"
#include "levels/level_files.hpp"
#include "platform/settings.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "puzzle/board_layout.hpp"
#include "puzzle/pan.hpp"
#include "puzzle/puzzle_scene.hpp"
#include "puzzle/word_region.hpp"
#include "support/temp_data_dir.hpp"
#include "text/utf8.hpp"

namespace {

using namespace quillo;

// The shipped level with the most board words (the most letters on a tie).
int largestLevel() {
  int best = 0;
  std::size_t best_words = 0;
  std::size_t best_letters = 0;
  for (int l = 0; l < Utils::GetNumLevels(0, 0); ++l) {
    auto level = Utils::LoadFrom(QUILLO_ASSET_DIR, 0, 0, l);
    if (!level) {
      continue;
    }
    const auto answers = level->AnswerList();
    std::size_t letters = 0;
    for (const auto& a : answers) {
      letters += text::codePointLength(a);
    }
    if (answers.size() > best_words || (answers.size() == best_words && letters > best_letters)) {
      best = l;
      best_words = answers.size();
      best_letters = letters;
    }
  }
  return best;
}

// The puzzle scene in an app without a window, on in-memory stores.
struct Scene {
  explicit Scene(int level) {
    spdlog::set_level(spdlog::level::warn);
    // A real first-run profile, so the level opens past the coin check as in the game.
    data = std::make_unique<testsupport::TempDataDir>();
    player =
        std::make_unique<GameDataController>(GameDataController::Options{.data_dir = data->path()});
    engine::AppConfig cfg;
    cfg.video = false;
    cfg.asset_dir = QUILLO_ASSET_DIR;
    app = std::make_unique<engine::App>(cfg);
    app->scenes().registerScene(2, "Main", BuildPuzzleScene);
    GameState::currentLevel = level;
    app->scenes().loadScene(2);
    app->scenes().processPendingLoads();
    app->tick(1.0 / 60.0);
    app->tick(1.0 / 60.0);
  }
  ~Scene() {
    app.reset();
    player.reset();
    data.reset();
  }
  std::unique_ptr<testsupport::TempDataDir> data;
  std::unique_ptr<GameDataController> player;
  std::unique_ptr<engine::App> app;
};

void BM_BoardLayoutLargestLevel(benchmark::State& state) {
  auto level = Utils::LoadFrom(QUILLO_ASSET_DIR, 0, 0, largestLevel());
  std::vector<int> lengths;
  for (const auto& a : level->AnswerList()) {
    lengths.push_back(static_cast<int>(text::codePointLength(a)));
  }
  for (auto _ : state) {
    BoardLayout l = BoardLayout::Compute(lengths, 1000.f, 720.f);
    benchmark::DoNotOptimize(l);
  }
  state.counters["words"] = static_cast<double>(lengths.size());
}
BENCHMARK(BM_BoardLayoutLargestLevel)->Unit(benchmark::kMicrosecond);

// The whole board build: layout plus every row and cell node with its text.
void BM_BoardLoadLargestLevel(benchmark::State& state) {
  Scene scene(largestLevel());
  WordRegion& board = *WordRegion::instance;
  const GameLevel level = board.gameLevel;
  for (auto _ : state) {
    board.Load(level);
    // Rows of the previous build are freed at the end of a frame.
    state.PauseTiming();
    scene.app->tick(1.0 / 60.0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BoardLoadLargestLevel)->Unit(benchmark::kMicrosecond);

void BM_PuzzleFrameDuringDrag(benchmark::State& state) {
  Scene scene(Utils::GetNumLevels(0, 0) - 1);
  engine::App& app = *scene.app;
  app.setRenderEnabled(false);
  const std::vector<engine::Vec2> slots = Pan::instance->letterPositions;
  app.input().pointerDown(slots[0]);
  app.tick(1.0 / 60.0);
  // A finger circling the wheel: twelve positions from each slot to the next,
  // so letters join, the line bends and the preview grows and shrinks.
  std::size_t step = 0;
  for (auto _ : state) {
    const std::size_t from = (step / 12) % slots.size();
    const std::size_t to = (from + 1) % slots.size();
    const float t = static_cast<float>(step % 12) / 12.f;
    app.input().pointerMove(engine::lerp(slots[from], slots[to], t));
    app.tick(1.0 / 60.0);
    ++step;
  }
  app.input().pointerUp(slots[0]);
  app.tick(1.0 / 60.0);
}
BENCHMARK(BM_PuzzleFrameDuringDrag)->Unit(benchmark::kMicrosecond);

}  // namespace
