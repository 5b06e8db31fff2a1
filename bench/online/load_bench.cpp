// Load on the dev server: simulated players log in by device and post statistics
// as fast as the server answers, for a fixed time, over loopback. Reports
// requests per second, the statistics posts' latency percentiles and, apart,
// the logins' (their own percentiles and how many failed), and checks that
// every acknowledged statistic reads back (no errors, nothing lost). The
// server runs with its default thread count, as players get it.
//
// Two runs side by side: players that wait a think time between requests, as
// a player would, and players that never wait (think 0), where latency is the
// queue that always-busy clients build and where a server too small for its
// clients shows as failed logins.
//
//   QUILLO_LOAD_PLAYERS (200), QUILLO_LOAD_SEC (30), QUILLO_LOAD_THINK_MS (50,
//   the paced run's), QUILLO_LOAD_CLIENT_THREADS (4), QUILLO_LOAD_SERVER_THREADS
//   (the server's default)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "dev_server.hpp"
#include "online/playfab_client.hpp"
#include "platform/curl_http_client.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace quillo::online;

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

struct ThreadResult {
  std::vector<double> latencies_ms;  // statistics posts
  std::vector<double> login_ms;
  long errors = 0;
  long login_errors = 0;
  long lost = 0;
};

// One client thread: its players share one transport, each keeps one request in flight.
void runPlayers(const std::string& url, int first, int count, double seconds, double think_ms,
                ThreadResult& out) {
  platform::CurlHttpClient http;
  OnlineSettings settings;
  settings.useServer(url);
  struct Player {
    std::unique_ptr<PlayFabClient> client;
    std::int32_t next_value = 1;
    std::int32_t acked = 0;
    bool logged_in = false;
    bool busy = false;
    Clock::time_point ready_at{};
  };
  std::vector<Player> players(static_cast<std::size_t>(count));
  for (auto& p : players) {
    p.client = std::make_unique<PlayFabClient>(http, &settings);
  }
  auto end = Clock::now() +
             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  auto timed = [&out](Clock::time_point start) {
    out.latencies_ms.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  };
  auto timed_login = [&out](Clock::time_point start) {
    out.login_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  };
  auto fail = [&out](Player& p) {
    return [&out, &p](const PlayFabError& e) {
      if (++out.errors <= 5) {
        spdlog::error("load: {}", e.GenerateErrorReport());
      }
      p.busy = false;
    };
  };
  while (Clock::now() < end) {
    for (std::size_t i = 0; i < players.size(); ++i) {
      Player& p = players[i];
      if (p.busy || Clock::now() < p.ready_at) {
        continue;
      }
      p.busy = true;
      auto start = Clock::now();
      if (!p.logged_in) {
        LoginWithAndroidDeviceIDRequest login{
            "load-player-" + std::to_string(first + static_cast<int>(i)), true, {}, {}};
        p.client->LoginWithAndroidDeviceID(
            login,
            [&p, start, timed_login](const LoginResult&) {
              timed_login(start);
              p.logged_in = true;
              p.busy = false;
            },
            [&out, &p, failed = fail(p)](const PlayFabError& e) {
              ++out.login_errors;
              failed(e);
            });
      } else {
        std::int32_t value = p.next_value++;
        p.client->UpdatePlayerStatistics(
            {{{"LoadScore", value, {}}, {"LoadCount", value, {}}}},
            [&p, start, timed, value, think_ms](const EmptyResult&) {
              timed(start);
              p.acked = std::max(p.acked, value);
              p.busy = false;
              p.ready_at = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double, std::milli>(think_ms));
            },
            fail(p));
      }
    }
    http.pollFor(0.001);
  }
  // Let the last requests land, then read every player's statistics back.
  while (http.pending() > 0) {
    http.pollFor(0.01);
  }
  int checked = 0;
  for (auto& p : players) {
    if (!p.logged_in) {
      continue;
    }
    p.client->GetPlayerStatistics(
        {{"LoadScore"}},
        [&out, &p, &checked](const GetPlayerStatisticsResult& r) {
          ++checked;
          if (r.Statistics.empty() || r.Statistics[0].Value != p.acked) {
            ++out.lost;
          }
        },
        [&out, &checked](const PlayFabError&) {
          ++checked;
          ++out.errors;
        });
  }
  while (http.pending() > 0) {
    http.pollFor(0.01);
  }
  for (auto& p : players) {
    if (!p.logged_in) {
      ++out.lost;  // never got in: counts against the run
    }
  }
}

void BM_DevServerLoad(benchmark::State& state) {
  const int players = envInt("QUILLO_LOAD_PLAYERS", 200);
  const int seconds = envInt("QUILLO_LOAD_SEC", 30);
  const int threads = std::min(players, envInt("QUILLO_LOAD_CLIENT_THREADS", 4));
  const char* think_env = std::getenv("QUILLO_LOAD_THINK_MS");
  const double paced_ms = think_env != nullptr ? std::atof(think_env) : 50.0;
  const double think_ms = state.range(0) == 0 ? 0.0 : paced_ms;
  auto dir = std::filesystem::temp_directory_path() / ("quillo-load-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  spdlog::set_level(spdlog::level::warn);
  for (auto _ : state) {
    quillo::devserver::DevServerOptions options;
    options.db_path = (dir / "load.db").string();
    options.threads = envInt("QUILLO_LOAD_SERVER_THREADS", options.threads);
    quillo::devserver::DevServer server(options);
    if (!server.start()) {
      state.SkipWithError("dev server did not start");
      return;
    }
    std::vector<ThreadResult> results(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
      int first = players * t / threads;
      int count = players * (t + 1) / threads - first;
      workers.emplace_back(runPlayers, server.baseUrl(), first, count, static_cast<double>(seconds),
                           think_ms, std::ref(results[static_cast<std::size_t>(t)]));
    }
    for (auto& w : workers) {
      w.join();
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    server.stop();

    std::vector<double> all;
    std::vector<double> logins;
    long errors = 0;
    long login_errors = 0;
    long lost = 0;
    for (auto& r : results) {
      all.insert(all.end(), r.latencies_ms.begin(), r.latencies_ms.end());
      logins.insert(logins.end(), r.login_ms.begin(), r.login_ms.end());
      errors += r.errors;
      login_errors += r.login_errors;
      lost += r.lost;
    }
    std::sort(all.begin(), all.end());
    std::sort(logins.begin(), logins.end());
    auto pct_of = [](const std::vector<double>& v, double q) {
      return v.empty() ? 0.0
                       : v[std::min(v.size() - 1,
                                    static_cast<std::size_t>(q * static_cast<double>(v.size())))];
    };
    auto pct = [&](double q) { return pct_of(all, q); };
    state.counters["players"] = players;
    state.counters["think_ms"] = think_ms;
    state.counters["requests"] = static_cast<double>(all.size() + logins.size());
    state.counters["req_per_sec"] = static_cast<double>(all.size() + logins.size()) / elapsed;
    state.counters["server_threads"] = options.threads;
    state.counters["logins"] = static_cast<double>(logins.size());
    state.counters["login_errors"] = static_cast<double>(login_errors);
    state.counters["login_p50_ms"] = pct_of(logins, 0.50);
    state.counters["login_p99_ms"] = pct_of(logins, 0.99);
    state.counters["login_max_ms"] = logins.empty() ? 0.0 : logins.back();
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["errors"] = static_cast<double>(errors);
    state.counters["lost_statistics"] = static_cast<double>(lost);
    if (login_errors != 0 || static_cast<int>(logins.size()) != players) {
      state.SkipWithError("logins failed under load: the server is too small for its clients");
    } else if (errors != 0 || lost != 0) {
      state.SkipWithError("errors or lost statistics under load");
    }
  }
  std::filesystem::remove_all(dir);
}

// Arg: 1 paced by the think time, 0 without any.
BENCHMARK(BM_DevServerLoad)
    ->ArgName("paced")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
