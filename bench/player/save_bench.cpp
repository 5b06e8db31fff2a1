// What a save costs: staging it (Save()), making it durable at the end of the
// frame (settings transaction with the backup, then the atomic save file), and
// beside them the naive rewrite of the file in place.
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/settings.hpp"
#include "player/game_data.hpp"
#include "player/game_data_controller.hpp"

namespace {

// A played profile in a fresh folder on the build disk (not tmpfs), so fsync costs what it costs.
class Profile {
 public:
  // Builds the folder, the installed settings and the controller in that order, and the destructor
  // takes them down in reverse.
  Profile() {
    spdlog::set_level(spdlog::level::warn);
    std::string pattern = (std::filesystem::current_path() / "quillo-bench-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    platform::Settings::install(platform::Settings::openFolder(dir_));
    quillo::GameDataController::Options o;
    o.data_dir = dir_;
    game_ = std::make_unique<quillo::GameDataController>(o);
    // Fills 120 levels with scores from 30 to 149 and unlocks them, so the save carries real
    // content.
    for (std::size_t i = 0; i < 120; ++i) {
      game_->levelScore[i] = 30.0f + static_cast<float>(i);
      game_->levelLock[i] = false;
    }
    // Saved and committed once here, so the timed loops begin with a save in place and nothing
    // pending.
    game_->Save();
    platform::Settings::current().commitPending();
  }
  ~Profile() {
    // The controller goes first, while the settings are still installed, and the folder last, when
    // nothing should be using it.
    game_.reset();
    platform::Settings::uninstall();
    std::filesystem::remove_all(dir_);
  }
  quillo::GameDataController& game() { return *game_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<quillo::GameDataController> game_;
};

void BM_SaveStaged(benchmark::State& state) {
  Profile profile;
  int words = 0;
  for (auto _ : state) {
    // Changes the data on each pass, so no save is identical to the one before.
    profile.game().findedNormalWordsNum = ++words;
    profile.game().Save();
  }
  // Only staging is measured, so the staged saves are dropped rather than left pending at
  // teardown.
  platform::Settings::current().discardPending();
}
BENCHMARK(BM_SaveStaged)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveDurable(benchmark::State& state) {
  Profile profile;
  int words = 0;
  for (auto _ : state) {
    profile.game().findedNormalWordsNum = ++words;
    profile.game().Save();
    platform::Settings::current().commitPending();
  }
}
BENCHMARK(BM_SaveDurable)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CommitWithNothingPending(benchmark::State& state) {
  Profile profile;
  for (auto _ : state) {
    // The constructor has already committed, so this is what a frame without a save pays.
    benchmark::DoNotOptimize(platform::Settings::current().commitPending());
  }
}
BENCHMARK(BM_CommitWithNothingPending);

void BM_NaiveWriteInPlace(benchmark::State& state) {
  Profile profile;
  // Encoded once outside the loop, so only the file work is timed.
  const std::string bytes = quillo::SaveFileFormat::Encode(profile.game().data, 1);
  const auto path = profile.dir() / "naive.dat";
  for (auto _ : state) {
    // The stream closes at the end of each pass, so handing the bytes to the system is counted,
    // but not waiting for the disk.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}
BENCHMARK(BM_NaiveWriteInPlace)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Does the same rewrite with an fsync before each close, so the gap to the benchmark above is
// mostly the price of reaching the disk.
void BM_NaiveWriteInPlaceWithFsync(benchmark::State& state) {
  Profile profile;
  const std::string bytes = quillo::SaveFileFormat::Encode(profile.game().data, 1);
  const auto path = profile.dir() / "naive.dat";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
  }
}
BENCHMARK(BM_NaiveWriteInPlaceWithFsync)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
