// The obscured store's reads and writes, which the game makes many times a frame.
#include <filesystem>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "platform/settings.hpp"

namespace {

// Stores filled like a played profile: a few hundred keys.
std::unique_ptr<platform::Settings> filledStores() {
  // Kept in memory, so the benchmarks built on this measure the stores without the disk.
  auto settings = platform::Settings::openInMemory();
  for (int i = 0; i < 400; ++i) {
    settings->obscured().setInt("numhint_used_0_0_" + std::to_string(i), i);
  }
  settings->obscured().setInt("HintCoin", 50);
  settings->obscured().setString("PlayerDisplayName", "بازیکن");
  // Commits the filling, so the timed loops do not start with hundreds of staged writes.
  settings->commitPending();
  return settings;
}

void BM_ObscuredGetInt(benchmark::State& state) {
  auto settings = filledStores();
  for (auto _ : state) {
    benchmark::DoNotOptimize(settings->obscured().getInt("HintCoin"));
  }
}
BENCHMARK(BM_ObscuredGetInt)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ObscuredSetInt(benchmark::State& state) {
  auto settings = filledStores();
  int value = 0;
  for (auto _ : state) {
    // A new value each time, so that no write repeats the one before. Nothing is committed in the
    // loop, so this is the cost of the call alone.
    settings->obscured().setInt("HintCoin", ++value);
  }
}
BENCHMARK(BM_ObscuredSetInt)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ObscuredGetString(benchmark::State& state) {
  auto settings = filledStores();
  for (auto _ : state) {
    benchmark::DoNotOptimize(settings->obscured().getString("PlayerDisplayName"));
  }
}
BENCHMARK(BM_ObscuredGetString)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WrapperGetInt(benchmark::State& state) {
  auto settings = filledStores();
  // Set after the filling was committed, so the loop reads a value that is still uncommitted.
  settings->scrambled().setInt("unlocked_level", 41);
  for (auto _ : state) {
    benchmark::DoNotOptimize(settings->scrambled().getInt("unlocked_level"));
  }
}
BENCHMARK(BM_WrapperGetInt)->Repetitions(5)->ReportAggregatesOnly(true);

// A frame's commit of one changed value to the database on disk.
void BM_CommitOneChange(benchmark::State& state) {
  // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
  // literal.
  std::string pattern = (std::filesystem::current_path() / "quillo-bench-XXXXXX").string();
  const std::filesystem::path dir = ::mkdtemp(pattern.data());
  {
    // The inner block destroys the settings before their folder is removed.
    auto settings = platform::Settings::openFolder(dir);
    int value = 0;
    for (auto _ : state) {
      settings->obscured().setInt("HintCoin", ++value);
      settings->commitPending();
    }
  }
  std::filesystem::remove_all(dir);
}
// Real time, because waiting for the disk uses hardly any CPU time.
BENCHMARK(BM_CommitOneChange)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
