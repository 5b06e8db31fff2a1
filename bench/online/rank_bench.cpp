// Leaderboard reads with many players on each store: the top 100 and one
// player's own rank (a window of one around them), for players at the top, in
// the middle and at the bottom of the board. The boards (and their per-range
// counts) are seeded straight into the database, then read through the store
// as the server reads them.
//
//   QUILLO_RANK_PLAYERS (1000000)
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "store.hpp"
#include "support/private_postgres.hpp"

namespace {

using quillo::devserver::Store;

int players() {
  const char* v = std::getenv("QUILLO_RANK_PLAYERS");
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : 1'000'000;
}

// One seeded board per store, made on first use and kept for every benchmark.
struct Board {
  std::unique_ptr<Store> store;
  std::map<int, std::int64_t> row_at_percent;  // 0, 50, 100 -> a player there
  std::string error;
};

// Scores 0..999999 at random, so there are ties as well as distinct values;
// arrival order is the row order.
constexpr const char* kSeedPlayers =
    "INSERT INTO players(playfab_id, device_id) SELECT lpad(to_hex(g), 16, '0'), 'seed-' || g "
    "FROM generate_series(1, %d) g";

testsupport::PrivatePostgres& postgres() {
  static testsupport::PrivatePostgres server;
  return server;
}

Board& postgresBoard() {
  static Board board = [] {
    Board b;
    auto& pg = postgres();
    if (!pg.ok()) {
      b.error = pg.reason();
      return b;
    }
    const std::string uri = pg.freshDatabase();
    b.store = Store::open(uri, b.error);
    if (!b.store) {
      return b;
    }
    const std::string schema = uri.substr(uri.find("search_path%3D") + 14);
    const int n = players();
    char seed[256];
    std::snprintf(seed, sizeof seed, kSeedPlayers, n);
    const auto t0 = std::chrono::steady_clock::now();
    const std::string sql =
        "SET search_path TO " + schema + "; " + seed +
        "; INSERT INTO statistics(player, name, version, value, seq) "
        "SELECT id, 'Score', 0, (random() * 999999)::int, nextval('statistics_seq') FROM players "
        "ORDER BY id; "
        "INSERT INTO statistic_counts SELECT name, version, 1, value >> 16, player % 16, "
        "count(*) FROM statistics GROUP BY 1, 2, 3, 4, 5; "
        "INSERT INTO statistic_counts SELECT name, version, 2, value >> 8, player % 16, "
        "count(*) FROM statistics GROUP BY 1, 2, 3, 4, 5";
    // VACUUM cannot share a statement batch; it sets the visibility map that
    // lets the counts read the index alone.
    if (!pg.sql(sql) || !pg.sql("VACUUM ANALYZE " + schema + ".players") ||
        !pg.sql("VACUUM ANALYZE " + schema + ".statistics")) {
      b.error = "seeding failed";
      b.store.reset();
      return b;
    }
    spdlog::warn("rank bench: seeded {} players on PostgreSQL in {:.1f} s", n,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return b;
  }();
  return board;
}

Board& sqliteBoard() {
  static Board board = [] {
    Board b;
    const auto dir =
        std::filesystem::temp_directory_path() / ("quillo-rank-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = (dir / "rank.db").string();
    b.store = Store::open(file, b.error);
    if (!b.store) {
      return b;
    }
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const std::string sql =
        "BEGIN; WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < " +
        std::to_string(players()) +
        ") INSERT INTO players(row, playfab_id, device_id) "
        "SELECT i, printf('%016X', i), 'seed-' || i FROM g; "
        "INSERT INTO statistics(player, name, version, value, seq) "
        "SELECT row, 'Score', 0, abs(random()) % 1000000, row FROM players; "
        "INSERT INTO statistic_counts SELECT name, version, 1, value >> 16, player % 16, "
        "COUNT(*) FROM statistics GROUP BY 1, 2, 3, 4, 5; "
        "INSERT INTO statistic_counts SELECT name, version, 2, value >> 8, player % 16, "
        "COUNT(*) FROM statistics GROUP BY 1, 2, 3, 4, 5; COMMIT; ANALYZE;";
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      b.error = message ? message : "seeding failed";
      sqlite3_free(message);
      b.store.reset();
    }
    sqlite3_close(db);
    // The store's own connection began before the seed; reopen to count from it.
    if (b.store) {
      b.store = Store::open(file, b.error);
    }
    spdlog::warn("rank bench: seeded {} players on SQLite in {:.1f} s", players(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return b;
  }();
  return board;
}

Board& boardOf(int kind) {
  return kind == 0 ? sqliteBoard() : postgresBoard();
}

// A player at about the given place on the board, read from the top 100 or
// from the window at the right offset.
std::int64_t playerAt(Board& b, int percent) {
  auto it = b.row_at_percent.find(percent);
  if (it != b.row_at_percent.end()) {
    return it->second;
  }
  const auto position = static_cast<std::int32_t>(
      std::min<std::int64_t>(players() - 1, std::int64_t{players()} * percent / 100));
  auto rows = b.store->leaderboard("Score", position, 1);
  std::int64_t row = 0;
  if (!rows.empty()) {
    if (auto p = b.store->playerById(rows[0].playfab_id)) {
      row = p->row;
    }
  }
  b.row_at_percent[percent] = row;
  return row;
}

void BM_Top100(benchmark::State& state) {
  Board& b = boardOf(static_cast<int>(state.range(0)));
  if (!b.store) {
    state.SkipWithError(("no board: " + b.error).c_str());
    return;
  }
  for (auto _ : state) {
    auto rows = b.store->leaderboard("Score", 0, 100);
    if (rows.size() != 100) {
      state.SkipWithError("short board");
      return;
    }
    benchmark::DoNotOptimize(rows);
  }
  state.SetLabel(state.range(0) == 0 ? "sqlite" : "postgres");
}

void BM_OwnRank(benchmark::State& state) {
  Board& b = boardOf(static_cast<int>(state.range(0)));
  if (!b.store) {
    state.SkipWithError(("no board: " + b.error).c_str());
    return;
  }
  const int percent = static_cast<int>(state.range(1));
  const std::int64_t row = playerAt(b, percent);
  std::int32_t position = -1;
  for (auto _ : state) {
    auto rows = b.store->leaderboardAround("Score", row, 1);
    if (rows.size() != 1) {
      state.SkipWithError("no entry");
      return;
    }
    position = rows[0].position;
  }
  state.counters["position"] = position;
  state.SetLabel((state.range(0) == 0 ? "sqlite, " : "postgres, ") + std::to_string(percent) +
                 "% down");
}

// 0: SQLite, 1: PostgreSQL.
BENCHMARK(BM_Top100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OwnRank)
    ->ArgsProduct({{0, 1}, {0, 50, 100}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
