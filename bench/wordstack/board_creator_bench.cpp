// Board generation over every committed word-stack level with the game's
// search and its undo records. The same search on a board that copies itself
// for each trial must give the same boards; the benchmark stops if not.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "bench/wordstack/copy_board.hpp"
#include "wordstack/board.hpp"
#include "wordstack/board_creator.hpp"
#include "wordstack/board_search.hpp"
#include "wordstack/content.hpp"

namespace {

using quillo::wordstack::Board;
namespace search = quillo::wordstack::search;

struct Level {
  int number = 0;
  std::vector<std::string> words;
  int rows = 0;
  int cols = 0;
  int letters = 0;
};

const std::vector<Level>& levels() {
  static const std::vector<Level> all = [] {
    spdlog::set_level(spdlog::level::err);
    const char* env = std::getenv("QUILLO_ASSET_DIR");
    const std::filesystem::path root = env && *env ? env : WORDSTACK_ASSETS;
    std::vector<Level> out;
    for (auto& pack : quillo::wordstack::loadPacks(root)) {
      for (auto& data : pack.LevelDatas) {
        Level level;
        level.number = data.levelNumber;
        level.words = data.Words();
        const auto size = quillo::wordstack::preferredBoardSize(data);
        level.rows = size.rows;
        level.cols = size.cols;
        level.letters = data.NumLettersInLevel();
        out.push_back(std::move(level));
      }
    }
    return out;
  }();
  return all;
}

// The tenth of the levels with the most letters.
std::vector<Level> largest() {
  std::vector<Level> sorted = levels();
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Level& a, const Level& b) { return a.letters > b.letters; });
  sorted.resize(std::max<std::size_t>(1, sorted.size() / 10));
  return sorted;
}

// The largest levels with one row fewer than play asks for: the search then
// backtracks dozens of times per board, which is where undoing and copying differ.
std::vector<Level> largestOneRowLess() {
  std::vector<Level> set = largest();
  for (Level& level : set) {
    --level.rows;
  }
  return set;
}

constexpr std::uint64_t kSeedsPerLevel = 8;

template <class B>
void runLevels(benchmark::State& state, const std::vector<Level>& set) {
  if (set.empty()) {
    state.SkipWithError("no committed word-stack levels found");
    return;
  }
  // Same search, same seed: the two boards must agree.
  for (const Level& level : set) {
    const auto ours = search::createWith<Board>(level.words, level.rows, level.cols, 1, {});
    const auto theirs = search::createWith<B>(level.words, level.rows, level.cols, 1, {});
    if (!ours || !theirs || !(*ours == *theirs)) {
      state.SkipWithError(("boards differ for level " + std::to_string(level.number)).c_str());
      return;
    }
  }
  std::int64_t boards = 0;
  for (auto _ : state) {
    for (const Level& level : set) {
      for (std::uint64_t seed = 1; seed <= kSeedsPerLevel; ++seed) {
        auto board =
            search::createWith<B>(level.words, level.rows, level.cols,
                                  seed * 1000 + static_cast<std::uint64_t>(level.number), {});
        benchmark::DoNotOptimize(board);
        ++boards;
      }
    }
  }
  state.counters["boards"] = static_cast<double>(set.size() * kSeedsPerLevel);
  // Seconds per board (printed with an SI prefix: u = microseconds).
  state.counters["per_board"] = benchmark::Counter(
      static_cast<double>(boards), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AllLevels_Undo(benchmark::State& state) {
  runLevels<Board>(state, levels());
}
void BM_LargestLevels_Undo(benchmark::State& state) {
  runLevels<Board>(state, largest());
}

void BM_Backtracking_Undo(benchmark::State& state) {
  runLevels<Board>(state, largestOneRowLess());
}

BENCHMARK(BM_AllLevels_Undo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestLevels_Undo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backtracking_Undo)->Unit(benchmark::kMillisecond);

}  // namespace
