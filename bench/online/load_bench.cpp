// Load on the dev server: simulated players log in by device and post statistics
// as fast as the server answers, for a fixed time, over loopback. Reports
// requests per second and latency percentiles, and checks that every
// acknowledged statistic reads back (no errors, nothing lost).
//
// The boards' run does what the game's board screens do: each player posts
// its overall and league scores through the server functions and reads the
// top hundred of the overall board and its own league line, in turn.
//
// Each player waits a short think time between its requests, as a player would;
// with none, latency only measures the queue that 200 always-busy clients build.
//
// Two set-ups in one run: one instance on SQLite, and two instances on one
// PostgreSQL server of the run's own (flushing every commit, as in
// production), the players spread over both.
//
//   QUILLO_LOAD_PLAYERS (200), QUILLO_LOAD_SEC (30), QUILLO_LOAD_THINK_MS (50),
//   QUILLO_LOAD_CLIENT_THREADS (4), QUILLO_LOAD_DB_CONNECTIONS (32 per instance),
//   QUILLO_LOAD_SERVER_THREADS (the server's default), QUILLO_LOAD_PG_FLUSH (1),
//   QUILLO_LOAD_SPREAD (1)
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
#include "support/private_postgres.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace quillo::online;

// Anything that does not parse to a positive number falls back, zero included: QUILLO_LOAD_SEC=0
// still runs the default 30 seconds. Settings where zero has a meaning are therefore read another
// way, as the think time is.
int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// What one client thread measured. Each worker gets its own and the benchmark reads them only
// after joining the workers, so the fields need no lock.
struct ThreadResult {
  std::vector<double> latencies_ms;  // statistics posts
  std::vector<double> login_ms;
  long errors = 0;
  // For the statistics run, players whose read-back differs from the last acknowledged value or
  // who never got in; for the boards' run, answers with wrong content.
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
    // Goes up by one with each post sent, whether or not it succeeds, so a failed post leaves a
    // gap: if 5 fails after 4 was acknowledged, the next post carries 6.
    std::int32_t next_value = 1;
    // Highest value the server has confirmed, and the one the final read-back must return.
    std::int32_t acked = 0;
    bool logged_in = false;
    // True from sending until the success or error callback, which is what holds a player to one
    // request in flight.
    bool busy = false;
    // Earliest time of the next request. Only a successful post moves it, so the login and the
    // first post go out without a wait.
    Clock::time_point ready_at{};
  };
  // Sized once and never resized after this, because the callbacks hold references to its
  // elements.
  std::vector<Player> players(static_cast<std::size_t>(count));
  // Players' scores start apart, as on a real board, unless
  // QUILLO_LOAD_SPREAD=0 has them all climb side by side from one.
  const char* spread_env = std::getenv("QUILLO_LOAD_SPREAD");
  const bool spread = spread_env == nullptr || std::string(spread_env) != "0";
  for (std::size_t i = 0; i < players.size(); ++i) {
    players[i].client = std::make_unique<PlayFabClient>(http, &settings);
    if (spread) {
      // Player 0 starts at 1, player 1 at 7920 and player 199 at 575882 (1575881 % 1000000 + 1).
      // 7919 shares no factor with 1000000, so the first million indexes would all start apart,
      // but the 32-bit product only holds up to index 271181.
      players[i].next_value = (first + static_cast<std::int32_t>(i)) * 7919 % 1'000'000 + 1;
    }
  }
  // Each thread sets its own deadline. It only stops new requests; those already sent are waited
  // for after the loop.
  auto end = Clock::now() +
             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // Takes the send time as an argument, so one lambda serves every post. The figure runs until the
  // callback fires, so it includes any wait for this thread to poll.
  auto timed = [&out](Clock::time_point start) {
    out.latencies_ms.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  };
  auto timed_login = [&out](Clock::time_point start) {
    out.login_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  };
  // Builds the error callback for one player. It frees the player without setting a think time, so
  // the next pass tries again at once: a failed login is repeated, since logged_in is still false,
  // and a failed post is followed by one with a higher value.
  auto fail = [&out](Player& p) {
    return [&out, &p](const PlayFabError& e) {
      // Counts every failure but logs only the first five of each thread, so four threads print at
      // most twenty lines from here.
      if (++out.errors <= 5) {
        spdlog::error("load: {}", e.GenerateErrorReport());
      }
      p.busy = false;
    };
  };
  // Each pass starts a request for every player that is idle and past its think time, then polls
  // the transport so that answers can free players for the next pass.
  while (Clock::now() < end) {
    for (std::size_t i = 0; i < players.size(); ++i) {
      Player& p = players[i];
      if (p.busy || Clock::now() < p.ready_at) {
        continue;
      }
      // Set before the request is made, so that a callback clearing it can never be overwritten by
      // this line.
      p.busy = true;
      auto start = Clock::now();
      if (!p.logged_in) {
        // The index counts across all threads, so no two players share a device id.
        LoginWithAndroidDeviceIDRequest login{
            "load-player-" + std::to_string(first + static_cast<int>(i)), true, {}, {}};
        p.client->LoginWithAndroidDeviceID(
            login,
            [&p, start, timed_login](const LoginResult&) {
              timed_login(start);
              p.logged_in = true;
              p.busy = false;
            },
            fail(p));
      } else {
        std::int32_t value = p.next_value++;
        // Both statistics carry the same value in one request; only LoadScore is read back at the
        // end.
        p.client->UpdatePlayerStatistics(
            {{{"LoadScore", value, {}}, {"LoadCount", value, {}}}},
            [&p, start, timed, value, think_ms](const EmptyResult&) {
              timed(start);
              // The maximum keeps the confirmed value from ever going down.
              p.acked = std::max(p.acked, value);
              p.busy = false;
              // The pause counts from the answer, not from the send: with 10 ms of latency and 50
              // ms of think time a player posts about every 60 ms.
              p.ready_at = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double, std::milli>(think_ms));
            },
            fail(p));
      }
    }
    // Kept short so that players whose think time has run out are not held up while others wait
    // for answers.
    http.pollFor(0.001);
  }
  // Let the last requests land, then read every player's statistics back.
  while (http.pending() > 0) {
    http.pollFor(0.01);
  }
  int checked = 0;
  for (auto& p : players) {
    // Has nothing to read back; the last loop counts these players as lost.
    if (!p.logged_in) {
      continue;
    }
    p.client->GetPlayerStatistics(
        {{"LoadScore"}},
        [&out, &p, &checked](const GetPlayerStatisticsResult& r) {
          ++checked;
          // The match must be exact, so a value above the acknowledged one counts as well as one
          // below, and so does a reply without the statistic.
          if (r.Statistics.empty() || r.Statistics[0].Value != p.acked) {
            ++out.lost;
          }
        },
        [&out, &checked](const PlayFabError&) {
          // A read that fails says nothing about the stored value, so it goes to the errors and
          // not to the lost.
          ++checked;
          ++out.errors;
        });
  }
  // The callbacks refer to locals of this function, so it must not return while any request is
  // open.
  while (http.pending() > 0) {
    http.pollFor(0.01);
  }
  for (auto& p : players) {
    if (!p.logged_in) {
      ++out.lost;  // never got in: counts against the run
    }
  }
}

// One client thread of the boards' run: post overall, post league, read the
// top hundred, read the own league line, and again.
void runBoardPlayers(const std::string& url, int first, int count, double seconds, double think_ms,
                     ThreadResult& out, std::vector<double>& reads_ms) {
  platform::CurlHttpClient http;
  OnlineSettings settings;
  settings.useServer(url);
  struct Player {
    std::unique_ptr<PlayFabClient> client;
    // Place in the round: 0 posts the overall score, 1 posts the league score, 2 reads the top
    // hundred, 3 reads the own league line.
    int step = 0;
    // Last overall score sent. It changes only in step 0, so the league post and the check of the
    // own line in the same round both work from the same number.
    std::int32_t score = 0;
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
  auto ms_since = [](Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  // Ends a step that was answered: frees the player, moves from step 3 back to 0 and starts the
  // think time. Only success callbacks call it.
  auto done = [&out, think_ms](Player& p) {
    p.busy = false;
    p.step = (p.step + 1) % 4;
    p.ready_at = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double, std::milli>(think_ms));
    (void)out;
  };
  // Leaves step and ready_at alone, so a failed step is repeated on the next pass. Repeating step
  // 0 still raises the score by one.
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
            "board-player-" + std::to_string(first + static_cast<int>(i)), true, {}, {}};
        p.client->LoginWithAndroidDeviceID(
            login,
            [&p, &out, start, ms_since](const LoginResult&) {
              out.login_ms.push_back(ms_since(start));
              p.logged_in = true;
              p.busy = false;
            },
            fail(p));
        // The first post has to wait for a later pass, once the login callback has set logged_in.
        continue;
      }
      if (p.step < 2) {
        ExecuteCloudScriptRequest post;
        post.FunctionName = p.step == 0 ? "UpdatePlayerStats" : "UpdatePlayerLeagueStats";
        // The league score is half the overall one in whole numbers, so scores 1, 2, 3, 4 post 0,
        // 1, 1, 2.
        post.FunctionParameter = {{"highScore", p.step == 0 ? ++p.score : p.score / 2}};
        post.GeneratePlayStreamEvent = true;
        p.client->ExecuteCloudScript(
            post,
            [&p, &out, start, ms_since, done](const ExecuteCloudScriptResult& r) {
              out.latencies_ms.push_back(ms_since(start));
              // A call can succeed as a request and still bring no result object. That counts as
              // an error, yet the player moves on to the next step.
              if (!r.FunctionResult.is_object()) {
                ++out.errors;
              }
              done(p);
            },
            fail(p));
      } else if (p.step == 2) {
        GetLeaderboardRequest top;
        top.StatisticName = "PlayerHighScore";
        top.MaxResultsCount = 100;
        top.ProfileConstraints = PlayerProfileViewConstraints{true, true};
        p.client->GetLeaderboard(
            top,
            [&p, &out, &reads_ms, start, ms_since, done](const GetLeaderboardResult& r) {
              reads_ms.push_back(ms_since(start));
              // Board reads go into both lists: reads_ms gives them a percentile of their own, and
              // this one feeds the overall figures.
              out.latencies_ms.push_back(reads_ms.back());
              // The board is in rank order with no gaps.
              for (std::size_t k = 0; k < r.Leaderboard.size(); ++k) {
                // Positions count from 0 and go up by one even between equal scores: 9, 9, 7 must
                // come as 0, 1, 2, while 0, 0, 2 would be wrong.
                if (r.Leaderboard[k].Position != static_cast<std::int32_t>(k) ||
                    (k > 0 && r.Leaderboard[k].StatValue > r.Leaderboard[k - 1].StatValue)) {
                  ++out.lost;
                  // A board counts as one wrong answer, however many of its lines are out of
                  // order.
                  break;
                }
              }
              done(p);
            },
            fail(p));
      } else {
        GetLeaderboardAroundPlayerRequest mine;
        mine.StatisticName = "PlayerLeagueScore";
        // A window of one is the player's own line alone, which is why the check below expects
        // exactly one entry.
        mine.MaxResultsCount = 1;
        mine.ProfileConstraints = PlayerProfileViewConstraints{true, true};
        p.client->GetLeaderboardAroundPlayer(
            mine,
            [&p, &out, &reads_ms, start, ms_since, done](const GetLeaderboardResult& r) {
              reads_ms.push_back(ms_since(start));
              out.latencies_ms.push_back(reads_ms.back());
              if (r.Leaderboard.size() != 1 || r.Leaderboard[0].StatValue != p.score / 2) {
                ++out.lost;  // the own line must show what was just posted
              }
              done(p);
            },
            fail(p));
      }
    }
    http.pollFor(0.001);
  }
  // Open requests still refer to players, out and reads_ms, so they have to finish before this
  // returns.
  while (http.pending() > 0) {
    http.pollFor(0.01);
  }
}

// Starts one server on SQLite, splits the players over the client threads, then merges what the
// threads measured into one sorted list for the percentiles. The run is marked as failed if a
// request failed, an answer was wrong or a player never signed in.
void BM_DevServerBoardsLoad(benchmark::State& state) {
  const int players = envInt("QUILLO_LOAD_PLAYERS", 200);
  const int seconds = envInt("QUILLO_LOAD_SEC", 30);
  // No more threads than players, so that each thread has at least one.
  const int threads = std::min(players, envInt("QUILLO_LOAD_CLIENT_THREADS", 4));
  const char* think_env = std::getenv("QUILLO_LOAD_THINK_MS");
  // Read with atof and not envInt, so that 0 is accepted and means no pause at all.
  const double think_ms = think_env != nullptr ? std::atof(think_env) : 50.0;
  // The process id keeps runs started side by side out of each other's database.
  auto dir =
      std::filesystem::temp_directory_path() / ("quillo-load-boards-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  spdlog::set_level(spdlog::level::warn);
  // Registered for a single iteration. A second one would open the same database file, with the
  // first one's players and scores already in it.
  for (auto _ : state) {
    quillo::devserver::DevServerOptions options;
    options.db_path = (dir / "boards.db").string();
    // Passing the option's own value as the fallback keeps the server's default when the variable
    // is unset.
    options.threads = envInt("QUILLO_LOAD_SERVER_THREADS", options.threads);
    quillo::devserver::DevServer server(options);
    if (!server.start()) {
      state.SkipWithError("dev server did not start");
      return;
    }
    // Full size from the start, because the workers hold references to the elements while they
    // run.
    std::vector<ThreadResult> results(static_cast<std::size_t>(threads));
    std::vector<std::vector<double>> reads(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
      // Shares out the players with no gap or overlap: 10 players on 4 threads start at 0, 2, 5
      // and 7 and get 2, 3, 2 and 3.
      int first = players * t / threads;
      int count = players * (t + 1) / threads - first;
      // std::thread copies its arguments, so the result slots are wrapped in std::ref to reach the
      // originals.
      workers.emplace_back(runBoardPlayers, server.baseUrl(), first, count,
                           static_cast<double>(seconds), think_ms,
                           std::ref(results[static_cast<std::size_t>(t)]),
                           std::ref(reads[static_cast<std::size_t>(t)]));
    }
    for (auto& w : workers) {
      w.join();
    }
    // Covers logins and the wait for the last answers too, so it comes out longer than the
    // configured seconds.
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    server.stop();
    std::vector<double> all;
    std::vector<double> board_reads;
    long errors = 0;
    long wrong = 0;
    std::size_t logins = 0;
    for (std::size_t t = 0; t < results.size(); ++t) {
      all.insert(all.end(), results[t].latencies_ms.begin(), results[t].latencies_ms.end());
      board_reads.insert(board_reads.end(), reads[t].begin(), reads[t].end());
      errors += results[t].errors;
      wrong += results[t].lost;
      logins += results[t].login_ms.size();
    }
    std::sort(all.begin(), all.end());
    std::sort(board_reads.begin(), board_reads.end());
    auto pct_of = [](const std::vector<double>& v, double q) {
      // Needs a sorted list. The index is q times the size, rounded down and held to the last
      // element: for 50 values the 0.99 point is 49.5, so index 49, the largest. An empty list
      // gives 0.
      return v.empty() ? 0.0
                       : v[std::min(v.size() - 1,
                                    static_cast<std::size_t>(q * static_cast<double>(v.size())))];
    };
    state.counters["players"] = players;
    state.counters["think_ms"] = think_ms;
    state.counters["requests"] = static_cast<double>(all.size() + logins);
    state.counters["req_per_sec"] = static_cast<double>(all.size() + logins) / elapsed;
    state.counters["p50_ms"] = pct_of(all, 0.50);
    state.counters["p99_ms"] = pct_of(all, 0.99);
    state.counters["board_read_p99_ms"] = pct_of(board_reads, 0.99);
    state.counters["errors"] = static_cast<double>(errors);
    state.counters["wrong_answers"] = static_cast<double>(wrong);
    // The login count is needed here because the boards' run does not add players who never got in
    // to its wrong answers.
    if (errors != 0 || wrong != 0 || logins != static_cast<std::size_t>(players)) {
      spdlog::error("load: {} errors, {} wrong answers, {} of {} players signed in; p99 {:.1f} ms",
                    errors, wrong, logins, players, pct_of(all, 0.99));
      state.SkipWithError("errors, wrong answers or players left out under load");
    }
  }
  std::filesystem::remove_all(dir);
}

// The server is made on the first call and shared by later ones, so a run of only the SQLite cases
// never starts PostgreSQL, and the flush setting is read into it just once.
testsupport::PrivatePostgres& postgres() {
  // QUILLO_LOAD_PG_FLUSH=0 runs it without flushing commits, to show what
  // the disk costs.
  const char* flush = std::getenv("QUILLO_LOAD_PG_FLUSH");
  static testsupport::PrivatePostgres server(flush == nullptr || std::string(flush) != "0");
  return server;
}

// range(0): 0 = one instance on SQLite, 1 = two instances on PostgreSQL;
// range(1): 1 = paced by the think time, 0 = players that never wait, where
// latency is the queue always-busy clients build and a server too small for
// its clients shows as failed logins.
void BM_DevServerLoad(benchmark::State& state) {
  const bool on_postgres = state.range(0) == 1;
  const int players = envInt("QUILLO_LOAD_PLAYERS", 200);
  const int seconds = envInt("QUILLO_LOAD_SEC", 30);
  const int instances = on_postgres ? 2 : 1;
  const int threads =
      std::max(instances, std::min(players, envInt("QUILLO_LOAD_CLIENT_THREADS", 4)));
  const char* think_env = std::getenv("QUILLO_LOAD_THINK_MS");
  const double paced_ms = think_env != nullptr ? std::atof(think_env) : 50.0;
  const double think_ms = state.range(1) == 0 ? 0.0 : paced_ms;
  auto dir = std::filesystem::temp_directory_path() / ("quillo-load-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  spdlog::set_level(spdlog::level::warn);
  std::string db = (dir / "load.db").string();
  if (on_postgres) {
    if (!postgres().ok()) {
      state.SkipWithError(("no PostgreSQL: " + postgres().reason()).c_str());
      return;
    }
    db = postgres().freshDatabase();
  }
  for (auto _ : state) {
    std::vector<std::unique_ptr<quillo::devserver::DevServer>> servers;
    for (int i = 0; i < instances; ++i) {
      quillo::devserver::DevServerOptions options;
      options.db_path = db;
      options.store.connections = envInt("QUILLO_LOAD_DB_CONNECTIONS", 32);
      // The server's own default thread count unless asked otherwise: the run
      // shows whether the default serves this many players.
      options.threads = envInt("QUILLO_LOAD_SERVER_THREADS", options.threads);
      options.backend.client_writable_statistics.insert({"LoadScore", "LoadCount"});
      servers.push_back(std::make_unique<quillo::devserver::DevServer>(options));
      if (!servers.back()->start()) {
        state.SkipWithError("dev server did not start");
        return;
      }
    }
    std::vector<ThreadResult> results(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
      int first = players * t / threads;
      int count = players * (t + 1) / threads - first;
      workers.emplace_back(runPlayers, servers[static_cast<std::size_t>(t % instances)]->baseUrl(),
                           first, count, static_cast<double>(seconds), think_ms,
                           std::ref(results[static_cast<std::size_t>(t)]));
    }
    for (auto& w : workers) {
      w.join();
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& s : servers) {
      s->stop();
    }

    std::vector<double> all;
    std::vector<double> logins;
    long errors = 0;
    long lost = 0;
    for (auto& r : results) {
      all.insert(all.end(), r.latencies_ms.begin(), r.latencies_ms.end());
      logins.insert(logins.end(), r.login_ms.begin(), r.login_ms.end());
      errors += r.errors;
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
    state.SetLabel(on_postgres ? "two instances on PostgreSQL" : "one instance on SQLite");
    state.counters["players"] = players;
    state.counters["think_ms"] = think_ms;
    state.counters["requests"] = static_cast<double>(all.size() + logins.size());
    state.counters["req_per_sec"] = static_cast<double>(all.size() + logins.size()) / elapsed;
    state.counters["login_p99_ms"] = pct_of(logins, 0.99);
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["errors"] = static_cast<double>(errors);
    state.counters["lost_statistics"] = static_cast<double>(lost);
    state.counters["logins_failed"] =
        static_cast<double>(players) - static_cast<double>(logins.size());
    if (errors != 0 || lost != 0 || logins.size() != static_cast<std::size_t>(players)) {
      state.SkipWithError("errors, lost statistics or failed logins under load");
    }
  }
  std::filesystem::remove_all(dir);
}

// One iteration, since the run sets its own length. Real time is used because the work happens on
// other threads, which the main thread's CPU time would not show.
BENCHMARK(BM_DevServerBoardsLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK(BM_DevServerLoad)
    ->ArgNames({"postgres", "paced"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
