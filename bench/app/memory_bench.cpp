// Memory of the whole game with drawing on (software renderer), one fresh
// game process per run: peak and settled resident memory on each screen and
// after 30 levels and two flings over the whole map, in the normal look, in
// high contrast and at the largest text (targets: settled under 100 MB, peak
// under 120 MB).
//
// Each run is a driver script in memory_runs/ (one command a line, as the
// game's --script reads them), so that another build of the game (the
// browser's) can be driven through the same runs. Two kinds of line are the
// runner's own: {"await": "/json/pointer", "equals": v, "seconds": s} polls
// the state until the pointer holds v (or anything true) for up to s real
// seconds, and "{server}" in a line stands for the dev server's address.
// After the run, the driver's "memory" command gives the figures.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "e2e/dev_server_process.hpp"
#include "e2e/driver_session.hpp"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr double kMb = 1024.0 * 1024.0;

std::vector<std::string> readLines(const std::string& name) {
  std::vector<std::string> lines;
  std::ifstream in(fs::path(QUILLO_MEMORY_RUNS) / (name + ".jsonl"));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

std::string withServer(std::string line, const std::string& server) {
  const std::string mark = "{server}";
  for (std::size_t at = line.find(mark); at != std::string::npos; at = line.find(mark)) {
    line.replace(at, mark.size(), server);
  }
  return line;
}

bool truthy(const json& v) {
  return !v.is_null() && v != false && v != 0 && v != "";
}

// Plays the lines; false (with the reason) when a command fails or an await
// runs out of time.
bool play(e2e::DriverSession& game, const std::vector<std::string>& lines,
          const std::string& server, std::string& why) {
  for (const std::string& raw : lines) {
    json line = json::parse(withServer(raw, server), nullptr, false);
    if (line.is_discarded()) {
      why = "not JSON: " + raw;
      return false;
    }
    if (line.contains("await")) {
      const json::json_pointer at(line["await"].get<std::string>());
      const bool want_value = line.contains("equals");
      const json state = game.waitForState(
          [&](const json& s) {
            if (!s.contains(at)) {
              return false;
            }
            return want_value ? s[at] == line["equals"] : truthy(s[at]);
          },
          line.value("seconds", 30.0));
      if (!state.contains(at) || (want_value ? state[at] != line["equals"] : !truthy(state[at]))) {
        why = "waited in vain for " + line["await"].get<std::string>();
        return false;
      }
      continue;
    }
    const json answer = game.send(line);
    if (!answer.is_object() || !answer.value("ok", false)) {
      why = raw + " -> " + answer.dump();
      return false;
    }
  }
  return true;
}

// The figures from /proc and the driver's state, for a game without the
// "memory" command (an older build measured for comparison).
json figuresFromOutside(e2e::DriverSession& game) {
  json out = {{"ok", true}, {"resident", nullptr}, {"peak", nullptr}};
  std::ifstream in("/proc/" + std::to_string(game.pid()) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    for (const auto& [field, key] :
         {std::pair{"VmRSS:", "resident"}, std::pair{"VmHWM:", "peak"}}) {
      if (line.rfind(field, 0) == 0) {
        out[key] = std::stod(line.substr(std::strlen(field))) * 1024.0;
      }
    }
  }
  const json render = game.send({{"cmd", "state"}}).value("render", json::object());
  out["texture_bytes"] = render.value("texture_bytes", 0.0);
  out["texture_peak"] = render.value("texture_peak", 0.0);
  return out;
}

enum class Look { Normal, HighContrast, LargestText };

// One dev server for every run, its log kept out of the table.
e2e::DevServerProcess& devServer() {
  static const fs::path dir = e2e::makeTempDir("memory-server");
  static e2e::DevServerProcess* server = [] {
    std::fflush(stdout);
    const int out = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    auto* s = new e2e::DevServerProcess(dir);
    dup2(out, STDOUT_FILENO);
    close(null);
    close(out);
    return s;
  }();
  return *server;
}

void memoryRun(benchmark::State& state, const std::string& run, Look look) {
  e2e::DevServerProcess& server = devServer();
  if (!server.up()) {
    state.SkipWithError("no dev server");
    return;
  }
  for (auto _ : state) {
    const fs::path data = e2e::makeTempDir("memory-player");
    // Every ad load fills, and a video lasts long enough to stand under it.
    std::ofstream(data / "online.json")
        << json{{"ads", {{"fill_rate", 1.0}, {"load_delay_sec", 0.5}, {"video_sec", 60.0}}}}.dump();
    std::vector<std::string> lines;
    if (look == Look::HighContrast) {
      lines = readLines("look_high_contrast");
    } else if (look == Look::LargestText) {
      lines = readLines("text_largest");
    }
    const std::vector<std::string> screen = readLines(run);
    if (screen.empty()) {
      state.SkipWithError("no such run");
      break;
    }
    lines.insert(lines.end(), screen.begin(), screen.end());
    json memory;
    std::string why;
    {
      e2e::DriverSession game({"--server", server.url()}, data);
      if (play(game, lines, server.url(), why)) {
        memory = game.send({{"cmd", "memory"}});
        if (!memory.is_object() || !memory.value("ok", false)) {
          memory = figuresFromOutside(game);
        }
      }
      game.quit();
    }
    fs::remove_all(data);
    if (!memory.is_object() || !memory.value("ok", false) || memory["resident"].is_null()) {
      state.SkipWithError(why.empty() ? "no memory figures" : why.c_str());
      break;
    }
    state.counters["settled_mb"] = memory["resident"].get<double>() / kMb;
    state.counters["peak_mb"] = memory["peak"].get<double>() / kMb;
    state.counters["pictures_mb"] = memory["texture_bytes"].get<double>() / kMb;
    state.counters["pictures_peak_mb"] = memory["texture_peak"].get<double>() / kMb;
  }
}

void BM_Memory(benchmark::State& state, const char* run, Look look) {
  memoryRun(state, run, look);
}

#define QUILLO_MEMORY_RUN(name)                                                 \
  BENCHMARK_CAPTURE(BM_Memory, name, #name, Look::Normal)                       \
      ->Unit(benchmark::kSecond)                                                \
      ->Iterations(1);                                                          \
  BENCHMARK_CAPTURE(BM_Memory, name##_high_contrast, #name, Look::HighContrast) \
      ->Unit(benchmark::kSecond)                                                \
      ->Iterations(1);                                                          \
  BENCHMARK_CAPTURE(BM_Memory, name##_largest_text, #name, Look::LargestText)   \
      ->Unit(benchmark::kSecond)                                                \
      ->Iterations(1)

QUILLO_MEMORY_RUN(intro);
QUILLO_MEMORY_RUN(map);
QUILLO_MEMORY_RUN(puzzle);
QUILLO_MEMORY_RUN(pause_dialog);
QUILLO_MEMORY_RUN(leaderboard);
QUILLO_MEMORY_RUN(word_stack);
QUILLO_MEMORY_RUN(exam);
QUILLO_MEMORY_RUN(test_ad);
QUILLO_MEMORY_RUN(thirty_levels_two_scrolls);

}  // namespace
