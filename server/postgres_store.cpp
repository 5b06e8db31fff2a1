#include "postgres_store.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>

#include <libpq-fe.h>
#include <spdlog/spdlog.h>

#include "migrations.hpp"
#include "password.hpp"

namespace quillo::devserver {

namespace {

using Params = std::vector<std::optional<std::string>>;

// Any lock id will do as long as every instance uses the same one.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(727172)";

// Statement parameters are bound as text, so integers pass through here first.
std::string num(std::int64_t v) {
  return std::to_string(v);
}

// A PostgreSQL array literal of texts; nullopt elements are NULL.
std::string arrayLiteral(const std::vector<std::optional<std::string>>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      out += ',';
    }
    if (!items[i]) {
      out += "NULL";
      continue;
    }
    // Present elements are quoted even when plain, so an empty text, the word NULL or a text with
    // commas or braces stays one ordinary element. The items a"b and nullopt give {"a\"b",NULL}.
    out += '"';
    for (char c : *items[i]) {
      if (c == '"' || c == '\\') {
        out += '\\';
      }
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

}  // namespace

// One statement's outcome; owns the libpq result.
class PostgresStore::Result {
 public:
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result& operator=(Result&& o) noexcept {
    if (this != &o) {
      PQclear(r_);
      r_ = o.r_;
      o.r_ = nullptr;
    }
    return *this;
  }

  // A null result counts as a failure too, because PQresultStatus reports a fatal error for it.
  bool ok() const {
    auto s = PQresultStatus(r_);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  std::string sqlState() const {
    const char* s = r_ ? PQresultErrorField(r_, PG_DIAG_SQLSTATE) : nullptr;
    return s ? s : "";
  }
  std::string constraint() const {
    const char* s = r_ ? PQresultErrorField(r_, PG_DIAG_CONSTRAINT_NAME) : nullptr;
    return s ? s : "";
  }
  std::string message() const {
    const char* s = r_ ? PQresultErrorMessage(r_) : nullptr;
    std::string m = s && *s ? s : "no answer from the database";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) {
      m.pop_back();
    }
    return m;
  }
  bool uniqueViolation() const { return sqlState() == "23505"; }
  int rows() const { return r_ ? PQntuples(r_) : 0; }
  // A SQL NULL reads as an empty string here and as 0 in integer(). Queries use COALESCE where
  // that is wanted; otherwise isNull() tells the two apart.
  std::string text(int row, int col) const {
    return std::string(PQgetvalue(r_, row, col),
                       static_cast<std::size_t>(PQgetlength(r_, row, col)));
  }
  std::int64_t integer(int row, int col) const {
    return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10);
  }
  bool isNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }

 private:
  PGresult* r_;
};

// A connection with the statements it has prepared.
class PostgresStore::Connection {
 public:
  explicit Connection(PGconn* c) : conn_(c) {}
  ~Connection() { PQfinish(conn_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool healthy() const { return PQstatus(conn_) == CONNECTION_OK; }
  PGconn* raw() { return conn_; }

  // Runs a statement with bound text values, prepared on first use. A
  // connection the server dropped while it sat in the pool (a restart, an
  // idle timeout) is opened again and the statement tried once more, as long
  // as nothing of this call ran on it yet.
  Result run(const char* sql, const Params& params = {}) {
    Result r = runOnce(sql, params);
    if (reconnectForRetry(r)) {
      r = runOnce(sql, params);
    }
    return noteOutcome(std::move(r));
  }
  // Runs SQL text without values (may hold several statements).
  Result script(const char* sql) {
    Result r(PQexec(conn_, sql));
    if (reconnectForRetry(r)) {
      r = Result(PQexec(conn_, sql));
    }
    return noteOutcome(std::move(r));
  }
  // A new call begins: it may be retried until one of its statements ran.
  void beginCall() { retry_allowed_ = true; }

 private:
  bool reconnectForRetry(const Result& r) {
    if (r.ok() || !retry_allowed_ || PQstatus(conn_) != CONNECTION_BAD) {
      return false;
    }
    retry_allowed_ = false;
    spdlog::warn("devserver: a database connection was lost ({}); connecting again", r.message());
    PQreset(conn_);
    prepared_.clear();  // statements were prepared on the old session
    return PQstatus(conn_) == CONNECTION_OK;
  }
  Result noteOutcome(Result r) {
    retry_allowed_ = false;
    return r;
  }
  Result runOnce(const char* sql, const Params& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) {
      values.push_back(p ? p->c_str() : nullptr);
    }
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
      std::string name = "q" + std::to_string(prepared_.size());
      Result made(PQprepare(conn_, name.c_str(), sql, static_cast<int>(params.size()), nullptr));
      if (!made.ok()) {
        return made;
      }
      it = prepared_.emplace(sql, std::move(name)).first;
    }
    return Result(PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(values.size()),
                                 values.data(), nullptr, nullptr, 0));
  }

  PGconn* conn_;
  bool retry_allowed_ = false;
  // Keyed by the address of the SQL, not its text. Pass only string literals to run(): a temporary
  // buffer could reuse an old address and run the statement prepared for it. Equal text at two
  // addresses is merely prepared twice.
  std::map<const char*, std::string> prepared_;
};

// A borrowed connection; goes back to the pool when done, or is dropped when
// the server hung up on it, so the next call opens a fresh one.
class PostgresStore::Lease {
 public:
  Lease(PostgresStore& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {
    c_->beginCall();
  }
  ~Lease() { pool_.release(std::move(c_)); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Connection* operator->() { return c_.get(); }
  Connection& operator*() { return *c_; }

 private:
  PostgresStore& pool_;
  std::unique_ptr<Connection> c_;
};

namespace {

// A failure that has no result of its own to report goes up as StoreError.
PostgresStore::Result checked(PostgresStore::Result r, const char* what) {
  // The server's message goes to the log only; the exception names just the step, given in what.
  if (!r.ok()) {
    spdlog::error("devserver: database {} failed: {}", what, r.message());
    throw StoreError(std::string("database ") + what + " failed");
  }
  return r;
}

std::unique_ptr<PostgresStore::Connection> connect(const std::string& uri, std::string& error) {
  PGconn* raw = PQconnectdb(uri.c_str());
  // PQconnectdb hands back an object even when connecting fails, and it must be finished all the
  // same. Wrapping it at once does that on each return; the error text is copied out before c is
  // destroyed.
  auto c = std::make_unique<PostgresStore::Connection>(raw);
  if (raw == nullptr || !c->healthy()) {
    error = raw ? PQerrorMessage(raw) : "out of memory";
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) {
      error.pop_back();
    }
    return nullptr;
  }
  // Notices (e.g. "relation already exists, skipping") are not the log's business.
  PQsetNoticeProcessor(
      raw, [](void*, const char*) {}, nullptr);
  return c;
}

// The column order is the one playerOf() reads by index, 0 to 6, so change both together. The text
// ends after FROM players, ready for a WHERE. COALESCE turns unset names and credentials into
// empty strings.
#define QUILLO_PG_PLAYER_COLUMNS                                                   \
  "id, playfab_id, COALESCE(display_name,''), avatar_url, COALESCE(username,''), " \
  "COALESCE(email,''), COALESCE(password,'') FROM players "

// The player of each board row s, looked up one by one: OFFSET 0 keeps the
// planner from turning it into a join, which a generic plan (it cannot know
// the LIMIT is small) might run over the whole players table.
#define QUILLO_PG_PLAYER_OF_S \
  "(SELECT playfab_id, display_name, avatar_url FROM players WHERE id = s.player OFFSET 0) p"

// The current version of statistic $1.
#define QUILLO_PG_VERSION_OF_1 \
  "COALESCE((SELECT version FROM statistic_definitions WHERE name = $1), 0)"

// Reads only the first row: the lookups are by columns with a unique index, so there is at most
// one.
std::optional<PlayerRow> playerOf(const PostgresStore::Result& r) {
  if (r.rows() == 0) {
    return std::nullopt;
  }
  PlayerRow p;
  p.row = r.integer(0, 0);
  p.playfab_id = r.text(0, 1);
  p.display_name = r.text(0, 2);
  p.avatar_url = r.text(0, 3);
  p.username = r.text(0, 4);
  p.email = r.text(0, 5);
  p.password_record = r.text(0, 6);
  return p;
}

// Maps a unique violation to the field that caused it, using the index names from the first
// migration step. A clash of the random playfab_id matches none of them and gives Failed, which
// createRegisteredPlayer() takes as a cue to try another id.
Store::CredentialResult takenBy(const PostgresStore::Result& r) {
  const std::string c = r.constraint();
  if (c == "players_email") {
    return Store::CredentialResult::EmailTaken;
  }
  if (c == "players_username") {
    return Store::CredentialResult::UsernameTaken;
  }
  if (c == "players_display_name") {
    return Store::CredentialResult::NameTaken;
  }
  return Store::CredentialResult::Failed;
}

// An unset field is stored as NULL, since a unique index admits many NULLs but only one empty
// string.
std::optional<std::string> unlessEmpty(std::string_view s) {
  return s.empty() ? std::nullopt : std::optional<std::string>(std::string(s));
}

// Expects the columns playfab_id, display name, avatar and value in that order. position counts
// from 0.
LeaderRow leaderOf(const PostgresStore::Result& r, int row, std::int32_t position) {
  return LeaderRow{r.text(row, 0), r.text(row, 1), r.text(row, 2),
                   static_cast<std::int32_t>(r.integer(row, 3)), position};
}

}  // namespace

// At least one connection is allowed; with a capacity of 0, acquire() could neither open one nor
// be woken.
PostgresStore::PostgresStore(std::string uri, int connections)
    : uri_(std::move(uri)), capacity_(std::max(1, connections)) {}

PostgresStore::~PostgresStore() = default;

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& uri, int connections,
                                                   std::string& error,
                                                   const std::string& board_replica) {
  std::unique_ptr<PostgresStore> store(new PostgresStore(uri, connections));
  // The first connection is made and migrated before the store is handed out, so an unreachable or
  // incompatible database shows up here and not at the first request. If either step fails, the
  // unique_ptrs close what was opened.
  auto first = connect(uri, error);
  if (!first) {
    return nullptr;
  }
  if (!store->migrate(*first, error)) {
    return nullptr;
  }
  {
    std::lock_guard lock(store->mutex_);
    store->idle_.push_back(std::move(first));
    // The migrated connection is already open, so it takes one of the pool's places.
    store->open_count_ = 1;
  }
  if (!board_replica.empty()) {
    // A replica is read-only and follows the primary's schema: nothing to
    // migrate there, and it is only reached when a board is read.
    store->replica_.reset(new PostgresStore(board_replica, connections));
  }
  return store;
}

// Runs all pending steps in one transaction. PostgreSQL rolls back table changes too, so a failing
// step leaves the schema as it was. A database at version 4 with 6 known skips steps 1 to 4, runs
// 5 and 6, records each and commits once.
bool PostgresStore::migrate(Connection& c, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = why;
    c.script("ROLLBACK");
    return false;
  };
  // Instances starting together take turns; the second finds the work done.
  if (!c.script("BEGIN").ok()) {
    error = PQerrorMessage(c.raw());
    return false;
  }
  // Taken before the version is read: an instance that waited here then sees the steps the other
  // has committed. The lock belongs to the transaction, so COMMIT or ROLLBACK releases it.
  if (auto r = c.script(kMigrationLock); !r.ok()) {
    return fail(r.message());
  }
  if (auto r = c.script("CREATE TABLE IF NOT EXISTS schema_migrations(version INTEGER PRIMARY KEY, "
                        "applied TIMESTAMPTZ NOT NULL DEFAULT now())");
      !r.ok()) {
    return fail(r.message());
  }
  auto now = c.script("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  if (!now.ok()) {
    return fail(now.message());
  }
  const int current = static_cast<int>(now.integer(0, 0));
  // A newer server has already changed the tables, and this one cannot know how, so it refuses to
  // start on them.
  if (current > latestSchemaVersion()) {
    return fail("the database is at schema version " + std::to_string(current) +
                ", newer than this server knows (" + std::to_string(latestSchemaVersion()) + ")");
  }
  for (const Migration& m : migrations()) {
    if (m.version <= current) {
      continue;
    }
    if (auto r = c.script(m.postgres); !r.ok()) {
      return fail("schema step " + std::to_string(m.version) + " (" + m.what +
                  ") failed: " + r.message());
    }
    if (auto r = c.run("INSERT INTO schema_migrations(version) VALUES($1)", {num(m.version)});
        !r.ok()) {
      return fail(r.message());
    }
    spdlog::info("devserver: database schema now at version {} ({})", m.version, m.what);
  }
  if (auto r = c.script("COMMIT"); !r.ok()) {
    return fail(r.message());
  }
  return true;
}

// False without a replica and during the pause set by replicaFailed(). The steady clock keeps that
// pause right when the system time is changed.
bool PostgresStore::replicaUsable() {
  return replica_ && std::chrono::steady_clock::now() >= replica_retry_at_.load();
}

void PostgresStore::replicaFailed() {
  // Not tried again for a while, so a dead replica costs neither a connect
  // attempt per board read nor a log line per player.
  const auto now = std::chrono::steady_clock::now();
  replica_retry_at_ = now + std::chrono::seconds(5);
  spdlog::warn("devserver: board replica unavailable; boards read from the primary for 5 s");
}

// Hands out an idle connection, opens a new one while below capacity_, or waits for release(). A
// caller that holds a Lease must not call another method of the same store: with a capacity of 1
// the inner acquire() would wait for a connection its own thread holds.
PostgresStore::Lease PostgresStore::acquire() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(c));
    }
    if (open_count_ < capacity_) {
      // The place is taken before unlocking, so threads connecting at the same moment cannot
      // exceed capacity_ together. Connecting happens without the mutex because it can take long,
      // and others may use the pool meanwhile.
      ++open_count_;
      lock.unlock();
      std::string error;
      auto c = connect(uri_, error);
      if (!c) {
        lock.lock();
        // Gives the place back and wakes one waiter, who can now try to connect. Without this,
        // each failure would shrink the pool for good.
        --open_count_;
        idle_ready_.notify_one();
        spdlog::error("devserver: cannot connect to the database: {}", error);
        throw StoreError("cannot connect to the database");
      }
      return Lease(*this, std::move(c));
    }
    // The loop checks both conditions again after waking, since another thread may have taken the
    // connection first or the wakeup may be spurious.
    idle_ready_.wait(lock);
  }
}

void PostgresStore::release(std::unique_ptr<Connection> c) {
  std::lock_guard lock(mutex_);
  // A connection left inside a transaction (or hung up on) is not reused.
  if (c && c->healthy() && PQtransactionStatus(c->raw()) == PQTRANS_IDLE) {
    idle_.push_back(std::move(c));
  } else {
    // The connection is closed when c is destroyed, and its place becomes free. A waiter is woken
    // in both cases: it finds either an idle connection or room to open one.
    --open_count_;
  }
  idle_ready_.notify_one();
}

std::optional<PlayerRow> PostgresStore::playerByDevice(std::string_view device_id) {
  auto c = acquire();
  // A link names the account the device signed in to; it comes first.
  return playerOf(checked(
      c->run("SELECT " QUILLO_PG_PLAYER_COLUMNS
             "WHERE id = (SELECT player FROM device_links WHERE device_id = $1) "
             "OR (device_id = $1 AND NOT EXISTS (SELECT 1 FROM device_links WHERE device_id = $1))",
             {std::string(device_id)}),
      "player lookup"));
}

Store::LinkResult PostgresStore::linkDevice(std::int64_t row, std::string_view device_id,
                                            bool force, std::int64_t now_sec) {
  auto c = acquire();
  auto r = c->run(force ? "INSERT INTO device_links(device_id, player, created) VALUES($1, $2, $3) "
                          "ON CONFLICT(device_id) DO UPDATE SET player = excluded.player, "
                          "created = excluded.created RETURNING player"
                        : "INSERT INTO device_links(device_id, player, created) VALUES($1, $2, $3) "
                          "ON CONFLICT(device_id) DO UPDATE SET created = excluded.created "
                          "WHERE device_links.player = excluded.player RETURNING player",
                  {std::string(device_id), num(row), num(now_sec)});
  if (!r.ok()) {
    spdlog::error("devserver: database device link failed: {}", r.message());
    return LinkResult::Failed;
  }
  return r.rows() == 1 ? LinkResult::Linked : LinkResult::TakenByOther;
}

bool PostgresStore::unlinkDevice(std::int64_t row, std::string_view device_id) {
  auto c = acquire();
  auto r = checked(c->run("DELETE FROM device_links WHERE device_id = $1 AND player = $2 "
                          "RETURNING player",
                          {std::string(device_id), num(row)}),
                   "device unlink");
  return r.rows() == 1;
}

std::optional<PlayerRow> PostgresStore::playerById(std::string_view playfab_id) {
  auto c = acquire();
  return playerOf(checked(
      c->run("SELECT " QUILLO_PG_PLAYER_COLUMNS "WHERE playfab_id = $1", {std::string(playfab_id)}),
      "player lookup"));
}

// The query compares lower(email), which matches case-insensitively and lets the players_email
// index serve it. Comparing the bare column would do neither.
std::optional<PlayerRow> PostgresStore::playerByEmail(std::string_view email) {
  auto c = acquire();
  return playerOf(
      checked(c->run("SELECT " QUILLO_PG_PLAYER_COLUMNS "WHERE lower(email) = lower($1)",
                     {std::string(email)}),
              "player lookup"));
}

// Returns the account of this device, made now or by a racing login. The insert ignores a clash on
// either unique column, so the code must find out which it was: if the device now exists, that row
// is the answer; if not, the random id was taken and a new one is drawn.
std::optional<PlayerRow> PostgresStore::createDevicePlayer(std::string_view device_id) {
  auto c = acquire();
  // A random id can collide in theory; try a few before giving up.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string id = newPlayFabId();
    auto made = checked(c->run("INSERT INTO players(playfab_id, device_id) VALUES($1, $2) "
                               "ON CONFLICT DO NOTHING RETURNING id",
                               {id, std::string(device_id)}),
                        "account creation");
    // RETURNING yields no row when the insert was skipped, so one row means that this call made
    // the account. The other fields of p keep their defaults, as a new account has no name or
    // credentials.
    if (made.rows() == 1) {
      PlayerRow p;
      p.row = made.integer(0, 0);
      p.playfab_id = id;
      return p;
    }
    // The device may have been created meanwhile by a racing login, here or
    // on another instance.
    auto existing = playerOf(checked(
        c->run("SELECT " QUILLO_PG_PLAYER_COLUMNS "WHERE device_id = $1", {std::string(device_id)}),
        "player lookup"));
    if (existing) {
      return existing;
    }
  }
  return std::nullopt;
}

Store::CredentialResult PostgresStore::createRegisteredPlayer(std::string_view email,
                                                              std::string_view username,
                                                              std::string_view password_record,
                                                              std::string_view display_name,
                                                              PlayerRow& out) {
  auto c = acquire();
  // The loop repeats only for a clash of the random id. A taken e-mail, user name or display name
  // returns at once, since a new id would not help. out is written only on Ok, and its
  // password_record stays empty.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string id = newPlayFabId();
    // An account registered with only one of e-mail and user name keeps the other unset.
    auto r = c->run(
        "INSERT INTO players(playfab_id, email, username, password, display_name) "
        "VALUES($1, $2, $3, $4, $5) RETURNING id",
        {id, unlessEmpty(email), unlessEmpty(username), std::string(password_record),
         unlessEmpty(display_name)});
    if (r.ok() && r.rows() == 1) {
      out = PlayerRow{};
      out.row = r.integer(0, 0);
      out.playfab_id = id;
      out.email = std::string(email);
      out.username = std::string(username);
      out.display_name = std::string(display_name);
      return CredentialResult::Ok;
    }
    if (r.uniqueViolation() && takenBy(r) != CredentialResult::Failed) {
      return takenBy(r);
    }
    if (!r.uniqueViolation()) {
      spdlog::error("devserver: database registration failed: {}", r.message());
      return CredentialResult::Failed;
    }
  }
  return CredentialResult::Failed;
}

Store::CredentialResult PostgresStore::addCredentials(std::int64_t row, std::string_view email,
                                                      std::string_view username,
                                                      std::string_view password_record) {
  auto c = acquire();
  // One statement: the account is upgraded only while it still has no credentials.
  auto r = c->run(
      "UPDATE players SET email = $2, username = $3, password = $4 "
      "WHERE id = $1 AND password IS NULL AND email IS NULL RETURNING id",
      {num(row), std::string(email), std::string(username), std::string(password_record)});
  // Checked before ok(), because a violation is also a failed statement but has an answer of its
  // own for the player.
  if (r.uniqueViolation()) {
    return takenBy(r);
  }
  if (!r.ok()) {
    spdlog::error("devserver: database credential update failed: {}", r.message());
    return CredentialResult::Failed;
  }
  if (r.rows() == 1) {
    return CredentialResult::Ok;
  }
  // No row was updated, either because the account already has credentials or because it does not
  // exist. This second lookup tells the two apart.
  auto exists = c->run("SELECT 1 FROM players WHERE id = $1", {num(row)});
  return exists.ok() && exists.rows() == 1 ? CredentialResult::AlreadyLinked
                                           : CredentialResult::Failed;
}

bool PostgresStore::setDisplayName(std::int64_t row, std::string_view name) {
  auto c = acquire();
  auto r =
      c->run("UPDATE players SET display_name = $2 WHERE id = $1", {num(row), std::string(name)});
  // display_name is the only unique column written here, so a violation means that the name is
  // taken. Other failures throw in checked().
  if (r.uniqueViolation()) {
    return false;
  }
  checked(std::move(r), "name update");
  return true;
}

void PostgresStore::setAvatarUrl(std::int64_t row, std::string_view url) {
  auto c = acquire();
  checked(c->run("UPDATE players SET avatar_url = $2 WHERE id = $1", {num(row), std::string(url)}),
          "avatar update");
}

std::optional<std::int64_t> PostgresStore::touchLogin(std::int64_t row) {
  auto c = acquire();
  auto r = checked(c->run("UPDATE players p SET last_login = extract(epoch FROM now())::bigint "
                          "FROM (SELECT id, last_login FROM players WHERE id = $1 FOR UPDATE) old "
                          "WHERE p.id = old.id RETURNING old.last_login",
                          {num(row)}),
                   "login time update");
  if (r.rows() == 0 || r.isNull(0, 0)) {
    return std::nullopt;
  }
  return r.integer(0, 0);
}

bool PostgresStore::replacePasswordRecord(std::int64_t row, std::string_view old_record,
                                          std::string_view new_record) {
  auto c = acquire();
  auto r = checked(c->run("UPDATE players SET password = $2 WHERE id = $1 AND password = $3 "
                          "RETURNING id",
                          {num(row), std::string(new_record), std::string(old_record)}),
                   "password update");
  return r.rows() == 1;
}

Store::StatResult PostgresStore::updateStatistics(std::int64_t row,
                                                  const std::vector<StatWrite>& writes) {
  std::vector<std::optional<std::string>> names;
  std::vector<std::optional<std::string>> values;
  std::vector<std::optional<std::string>> versions;
  // In name order, so concurrent updates lock shared counter rows in one order.
  std::vector<const StatWrite*> sorted;
  // Pointers are sorted, which spares copying the names and leaves the caller's vector as it was.
  for (const StatWrite& w : writes) {
    sorted.push_back(&w);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const StatWrite* a, const StatWrite* b) { return a->name < b->name; });
  // Builds three parallel arrays: element i of each belongs to the same write, and a missing
  // version becomes NULL, meaning the current one. Writes of score 5 without a version and best 9
  // for version 2 give names {"best","score"}, values {"9","5"} and versions {"2",NULL}.
  for (const StatWrite* wp : sorted) {
    const StatWrite& w = *wp;
    names.emplace_back(w.name);
    values.emplace_back(num(w.value));
    versions.push_back(w.version ? std::optional<std::string>(num(*w.version)) : std::nullopt);
  }
  auto c = acquire();
  auto r = c->run("SELECT quillo_update_statistics($1, $2::text[], $3::bigint[], $4::bigint[])",
                  {num(row), arrayLiteral(names), arrayLiteral(values), arrayLiteral(versions)});
  if (r.ok()) {
    return StatResult::Ok;
  }
  // The database function raises these codes itself. It runs as a single statement, so any of them
  // means that none of the writes was kept.
  const std::string state = r.sqlState();
  if (state == "QS001") {
    return StatResult::VersionClosed;
  }
  if (state == "QS002") {
    return StatResult::VersionInvalid;
  }
  if (state == "QS003") {
    return StatResult::Overflow;
  }
  spdlog::error("devserver: database statistics update failed: {}", r.message());
  return StatResult::Failed;
}

std::vector<StatValue> PostgresStore::statistics(std::int64_t row,
                                                 const std::vector<std::string>& names) {
  auto c = acquire();
  // The LEFT JOIN keeps statistics that have no definition row; they count as version 0. Rows from
  // before a reset have a lower version and are left out. COLLATE "C" sorts by bytes, so the order
  // does not depend on the database's locale.
  auto r = checked(c->run("SELECT s.name, s.value, s.version FROM statistics s "
                          "LEFT JOIN statistic_definitions d ON d.name = s.name "
                          "WHERE s.player = $1 AND s.version = COALESCE(d.version, 0) "
                          "ORDER BY s.name COLLATE \"C\"",
                          {num(row)}),
                   "statistics read");
  std::vector<StatValue> out;
  for (int i = 0; i < r.rows(); ++i) {
    StatValue v{r.text(i, 0), static_cast<std::int32_t>(r.integer(i, 1)),
                static_cast<std::uint32_t>(r.integer(i, 2))};
    // An empty names list asks for all statistics. Otherwise the filter is applied here, and names
    // the player has no value for are simply absent.
    if (names.empty() || std::find(names.begin(), names.end(), v.name) != names.end()) {
      out.push_back(std::move(v));
    }
  }
  return out;
}

std::vector<LeaderRow> PostgresStore::leaderboard(std::string_view name, std::int32_t start,
                                                  std::int32_t count) {
  // Tried before a connection is borrowed, so a slow replica does not hold one of the primary's.
  // The replica store has no replica of its own, so this call goes one level deep. Only StoreError
  // leads to the fallback.
  if (replicaUsable()) {
    try {
      return replica_->leaderboard(name, start, count);
    } catch (const StoreError&) {
      replicaFailed();
    }
  }
  auto c = acquire();
  // The window is cut from the board index alone; only its rows meet the players.
  // Equal values keep the order in which players reached them.
  auto r =
      checked(c->run("SELECT p.playfab_id, COALESCE(p.display_name,''), p.avatar_url, s.value FROM "
                     "(SELECT player, value, seq FROM statistics WHERE name = $1 AND version "
                     "= " QUILLO_PG_VERSION_OF_1 " ORDER BY value DESC, seq LIMIT $2 OFFSET $3) s "
                     "CROSS JOIN LATERAL " QUILLO_PG_PLAYER_OF_S " ORDER BY s.value DESC, s.seq",
                     {std::string(name), num(count), num(start)}),
              "leaderboard read");
  std::vector<LeaderRow> out;
  for (int i = 0; i < r.rows(); ++i) {
    // Positions count from 0 over the whole board: with start 10 the first row returned has
    // position 10.
    out.push_back(leaderOf(r, i, start + i));
  }
  return out;
}

// Returns up to count rows around the player in three steps: compute the player's place, read
// neighbours on both sides, then cut the window from them.
std::vector<LeaderRow> PostgresStore::leaderboardAround(std::string_view name, std::int64_t row,
                                                        std::int32_t count) {
  // The player's own row is part of the window, so the smallest one has one row. This also keeps
  // count - 1 below from becoming a negative LIMIT.
  count = std::max(1, count);
  if (replicaUsable()) {
    try {
      return replica_->leaderboardAround(name, row, count);
    } catch (const StoreError&) {
      replicaFailed();
    }
  }
  // In the rank query, value is cast to bigint because the end of the topmost range, ((2147483647
  // >> 8) + 1) << 8, is 2147483648 and does not fit an integer. Shifts round down for negative
  // values too, so these fall into the right ranges: -1 lies in bucket -1, which ends at 0.
  auto c = acquire();
  // The player's place: how many are ahead, by value and then by arrival.
  // Whole value ranges above come from the counters; only the player's own
  // 256-wide range is walked in the board index.
  auto mine = checked(
      c->run("WITH v AS (SELECT " QUILLO_PG_VERSION_OF_1 " AS version), "
             "me AS (SELECT s.value::bigint AS value, s.seq, v.version FROM statistics s, v "
             "WHERE s.player = $2 AND s.name = $1 AND s.version = v.version) "
             "SELECT me.value, me.seq, me.version, "
             "COALESCE((SELECT sum(players) FROM statistic_counts WHERE name = $1 "
             "AND version = me.version AND level = 1 AND bucket > me.value >> 16), 0) + "
             "COALESCE((SELECT sum(players) FROM statistic_counts WHERE name = $1 "
             "AND version = me.version AND level = 2 AND bucket > me.value >> 8 "
             "AND bucket < ((me.value >> 16) + 1) << 8), 0) + "
             "(SELECT count(*) FROM statistics s WHERE s.name = $1 AND s.version = me.version "
             "AND s.value > me.value AND s.value < ((me.value >> 8) + 1) << 8) + "
             "(SELECT count(*) FROM statistics s WHERE s.name = $1 AND s.version = me.version "
             "AND s.value = me.value AND s.seq < me.seq) FROM me",
             {std::string(name), num(row)}),
      "rank read");
  // A player without a value in the current version is returned alone, with value 0 and position
  // 0. An unknown row gives an empty list.
  if (mine.rows() == 0) {
    auto me = checked(c->run("SELECT playfab_id, COALESCE(display_name,''), avatar_url, 0 "
                             "FROM players WHERE id = $1",
                             {num(row)}),
                      "player lookup");
    if (me.rows() == 0) {
      return {};
    }
    return {leaderOf(me, 0, 0)};
  }
  const std::string value = mine.text(0, 0);
  const std::string seq = mine.text(0, 1);
  const std::string version = mine.text(0, 2);
  // The number of players ahead, so the best one has 0. For the value 70000, level 1 counts
  // buckets above 1 (131072 and up), level 2 counts buckets 274 to 511 (70144 to 131071), and the
  // index walk covers 70001 to 70143. Players with the same value and a lower seq come on top.
  const auto position = static_cast<std::int32_t>(mine.integer(0, 3));
  // Neighbours by keyset, nearest first, never by offset: each side is a short
  // walk along the board index from the player's own entry.
  auto ahead = checked(
      c->run("SELECT p.playfab_id, COALESCE(p.display_name,''), p.avatar_url, s.value FROM ("
             "(SELECT player, value, seq FROM statistics WHERE name = $1 AND version = $2 "
             "AND value = $3 AND seq < $4 ORDER BY seq DESC LIMIT $5) UNION ALL "
             "(SELECT player, value, seq FROM statistics WHERE name = $1 AND version = $2 "
             "AND value > $3 ORDER BY value, seq DESC LIMIT $5)) s "
             "CROSS JOIN LATERAL " QUILLO_PG_PLAYER_OF_S " ORDER BY s.value, s.seq DESC LIMIT $5",
             {std::string(name), version, value, seq, num(count - 1)}),
      "leaderboard read");
  // The condition seq >= $4 includes the player, who is the first row here. That is why this side
  // reads up to count rows and the other only count - 1.
  auto behind = checked(
      c->run("SELECT p.playfab_id, COALESCE(p.display_name,''), p.avatar_url, s.value FROM ("
             "(SELECT player, value, seq FROM statistics WHERE name = $1 AND version = $2 "
             "AND value = $3 AND seq >= $4 ORDER BY seq LIMIT $5) UNION ALL "
             "(SELECT player, value, seq FROM statistics WHERE name = $1 AND version = $2 "
             "AND value < $3 ORDER BY value DESC, seq LIMIT $5)) s "
             "CROSS JOIN LATERAL " QUILLO_PG_PLAYER_OF_S " ORDER BY s.value DESC, s.seq LIMIT $5",
             {std::string(name), version, value, seq, num(count)}),
      "leaderboard read");
  // Centre the window on the player, shifted inwards at either end of the board.
  const int half = (count - 1) / 2;
  // With count 5, half is 2. In mid-board, 5 rows behind give before = 2 and after = 3, the player
  // being one of the 3. For the last player, behind has 1 row, so before rises to 4 and after is
  // 1. For the first, ahead is empty, so before is 0 and after is 5.
  const int before = std::min(ahead.rows(), std::max(half, count - behind.rows()));
  const int after = std::min(behind.rows(), count - before);
  std::vector<LeaderRow> out;
  // ahead is ordered nearest first, so it is walked backwards to put the best row on top. At
  // position 10 with before = 2, the rows get 8 and 9, and the player follows with 10.
  for (int i = before - 1; i >= 0; --i) {
    out.push_back(leaderOf(ahead, i, position - i - 1));
  }
  for (int i = 0; i < after; ++i) {
    out.push_back(leaderOf(behind, i, position + i));
  }
  return out;
}

// A statistic that was never defined or reset has version 0.
std::uint32_t PostgresStore::statisticVersion(std::string_view name) {
  auto c = acquire();
  auto r = checked(c->run("SELECT " QUILLO_PG_VERSION_OF_1, {std::string(name)}), "statistic read");
  return static_cast<std::uint32_t>(r.integer(0, 0));
}

// Raises the version and deletes nothing: old values stay under their old version, and reads of
// the current one start empty. A statistic without a definition was at version 0, so its first
// reset inserts 1 directly, with the default aggregation.
void PostgresStore::resetStatistic(std::string_view name) {
  auto c = acquire();
  checked(c->run("INSERT INTO statistic_definitions(name, version) VALUES($1, 1) "
                 "ON CONFLICT(name) DO UPDATE SET version = statistic_definitions.version + 1",
                 {std::string(name)}),
          "statistic reset");
}

// Changes only how later writes combine. The version and the values already stored stay as they
// are.
void PostgresStore::defineStatistic(std::string_view name, Aggregation aggregation) {
  auto c = acquire();
  checked(c->run("INSERT INTO statistic_definitions(name, aggregation) VALUES($1, $2) "
                 "ON CONFLICT(name) DO UPDATE SET aggregation = excluded.aggregation",
                 {std::string(name), std::string(aggregationName(aggregation))}),
          "statistic definition");
}

std::size_t PostgresStore::playerCount() {
  auto c = acquire();
  auto r = checked(c->run("SELECT count(*) FROM players"), "player count");
  return static_cast<std::size_t>(r.integer(0, 0));
}

// Each player is counted once at level 1 and again at level 2, so the sum must stay within one
// level; both together would double the size.
std::int32_t PostgresStore::boardSize(std::string_view name) {
  auto c = acquire();
  // The per-range counters hold every player of the current version.
  auto r = checked(c->run("SELECT COALESCE(sum(players), 0) FROM statistic_counts WHERE name = $1 "
                          "AND level = 1 AND version = " QUILLO_PG_VERSION_OF_1,
                          {std::string(name)}),
                   "board size");
  return static_cast<std::int32_t>(r.integer(0, 0));
}

// nullopt means that the read failed, which callers can tell from an empty map, meaning that no
// title data is stored.
std::optional<std::map<std::string, std::string>> PostgresStore::titleData() {
  auto c = acquire();
  auto r = c->run("SELECT key, value FROM title_data");
  if (!r.ok()) {
    spdlog::error("devserver: cannot read title data: {}", r.message());
    return std::nullopt;
  }
  std::map<std::string, std::string> data;
  for (int i = 0; i < r.rows(); ++i) {
    data[r.text(i, 0)] = r.text(i, 1);
  }
  return data;
}

// Deletes and inserts in one transaction, so other instances read either the old set or the new
// one, never a mixture. An empty map leaves the table empty.
bool PostgresStore::replaceTitleData(const std::map<std::string, std::string>& data) {
  auto c = acquire();
  auto fail = [&](const Result& r) {
    spdlog::error("devserver: cannot store title data: {}", r.message());
    // Ends the failed transaction so that the pool can keep the connection; release() drops one
    // that is still inside a transaction.
    c->script("ROLLBACK");
    return false;
  };
  if (auto r = c->script("BEGIN"); !r.ok()) {
    return fail(r);
  }
  if (auto r = c->run("DELETE FROM title_data"); !r.ok()) {
    return fail(r);
  }
  for (const auto& [key, value] : data) {
    if (auto r = c->run("INSERT INTO title_data(key, value) VALUES($1, $2)", {key, value});
        !r.ok()) {
      return fail(r);
    }
  }
  if (auto r = c->script("COMMIT"); !r.ok()) {
    return fail(r);
  }
  return true;
}

Store::SeedResult PostgresStore::seedTitleData(const std::map<std::string, std::string>& data) {
  auto c = acquire();
  auto fail = [&](const Result& r) {
    spdlog::error("devserver: cannot store title data: {}", r.message());
    c->script("ROLLBACK");
    return SeedResult::Failed;
  };
  if (auto r = c->script("BEGIN"); !r.ok()) {
    return fail(r);
  }
  // Instances starting together on an empty database: one seeds, the others
  // wait here and then find it done.
  if (auto r = c->script("LOCK TABLE title_data IN SHARE ROW EXCLUSIVE MODE"); !r.ok()) {
    return fail(r);
  }
  auto any = c->run("SELECT 1 FROM title_data LIMIT 1");
  if (!any.ok()) {
    return fail(any);
  }
  if (any.rows() > 0) {
    c->script("ROLLBACK");
    return SeedResult::Kept;
  }
  for (const auto& [key, value] : data) {
    if (auto r = c->run("INSERT INTO title_data(key, value) VALUES($1, $2)", {key, value});
        !r.ok()) {
      return fail(r);
    }
  }
  if (auto r = c->script("COMMIT"); !r.ok()) {
    return fail(r);
  }
  return SeedResult::Seeded;
}

std::optional<UserData> PostgresStore::userData(std::int64_t row) {
  auto c = acquire();
  const std::string id = std::to_string(row);
  // One snapshot for the entries and the version.
  if (auto r = c->script("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); !r.ok()) {
    spdlog::error("devserver: cannot read player data: {}", r.message());
    return std::nullopt;
  }
  auto r = c->run("SELECT key, value, updated, permission FROM user_data WHERE player = $1", {id});
  auto v = c->run("SELECT version FROM user_data_versions WHERE player = $1", {id});
  // Sent whether or not the reads worked: COMMIT on a failed transaction rolls it back, so the
  // connection leaves this state either way. Both results are judged only afterwards.
  c->script("COMMIT");
  if (!r.ok() || !v.ok()) {
    spdlog::error("devserver: cannot read player data: {}", r.ok() ? v.message() : r.message());
    return std::nullopt;
  }
  UserData data;
  for (int i = 0; i < r.rows(); ++i) {
    data.entries[r.text(i, 0)] = UserDataEntry{r.text(i, 1), r.integer(i, 2), r.text(i, 3)};
  }
  // Without a version row the player has never stored data, and data.version keeps its default.
  if (v.rows() > 0) {
    data.version = static_cast<std::uint32_t>(v.integer(0, 0));
  }
  return data;
}

Store::UserDataWrite PostgresStore::updateUserData(std::int64_t row,
                                                   const std::map<std::string, std::string>& set,
                                                   const std::vector<std::string>& remove,
                                                   std::string_view permission,
                                                   std::int64_t now_sec,
                                                   std::size_t max_total_bytes) {
  auto c = acquire();
  auto fail = [&](const Result& r) -> UserDataWrite {
    spdlog::error("devserver: cannot store player data: {}", r.message());
    c->script("ROLLBACK");
    return {};
  };
  const std::string id = std::to_string(row);
  if (auto r = c->script("BEGIN"); !r.ok()) {
    return fail(r);
  }
  // The version row is locked first, so two updates of one player queue on it.
  auto version = c->run(
      "INSERT INTO user_data_versions(player, version) VALUES($1, 1) ON CONFLICT(player) "
      "DO UPDATE SET version = user_data_versions.version + 1 RETURNING version",
      {id});
  if (!version.ok() || version.rows() != 1) {
    return fail(version);
  }
  for (const auto& key : remove) {
    if (auto r = c->run("DELETE FROM user_data WHERE player = $1 AND key = $2", {id, key});
        !r.ok()) {
      return fail(r);
    }
  }
  const std::string when = std::to_string(now_sec);
  const std::string perm(permission);
  for (const auto& [key, value] : set) {
    if (auto r = c->run(
            "INSERT INTO user_data(player, key, value, updated, permission) "
            "VALUES($1, $2, $3, $4, $5) ON CONFLICT(player, key) DO UPDATE SET "
            "value = excluded.value, updated = excluded.updated, permission = excluded.permission",
            {id, key, value, when, perm});
        !r.ok()) {
      return fail(r);
    }
  }
  auto size = c->run(
      "SELECT COALESCE(sum(octet_length(key) + octet_length(value)), 0) FROM user_data "
      "WHERE player = $1",
      {id});
  if (!size.ok()) {
    return fail(size);
  }
  if (static_cast<std::uint64_t>(size.integer(0, 0)) > max_total_bytes) {
    c->script("ROLLBACK");
    return {UserDataWrite::Status::TooLarge, 0};
  }
  if (auto r = c->script("COMMIT"); !r.ok()) {
    return fail(r);
  }
  return {UserDataWrite::Status::Ok, static_cast<std::uint32_t>(version.integer(0, 0))};
}

std::string PostgresStore::ticketKey() {
  auto c = acquire();
  // Made once; instances racing here all end up with whichever key landed first.
  auto made = c->run(
      "INSERT INTO server_secrets(name, value) VALUES('ticket_key', $1) ON CONFLICT DO NOTHING",
      {randomHex(32)});
  // The stored key is read back instead of using the one just generated: if a key already existed,
  // the insert kept it and the new one is thrown away.
  auto r = c->run("SELECT value FROM server_secrets WHERE name = 'ticket_key'");
  if (!made.ok() || !r.ok() || r.rows() != 1) {
    spdlog::error("devserver: cannot read the ticket key: {}", r.message());
    return {};
  }
  return r.text(0, 0);
}

bool PostgresStore::loginLocked(std::string_view key, std::int64_t now_sec, std::int64_t window_sec,
                                int limit) {
  auto c = acquire();
  auto r = checked(c->run("SELECT failures >= $3 FROM login_failures WHERE address = $1 "
                          "AND first_failure > $2",
                          {std::string(key), num(now_sec - window_sec), num(limit)}),
                   "login lock read");
  return r.rows() == 1 && r.text(0, 0) == "t";
}

void PostgresStore::loginRefused(std::string_view key, std::int64_t now_sec,
                                 std::int64_t window_sec) {
  auto c = acquire();
  // One statement, so refusals racing on several instances all count.
  checked(c->run("INSERT INTO login_failures(address, failures, first_failure) VALUES($1, 1, $2) "
                 "ON CONFLICT(address) DO UPDATE SET "
                 "failures = CASE WHEN login_failures.first_failure <= $2 - $3 THEN 1 "
                 "ELSE login_failures.failures + 1 END, "
                 "first_failure = CASE WHEN login_failures.first_failure <= $2 - $3 THEN $2 "
                 "ELSE login_failures.first_failure END",
                 {std::string(key), num(now_sec), num(window_sec)}),
          "failed login count");
  checked(
      c->run("DELETE FROM login_failures WHERE first_failure <= $1", {num(now_sec - window_sec)}),
      "failed login sweep");
}

void PostgresStore::loginSucceeded(std::string_view key) {
  auto c = acquire();
  checked(c->run("DELETE FROM login_failures WHERE address = $1", {std::string(key)}),
          "failed login reset");
}

Store::RedeemResult PostgresStore::redeemInvitation(std::int64_t friend_row,
                                                    std::int64_t inviter_row,
                                                    std::int64_t now_sec) {
  auto c = acquire();
  auto r = c->run(
      "INSERT INTO invitations(friend, inviter, created) VALUES($1, $2, $3) "
      "ON CONFLICT(friend) DO NOTHING RETURNING friend",
      {num(friend_row), num(inviter_row), num(now_sec)});
  if (!r.ok()) {
    spdlog::error("devserver: database invitation failed: {}", r.message());
    return RedeemResult::Failed;
  }
  return r.rows() == 1 ? RedeemResult::Redeemed : RedeemResult::AlreadyRedeemed;
}

std::optional<int> PostgresStore::creditInvitations(std::int64_t inviter_row,
                                                    std::string_view levels_stat, int min_levels,
                                                    std::int64_t day, int daily_limit,
                                                    std::string_view credit_stat) {
  auto c = acquire();
  auto fail = [&](const Result& r) -> std::optional<int> {
    spdlog::error("devserver: database invitation credit failed: {}", r.message());
    c->script("ROLLBACK");
    return std::nullopt;
  };
  // Most players have no friend waiting to be counted: no lock for them.
  auto waiting = c->run(
      "SELECT 1 FROM invitations WHERE inviter = $1 AND credited_day IS NULL LIMIT 1",
      {num(inviter_row)});
  if (!waiting.ok()) {
    return fail(waiting);
  }
  if (waiting.rows() == 0) {
    return 0;
  }
  if (auto r = c->script("BEGIN"); !r.ok()) {
    return fail(r);
  }
  // The inviter's row makes credits of one inviter take turns, on every
  // instance, so the day's limit holds.
  if (auto r = c->run("SELECT 1 FROM players WHERE id = $1 FOR UPDATE", {num(inviter_row)});
      !r.ok()) {
    return fail(r);
  }
  auto marked = c->run(
      "UPDATE invitations SET credited_day = $2 WHERE friend IN ("
      "SELECT i.friend FROM invitations i JOIN statistics s ON s.player = i.friend "
      "AND s.name = $3 AND s.version = COALESCE((SELECT version FROM statistic_definitions "
      "WHERE name = $3), 0) WHERE i.inviter = $1 AND i.credited_day IS NULL AND s.value >= $4 "
      "ORDER BY i.created, i.friend LIMIT GREATEST(0, $5 - (SELECT count(*) FROM invitations "
      "WHERE inviter = $1 AND credited_day = $2))) RETURNING friend",
      {num(inviter_row), num(day), std::string(levels_stat), num(min_levels), num(daily_limit)});
  if (!marked.ok()) {
    return fail(marked);
  }
  const int credited = marked.rows();
  if (credited > 0) {
    auto r = c->run("SELECT quillo_update_statistics($1, $2::text[], $3::bigint[], $4::bigint[])",
                    {num(inviter_row), arrayLiteral({std::string(credit_stat)}),
                     arrayLiteral({num(credited)}), arrayLiteral({std::nullopt})});
    if (!r.ok()) {
      return fail(r);
    }
  }
  if (auto r = c->script("COMMIT"); !r.ok()) {
    return fail(r);
  }
  return credited;
}

std::optional<std::int64_t> PostgresStore::inviterOf(std::int64_t friend_row) {
  auto c = acquire();
  auto r = checked(c->run("SELECT inviter FROM invitations WHERE friend = $1 "
                          "AND inviter IS NOT NULL",
                          {num(friend_row)}),
                   "invitation read");
  if (r.rows() == 0) {
    return std::nullopt;
  }
  return r.integer(0, 0);
}

int PostgresStore::schemaVersion() {
  auto c = acquire();
  auto r = checked(c->run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations"),
                   "schema version read");
  return static_cast<int>(r.integer(0, 0));
}

// Stores a report unless the player already made it or has reached limit since since_sec. Lock,
// checks and insert share one transaction, so two reports arriving together cannot both take the
// last free place.
Store::ReportResult PostgresStore::addWordReport(std::int64_t row, std::string_view word,
                                                 std::int32_t level, std::int64_t now_sec,
                                                 std::int64_t since_sec, int limit) {
  auto c = acquire();
  auto fail = [&](const Result& r) {
    spdlog::error("devserver: cannot store a word report: {}", r.message());
    c->script("ROLLBACK");
    return ReportResult::Failed;
  };
  if (auto r = c->script("BEGIN"); !r.ok()) {
    return fail(r);
  }
  // The player's row serialises their reports across instances, so the limit holds.
  if (auto r = c->run("SELECT 1 FROM players WHERE id = $1 FOR UPDATE", {num(row)}); !r.ok()) {
    return fail(r);
  }
  const std::string w(word);
  auto seen =
      c->run("SELECT count(*) FROM word_reports WHERE player = $1 AND word = $2 AND level = $3",
             {num(row), w, num(level)});
  if (!seen.ok()) {
    return fail(seen);
  }
  // Tested before the limit, so repeating an old report answers Repeated even when the player has
  // used up the allowance. The rollback has nothing to undo; it ends the transaction and frees the
  // row lock.
  if (seen.integer(0, 0) > 0) {
    c->script("ROLLBACK");
    return ReportResult::Repeated;
  }
  auto recent = c->run("SELECT count(*) FROM word_reports WHERE player = $1 AND created >= $2",
                       {num(row), num(since_sec)});
  if (!recent.ok()) {
    return fail(recent);
  }
  // The new report is not yet among those counted. With a limit of 3, two recent ones let a third
  // in, and three refuse the fourth. A report made exactly at since_sec still counts.
  if (recent.integer(0, 0) >= limit) {
    c->script("ROLLBACK");
    return ReportResult::TooMany;
  }
  if (auto r =
          c->run("INSERT INTO word_reports(player, word, level, created) VALUES($1, $2, $3, $4)",
                 {num(row), w, num(level), num(now_sec)});
      !r.ok()) {
    return fail(r);
  }
  if (auto r = c->script("COMMIT"); !r.ok()) {
    return fail(r);
  }
  return ReportResult::Added;
}

std::vector<WordReportCount> PostgresStore::wordReports(std::int32_t count) {
  auto c = acquire();
  // The table holds one row per player, word and level, so counting rows counts players. Ties are
  // ordered by word bytes and then by level, which makes the cut at LIMIT repeatable.
  auto r = c->run(
      "SELECT word, level, count(*) AS players FROM word_reports GROUP BY word, level "
      "ORDER BY players DESC, word COLLATE \"C\", level LIMIT $1",
      {num(count)});
  std::vector<WordReportCount> out;
  if (!r.ok()) {
    // Unlike the reads that throw, a failure here is logged and looks to the caller like an empty
    // list.
    spdlog::error("devserver: cannot read word reports: {}", r.message());
    return out;
  }
  for (int i = 0; i < r.rows(); ++i) {
    out.push_back({r.text(i, 0), static_cast<std::int32_t>(r.integer(i, 1)), r.integer(i, 2)});
  }
  return out;
}

}  // namespace quillo::devserver
