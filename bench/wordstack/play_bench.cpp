// Word-stack play on the largest committed level: the work of a frame that
// selects and judges a word, and of one removal with gravity and column
// closing (rendering off). And the generator over every level: its worst board
// over 1,000 seeds, and how long it takes to find that a board is too small.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "wordstack/board.hpp"
#include "wordstack/board_creator.hpp"
#include "wordstack/board_ops.hpp"
#include "wordstack/board_search.hpp"
#include "wordstack/content.hpp"
#include "wordstack/extra_words.hpp"

namespace {

using namespace quillo::wordstack;
using Clock = std::chrono::steady_clock;

struct PlayLevel {
  int number = 0;
  std::vector<std::string> words;
  BoardSize size;
  int letters = 0;
};

std::filesystem::path assetRoot() {
  const char* env = std::getenv("QUILLO_ASSET_DIR");
  return env && *env ? env : WORDSTACK_ASSETS;
}

const std::vector<PlayLevel>& playLevels() {
  static const std::vector<PlayLevel> all = [] {
    spdlog::set_level(spdlog::level::off);
    std::vector<PlayLevel> out;
    for (auto& pack : loadPacks(assetRoot())) {
      for (auto& data : pack.LevelDatas) {
        out.push_back(
            {data.levelNumber, data.Words(), preferredBoardSize(data), data.NumLettersInLevel()});
      }
    }
    return out;
  }();
  return all;
}

const PlayLevel* largestLevel() {
  const auto& all = playLevels();
  auto it = std::max_element(all.begin(), all.end(), [](const PlayLevel& a, const PlayLevel& b) {
    return a.letters < b.letters;
  });
  return it == all.end() ? nullptr : &*it;
}

// The largest level's board and its longest readable word.
struct Play {
  BoardData board;
  std::vector<SelectableWord> selectable;
  SelectableWord longest;
};

bool setUp(benchmark::State& state, Play& play) {
  const PlayLevel* level = largestLevel();
  if (!level) {
    state.SkipWithError("no committed word-stack levels found");
    return false;
  }
  auto board = BoardCreator::Create(level->words, level->size.rows, level->size.cols, 7);
  if (!board) {
    state.SkipWithError("no board for the largest level");
    return false;
  }
  play.board = *board;
  play.selectable = findSelectableWords(play.board, level->words);
  if (play.selectable.empty()) {
    state.SkipWithError("no readable word on the board");
    return false;
  }
  play.longest = *std::max_element(
      play.selectable.begin(), play.selectable.end(),
      [](const SelectableWord& a, const SelectableWord& b) { return a.length < b.length; });
  return true;
}

// A frame in which a drag ends on a word: the selected run, its letters, the
// judging look-ups, the removal and the readable words found again.
void BM_SelectAndJudgeFrame_LargestLevel(benchmark::State& state) {
  Play play;
  if (!setUp(state, play)) {
    return;
  }
  const PlayLevel& level = *largestLevel();
  const std::unordered_set<std::string> extra = loadExtraWords(extraWordsAsset(assetRoot()));
  const std::vector<CellPos> cells = play.longest.cells();
  for (auto _ : state) {
    BoardData board = play.board;
    const std::vector<CellPos> selected = selectionCells(board, cells.front(), cells.back());
    const std::string word = wordAt(board, selected);
    const bool level_word =
        std::find(level.words.begin(), level.words.end(), word) != level.words.end();
    benchmark::DoNotOptimize(extra.count(word));
    if (level_word) {
      Removal r = removeWord(board, selected);
      benchmark::DoNotOptimize(r);
      std::vector<std::string> rest;
      for (const auto& w : level.words) {
        if (w != word) {
          rest.push_back(w);
        }
      }
      auto now = findSelectableWords(board, rest);
      benchmark::DoNotOptimize(now);
    }
  }
  state.counters["letters"] = level.letters;
}

// One removal of the longest readable word (the board copy included).
void BM_RemovalWithGravity_LargestLevel(benchmark::State& state) {
  Play play;
  if (!setUp(state, play)) {
    return;
  }
  const std::vector<CellPos> cells = play.longest.cells();
  for (auto _ : state) {
    BoardData board = play.board;
    Removal r = removeWord(board, cells);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(board);
  }
  state.counters["vertical"] = play.longest.isVertical ? 1 : 0;
}

// Every level with 1,000 seeds: the slowest single board is what a player
// could wait for.
void BM_GeneratorWorstCase_AllLevels1000Seeds(benchmark::State& state) {
  if (playLevels().empty()) {
    state.SkipWithError("no committed word-stack levels found");
    return;
  }
  double worst_ms = 0.0;
  int worst_level = 0;
  double total_ms = 0.0;
  std::int64_t boards = 0;
  for (auto _ : state) {
    for (const PlayLevel& level : playLevels()) {
      for (std::uint64_t seed = 1; seed <= 1000; ++seed) {
        const auto t0 = Clock::now();
        auto board = BoardCreator::Create(level.words, level.size.rows, level.size.cols, seed);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(board);
        total_ms += ms;
        ++boards;
        if (ms > worst_ms) {
          worst_ms = ms;
          worst_level = level.number;
        }
      }
    }
  }
  state.counters["worst_ms"] = worst_ms;
  state.counters["worst_level"] = worst_level;
  state.counters["mean_us"] = boards ? 1000.0 * total_ms / static_cast<double>(boards) : 0.0;
}

// Proving that the words cannot go on a board one column narrower than the
// longest word (so it must stand upright) with a single row of headroom:
// the search has to exhaust every insertion order.
void BM_ProveTooSmallImpossible_AllLevels(benchmark::State& state) {
  double worst_ms = 0.0;
  int proofs = 0;
  for (auto _ : state) {
    proofs = 0;
    for (const PlayLevel& level : playLevels()) {
      const auto words = search::boardWords(level.words);
      for (int cols = 1; cols < level.size.cols; ++cols) {
        Random rand(1);
        Board board(cols, 1, rand);
        search::WordPlacer<Board> placer(words, {});
        const auto t0 = Clock::now();
        const auto outcome = placer.place(board);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (outcome == search::Outcome::kFailed) {
          worst_ms = std::max(worst_ms, ms);
          ++proofs;
        }
      }
    }
  }
  state.counters["worst_ms"] = worst_ms;
  state.counters["proofs"] = proofs;
}

// The harder proof: the preferred width but too few rows for the longest word
// to stand, so every word must lie flat. A search that runs past 2 s is
// stopped and counted, not timed.
void BM_ProveTooFewRowsImpossible_AllLevels(benchmark::State& state) {
  double worst_ms = 0.0;
  int proofs = 0;
  int stopped = 0;
  for (auto _ : state) {
    for (const PlayLevel& level : playLevels()) {
      const auto words = search::boardWords(level.words);
      std::size_t longest = 0;
      for (const auto& w : words) {
        longest = std::max(longest, w.size());
      }
      const int rows = static_cast<int>(longest) - 1;
      if (rows < 1) {
        continue;
      }
      Random rand(1);
      Board board(level.size.cols, rows, rand);
      std::stop_source stop;
      search::WordPlacer<Board> placer(words, stop.get_token());
      std::jthread watchdog([&stop](std::stop_token done) {
        const auto until = Clock::now() + std::chrono::seconds(2);
        while (!done.stop_requested() && Clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stop.request_stop();
      });
      const auto t0 = Clock::now();
      const auto outcome = placer.place(board);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      watchdog.request_stop();
      if (outcome == search::Outcome::kFailed) {
        worst_ms = std::max(worst_ms, ms);
        ++proofs;
      } else if (outcome == search::Outcome::kCancelled) {
        ++stopped;
      }
    }
  }
  state.counters["worst_ms"] = worst_ms;
  state.counters["proofs"] = proofs;
  state.counters["stopped"] = stopped;
}

}  // namespace

BENCHMARK(BM_SelectAndJudgeFrame_LargestLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemovalWithGravity_LargestLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneratorWorstCase_AllLevels1000Seeds)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProveTooSmallImpossible_AllLevels)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProveTooFewRowsImpossible_AllLevels)->Unit(benchmark::kMillisecond)->Iterations(1);
