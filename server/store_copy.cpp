#include "store_copy.hpp"

#include <memory>
#include <vector>

#include <libpq-fe.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "store.hpp"

namespace quillo::devserver {
namespace {

// Tables in an order that meets every reference; the players' key is "row" in
// SQLite and "id" in PostgreSQL, the rest have the same columns in both.
struct Table {
  const char* name;
  const char* sqlite_columns;
  const char* postgres_columns;
};
constexpr Table kTables[] = {
    {"players",
     "row, playfab_id, device_id, email, username, password, display_name, avatar_url, created, "
     "last_login",
     "id, playfab_id, device_id, email, username, password, display_name, avatar_url, created, "
     "last_login"},
    {"statistic_definitions", "name, version, aggregation", "name, version, aggregation"},
    {"statistics", "player, name, version, value, seq", "player, name, version, value, seq"},
    {"statistic_counts", "name, version, level, bucket, shard, players",
     "name, version, level, bucket, shard, players"},
    {"title_data", "key, value", "key, value"},
    {"server_secrets", "name, value", "name, value"},
    {"user_data", "player, key, value, updated, permission",
     "player, key, value, updated, permission"},
    {"user_data_versions", "player, version", "player, version"},
    {"word_reports", "player, word, level, created", "player, word, level, created"},
    {"login_failures", "address, failures, first_failure", "address, failures, first_failure"},
    {"invitations", "friend, inviter, created, credited_day",
     "friend, inviter, created, credited_day"},
    {"device_links", "device_id, player, created", "device_id, player, created"},
};

// A value in COPY's text format.
void appendCopyField(std::string& line, const unsigned char* text, int bytes) {
  if (text == nullptr) {
    line += "\\N";
    return;
  }
  for (int i = 0; i < bytes; ++i) {
    const char c = static_cast<char>(text[i]);
    switch (c) {
      case '\\':
        line += "\\\\";
        break;
      case '\t':
        line += "\\t";
        break;
      case '\n':
        line += "\\n";
        break;
      case '\r':
        line += "\\r";
        break;
      default:
        line += c;
    }
  }
}

struct PgConn {
  PGconn* c = nullptr;
  ~PgConn() { PQfinish(c); }
  // Runs SQL; the error text, empty on success.
  std::string exec(const std::string& sql, std::string* first_value = nullptr) {
    PGresult* r = PQexec(c, sql.c_str());
    const auto status = PQresultStatus(r);
    std::string error;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      error = PQresultErrorMessage(r);
    } else if (first_value != nullptr && PQntuples(r) > 0) {
      *first_value = PQgetvalue(r, 0, 0);
    }
    PQclear(r);
    return error;
  }
};

}  // namespace

CopyReport copySqliteToPostgres(const std::string& sqlite_path, const std::string& postgres_uri) {
  CopyReport report;
  auto fail = [&report](std::string why) {
    report.rows.clear();
    report.error = std::move(why);
    return report;
  };
  if (!Store::isPostgresLocation(postgres_uri)) {
    return fail("the target is not a PostgreSQL URI");
  }
  {
    // Both at the schema this server knows, so the columns match.
    std::string error;
    if (!Store::open(sqlite_path, error)) {
      return fail("cannot open " + sqlite_path + ": " + error);
    }
    if (!Store::open(postgres_uri, error)) {
      return fail("cannot open the PostgreSQL database: " + error);
    }
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(sqlite_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return fail("cannot read " + sqlite_path);
  }
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> source(db, &sqlite3_close);
  PgConn target;
  target.c = PQconnectdb(postgres_uri.c_str());
  if (PQstatus(target.c) != CONNECTION_OK) {
    return fail("cannot connect to the PostgreSQL database");
  }
  // One snapshot of the source while it is read.
  if (sqlite3_exec(source.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(sqlite3_errmsg(source.get()));
  }
  if (auto e = target.exec("BEGIN"); !e.empty()) {
    return fail(e);
  }
  std::string players = "0";
  if (auto e = target.exec("SELECT count(*) FROM players", &players); !e.empty()) {
    return fail(e);
  }
  if (players != "0") {
    target.exec("ROLLBACK");
    return fail("the PostgreSQL database already holds " + players +
                " players; players are moved into an empty one only");
  }
  // What a server left there on its first start gives way to the source's.
  if (auto e = target.exec(
          "DELETE FROM title_data; DELETE FROM server_secrets; DELETE FROM statistic_definitions; "
          "DELETE FROM statistic_counts; DELETE FROM login_failures");
      !e.empty()) {
    target.exec("ROLLBACK");
    return fail(e);
  }
  for (const Table& t : kTables) {
    const std::string select = std::string("SELECT ") + t.sqlite_columns + " FROM " + t.name;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(source.get(), select.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
      target.exec("ROLLBACK");
      return fail(std::string("cannot read ") + t.name + ": " + sqlite3_errmsg(source.get()));
    }
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    PGresult* started =
        PQexec(target.c,
               (std::string("COPY ") + t.name + "(" + t.postgres_columns + ") FROM STDIN").c_str());
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying) {
      const std::string why = PQerrorMessage(target.c);
      target.exec("ROLLBACK");
      return fail(std::string("cannot write ") + t.name + ": " + why);
    }
    const int columns = sqlite3_column_count(stmt.get());
    std::int64_t count = 0;
    std::string line;
    int rc = 0;
    bool sent = true;
    while (sent && (rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      line.clear();
      for (int col = 0; col < columns; ++col) {
        if (col > 0) {
          line += '\t';
        }
        appendCopyField(line, sqlite3_column_text(stmt.get(), col),
                        sqlite3_column_bytes(stmt.get(), col));
      }
      line += '\n';
      sent = PQputCopyData(target.c, line.data(), static_cast<int>(line.size())) == 1;
      ++count;
    }
    const bool read_all = sent && rc == SQLITE_DONE;
    PQputCopyEnd(target.c, read_all ? nullptr : "the source could not be read to its end");
    PGresult* done = PQgetResult(target.c);
    const bool stored = PQresultStatus(done) == PGRES_COMMAND_OK;
    const std::string why = stored ? "" : PQresultErrorMessage(done);
    PQclear(done);
    while (PGresult* more = PQgetResult(target.c)) {
      PQclear(more);
    }
    if (!read_all || !stored) {
      target.exec("ROLLBACK");
      return fail(std::string("copying ") + t.name +
                  " failed: " + (read_all ? why : sqlite3_errmsg(source.get())));
    }
    report.rows[t.name] = count;
  }
  // New players and new scores continue after the copied ones.
  if (auto e =
          target.exec("SELECT setval(pg_get_serial_sequence('players', 'id'), "
                      "GREATEST((SELECT COALESCE(max(id), 0) FROM players), 1)); "
                      "SELECT setval('statistics_seq', GREATEST((SELECT COALESCE(max(seq), 0) FROM "
                      "statistics), 1))");
      !e.empty()) {
    target.exec("ROLLBACK");
    return fail(e);
  }
  if (auto e = target.exec("COMMIT"); !e.empty()) {
    return fail(e);
  }
  sqlite3_exec(source.get(), "COMMIT", nullptr, nullptr, nullptr);
  return report;
}

}  // namespace quillo::devserver
