// Target: all content (420 levels, 10 packs, lists, report) in under 5 s on
// one core, from the real word lists that scripts/gen-content extracts.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "content.hpp"

namespace {

using namespace quillo::levelgen;
namespace fs = std::filesystem;

// Takes the options by value and fills in just the five paths under LEVELGEN_DATA_DIR, so whatever
// the caller set before, such as the dictionary, comes back unchanged.
ContentOptions withData(ContentOptions o) {
  const fs::path data = LEVELGEN_DATA_DIR;
  o.boardWords = data / "board_words.txt";
  o.mustAccept = data / "must_accept.txt";
  o.blocklist = data / "blocklist.txt";
  o.notAnswers = data / "not_answers.txt";
  o.themes = data / "wordstack_themes.txt";
  return o;
}

void BM_GenerateAllContent(benchmark::State& state) {
  const char* env = std::getenv("QUILLO_WORDLIST_DIR");
  // The environment variable wins over the path built in at compile time. env is tested first
  // because a path must not be made from a null pointer.
  const fs::path lists = env ? fs::path(env) : fs::path(QUILLO_WORDLIST_DIR);
  ContentOptions o;
  o.dictionary = lists / "dictionary.txt";
  o.common = lists / "common.txt";
  o.aspell = lists / "aspell.txt";
  o.lilak = lists / "lilak.txt";
  o = withData(o);
  // A missing aspell.txt or lilak.txt does not skip the run here; these two lists alone decide it.
  if (!fs::exists(o.dictionary) || !fs::exists(o.common)) {
    state.SkipWithError("no word lists: run scripts/gen-content words first");
    return;
  }
  std::size_t files = 0;
  for (auto _ : state) {
    auto out = generateContent(o);
    if (!out) {
      state.SkipWithError(out.error().c_str());
      return;
    }
    files = out->size();
    benchmark::DoNotOptimize(out);
  }
  // Holds the count from the last iteration, since files is overwritten on each pass.
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_GenerateAllContent)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GenerateFixtureContent(benchmark::State& state) {
  const fs::path fx = QUILLO_FIXTURE_DIR;
  ContentOptions o;
  o.dictionary = fx / "dictionary.txt";
  o.common = fx / "common.txt";
  o.boardWords = fx / "board_words.txt";
  o.blocklist = fx / "blocklist.txt";
  o.themes = fx / "themes.txt";
  // The fixed seed and small counts (20 levels, 1 pack) keep the work the same from run to run.
  o.seed = 7;
  o.levels = 20;
  o.packs = 1;
  for (auto _ : state) {
    auto out = generateContent(o);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_GenerateFixtureContent)->Unit(benchmark::kMillisecond);

}  // namespace
