#include "sqlite_store.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "migrations.hpp"
#include "password.hpp"

namespace quillo::devserver {

// A cached prepared statement; reset and unbound each time it is handed out.
class SqliteStore::Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) {
    // The persistent flag tells SQLite that the statement will be kept for long and reused, which
    // fits a cache that holds it until the store closes.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
      spdlog::error("devserver: cannot prepare statement: {}", sqlite3_errmsg(db));
      stmt_ = nullptr;
    }
  }
  // Finalizing a null statement does nothing, so a statement that could not be prepared needs no
  // special case here.
  ~Stmt() { sqlite3_finalize(stmt_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  bool valid() const { return stmt_ != nullptr; }
  // Resetting rewinds the statement and ends its read, but keeps the bound values. Clearing them
  // as well means a parameter someone forgets to bind is NULL, not a value left over from the last
  // call.
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // Parameters count from 1, while result columns count from 0. SQLITE_TRANSIENT makes SQLite copy
  // the text, so the view may point at a temporary that is gone before step(), as in ticketKey().
  // The length is passed along, so no terminator is needed; a view with a null data pointer binds
  // NULL.
  Stmt& bind(int i, std::string_view text) {
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& bind(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Stmt& bindNull(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  // Returns SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
  // Columns may be read only after step() returned SQLITE_ROW. A NULL column reads as 0 here and
  // as an empty string in text().
  std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string text(int col) const {
    // The text is fetched before its byte count, because fetching may convert the value and the
    // count must be that of the converted form.
    const unsigned char* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

namespace {}  // namespace

// Holds the connection for one call; on leaving, every statement is reset so
// none keeps a read snapshot open between calls (another connection on the
// file would then not be seen, and a later write here would be refused).
class SqliteStore::Guard {
 public:
  explicit Guard(SqliteStore& store) : store_(store), lock_(store.mutex_) {}
  // A destructor's body runs before its members are destroyed, so the statements are reset while
  // lock_ still holds the mutex.
  ~Guard() {
    for (auto& [sql, stmt] : store_.statements_) {
      stmt->reset();
    }
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  SqliteStore& store_;
  std::lock_guard<std::mutex> lock_;
};

// Returns null with `error` set when a step fails. An early return destroys the half-opened store,
// and its destructor closes whatever connection there is.
std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
  std::unique_ptr<SqliteStore> store(new SqliteStore());
  // An in-memory database and SQLite's nameless temporary one have no lasting file whose mode
  // could be set.
  if (path != ":memory:" && !path.empty()) {
    // Accounts and password records are for this server alone: owner-only,
    // and an existing database made with looser bits is tightened.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The descriptor serves just to create the file with the right mode before SQLite would create
    // it with its own. If this fails, the SQLite open below goes ahead all the same.
    if (fd >= 0) {
      ::close(fd);
    }
    // The empty suffix is the database itself; the other two are the side files SQLite keeps next
    // to a database in WAL mode. They may not exist yet, so the result of chmod is not looked at.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      ::chmod((path + suffix).c_str(), 0600);
    }
  }
  if (sqlite3_open_v2(path.c_str(), &store->db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite normally hands back a connection even when opening fails, so that the message can be
    // read from it; there is none when its memory could not be allocated.
    error = store->db_ ? sqlite3_errmsg(store->db_) : "out of memory";
    return nullptr;
  }
  // A statement that meets another connection's lock retries for up to five seconds before it
  // reports busy.
  sqlite3_busy_timeout(store->db_, 5000);
  // WAL with NORMAL sync: a crash may lose the last commits but never corrupts.
  // Switching a new file to WAL while another process does the same can be
  // refused at once as busy (the busy handler is not asked); a moment later it
  // is done or can be.
  bool wal = false;
  // At most 100 tries with 20 ms between them, so about two seconds of waiting. An error other
  // than busy ends the loop at once, since waiting would not cure it.
  for (int attempt = 0; attempt < 100 && !wal; ++attempt) {
    wal =
        sqlite3_exec(store->db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!wal && sqlite3_errcode(store->db_) != SQLITE_BUSY) {
      break;
    }
    if (!wal) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (!wal || !store->exec("PRAGMA synchronous=NORMAL") || !store->exec("PRAGMA foreign_keys=ON")) {
    error = sqlite3_errmsg(store->db_);
    return nullptr;
  }
  {
    // This scope ends before the store is returned, so its statements are reset and the mutex is
    // free for the first caller. When migrate() fails, the guard is likewise destroyed before the
    // store it refers to.
    Guard lock(*store);
    if (!store->migrate(error)) {
      return nullptr;
    }
    // The arrival counter goes on after the highest stored seq. With an empty table the query
    // gives 0 and the first arrival gets 1.
    Stmt& seq = store->prepare("SELECT COALESCE(MAX(seq), 0) FROM statistics");
    if (seq.step() == SQLITE_ROW) {
      store->next_seq_ = seq.integer(0) + 1;
    }
    // This number changes when another connection commits to the file, not when this one does.
    // updateStatistics() compares against it to learn whether its arrival counter may be behind.
    Stmt& version = store->prepare("PRAGMA data_version");
    if (version.step() == SQLITE_ROW) {
      store->data_version_ = version.integer(0);
    }
  }
  return store;
}

SqliteStore::~SqliteStore() {
  // The statements must be finalized before the connection closes: sqlite3_close refuses with busy
  // while any are left and would leave the connection open.
  statements_.clear();
  if (db_ != nullptr) {
    sqlite3_close(db_);
  }
}

// Runs SQL that has no parameters and whose rows nobody needs, outside the statement cache. The
// message is allocated by SQLite, hence sqlite3_free.
bool SqliteStore::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    spdlog::error("devserver: sql failed: {}", message ? message : "?");
    sqlite3_free(message);
    return false;
  }
  return true;
}

// Runs the outstanding schema steps in one transaction, so either all of them land or the file
// stays as it was. A process that waited for the lock reads the version after the other has
// committed and finds those steps done.
bool SqliteStore::migrate(std::string& error) {
  // One writer at a time: a second process opening the same file waits here.
  if (!exec("BEGIN IMMEDIATE")) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  // The text is taken by value, which copies SQLite's message before the ROLLBACK can replace it.
  auto fail = [&](std::string why) {
    error = std::move(why);
    exec("ROLLBACK");
    return false;
  };
  if (!exec("CREATE TABLE IF NOT EXISTS schema_migrations(version INTEGER PRIMARY KEY, "
            "applied INTEGER NOT NULL DEFAULT (strftime('%s','now')))")) {
    return fail(sqlite3_errmsg(db_));
  }
  // A new file has no rows in schema_migrations and stays at 0, so the steps numbered from 1 up
  // all run.
  int current = 0;
  {
    Stmt& q = prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (q.step() == SQLITE_ROW) {
      current = static_cast<int>(q.integer(0));
    }
  }
  // A schema from a newer server is refused outright, as this code cannot know what its tables
  // mean.
  if (current > latestSchemaVersion()) {
    return fail("the database is at schema version " + std::to_string(current) +
                ", newer than this server knows (" + std::to_string(latestSchemaVersion()) + ")");
  }
  for (const Migration& m : migrations()) {
    // With the file at version 3, steps 1 to 3 are passed over and 4 is the first to run. Steps
    // are applied in list order, so the list has to be in rising order.
    if (m.version <= current) {
      continue;
    }
    if (!exec(m.sqlite)) {
      return fail("schema step " + std::to_string(m.version) + " (" + m.what +
                  ") failed: " + sqlite3_errmsg(db_));
    }
    // The version is recorded in the same transaction as the step, so a step cannot be applied
    // without being noted, nor noted without being applied.
    Stmt& done = prepare("INSERT INTO schema_migrations(version) VALUES(?)");
    if (done.bind(1, std::int64_t{m.version}).step() != SQLITE_DONE) {
      return fail(sqlite3_errmsg(db_));
    }
    spdlog::info("devserver: database schema now at version {} ({})", m.version, m.what);
  }
  if (!exec("COMMIT")) {
    return fail(sqlite3_errmsg(db_));
  }
  return true;
}

// Hands out the statement for this SQL text, preparing it on first use. Call sites with the same
// text share one statement, so asking again while its rows are still being read rewinds it. The
// reference stays good when the map grows, because the map holds a pointer to the statement. Call
// it with the Guard held.
SqliteStore::Stmt& SqliteStore::prepare(const char* sql) {
  auto it = statements_.find(std::string_view(sql));
  if (it == statements_.end()) {
    it = statements_.emplace(sql, std::make_unique<Stmt>(db_, sql)).first;
  }
  it->second->reset();
  return *it->second;
}

// Takes the first row of a bound player query, with the columns in the order of
// QUILLO_PLAYER_COLUMNS. Without a row the result is empty, and a failed read looks the same as an
// unknown player.
std::optional<PlayerRow> SqliteStore::readPlayer(Stmt& stmt) {
  if (stmt.step() != SQLITE_ROW) {
    return std::nullopt;
  }
  PlayerRow p;
  p.row = stmt.integer(0);
  p.playfab_id = stmt.text(1);
  p.display_name = stmt.text(2);
  p.avatar_url = stmt.text(3);
  p.username = stmt.text(4);
  p.email = stmt.text(5);
  p.password_record = stmt.text(6);
  return p;
}

// The order here is what readPlayer() counts on, so the two change together. Unset columns come
// back as empty strings, and the trailing space lets a WHERE clause follow directly.
#define QUILLO_PLAYER_COLUMNS                                                       \
  "row, playfab_id, COALESCE(display_name,''), avatar_url, COALESCE(username,''), " \
  "COALESCE(email,''), COALESCE(password,'') FROM players "

std::optional<PlayerRow> SqliteStore::playerByDevice(std::string_view device_id) {
  Guard lock(*this);
  // A link names the account the device signed in to; it comes first.
  if (auto linked = readPlayer(prepare("SELECT " QUILLO_PLAYER_COLUMNS
                                       "WHERE row = (SELECT player FROM device_links "
                                       "WHERE device_id = ?)")
                                   .bind(1, device_id))) {
    return linked;
  }
  return readPlayer(
      prepare("SELECT " QUILLO_PLAYER_COLUMNS "WHERE device_id = ?").bind(1, device_id));
}

Store::LinkResult SqliteStore::linkDevice(std::int64_t row, std::string_view device_id, bool force,
                                          std::int64_t now_sec) {
  Guard lock(*this);
  Stmt& q = prepare(force ? "INSERT INTO device_links(device_id, player, created) VALUES(?, ?, ?) "
                            "ON CONFLICT(device_id) DO UPDATE SET player = excluded.player, "
                            "created = excluded.created"
                          : "INSERT INTO device_links(device_id, player, created) VALUES(?, ?, ?) "
                            "ON CONFLICT(device_id) DO UPDATE SET created = excluded.created "
                            "WHERE player = excluded.player");
  q.bind(1, device_id).bind(2, row).bind(3, now_sec);
  if (q.step() != SQLITE_DONE) {
    spdlog::error("devserver: cannot link a device: {}", sqlite3_errmsg(db_));
    return LinkResult::Failed;
  }
  return sqlite3_changes(db_) == 1 ? LinkResult::Linked : LinkResult::TakenByOther;
}

bool SqliteStore::unlinkDevice(std::int64_t row, std::string_view device_id) {
  Guard lock(*this);
  Stmt& q = prepare("DELETE FROM device_links WHERE device_id = ? AND player = ?");
  q.bind(1, device_id).bind(2, row);
  return q.step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

std::optional<PlayerRow> SqliteStore::playerById(std::string_view playfab_id) {
  Guard lock(*this);
  return readPlayer(
      prepare("SELECT " QUILLO_PLAYER_COLUMNS "WHERE playfab_id = ?").bind(1, playfab_id));
}

std::optional<PlayerRow> SqliteStore::playerByEmail(std::string_view email) {
  Guard lock(*this);
  return readPlayer(prepare("SELECT " QUILLO_PLAYER_COLUMNS "WHERE email = ?").bind(1, email));
}

// Returns the new player, or the one that already has this device. When the insert fails and the
// device is still unknown, the random id is taken to be the cause and another is tried, four in
// all.
std::optional<PlayerRow> SqliteStore::createDevicePlayer(std::string_view device_id) {
  Guard lock(*this);
  // A random id can collide in theory; try a few before giving up.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string id = newPlayFabId();
    Stmt& insert = prepare("INSERT INTO players(playfab_id, device_id) VALUES(?, ?)");
    insert.bind(1, id).bind(2, device_id);
    int rc = insert.step();
    if (rc == SQLITE_DONE) {
      // The row and id are filled in and the other fields keep PlayerRow's defaults; nothing is
      // read back. The mutex keeps another insert on this connection from slipping in before the
      // row id is asked for.
      PlayerRow p;
      p.row = sqlite3_last_insert_rowid(db_);
      p.playfab_id = id;
      return p;
    }
    // The device may have been created meanwhile by a racing login.
    auto existing = readPlayer(
        prepare("SELECT " QUILLO_PLAYER_COLUMNS "WHERE device_id = ?").bind(1, device_id));
    if (existing) {
      return existing;
    }
  }
  return std::nullopt;
}

Store::CredentialResult SqliteStore::createRegisteredPlayer(std::string_view email,
                                                            std::string_view username,
                                                            std::string_view password_record,
                                                            std::string_view display_name,
                                                            PlayerRow& out) {
  // The lookups come before the insert so that the caller learns which value is taken. They go in
  // the order email, username, display name, and the first clash is the one reported. An empty
  // value means unset and is not looked up.
  Guard lock(*this);
  if (!email.empty() &&
      prepare("SELECT 1 FROM players WHERE email = ?").bind(1, email).step() == SQLITE_ROW) {
    return CredentialResult::EmailTaken;
  }
  if (!username.empty() &&
      prepare("SELECT 1 FROM players WHERE username = ?").bind(1, username).step() == SQLITE_ROW) {
    return CredentialResult::UsernameTaken;
  }
  if (!display_name.empty() &&
      prepare("SELECT 1 FROM players WHERE display_name = ?").bind(1, display_name).step() ==
          SQLITE_ROW) {
    return CredentialResult::NameTaken;
  }
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string id = newPlayFabId();
    Stmt& insert = prepare(
        "INSERT INTO players(playfab_id, email, username, password, display_name) "
        "VALUES(?, ?, ?, ?, ?)");
    insert.bind(1, id).bind(4, password_record);
    // An account registered with only one of the two keeps the other unset.
    if (email.empty()) {
      insert.bindNull(2);
    } else {
      insert.bind(2, email);
    }
    if (username.empty()) {
      insert.bindNull(3);
    } else {
      insert.bind(3, username);
    }
    // An empty display name is stored as NULL, and QUILLO_PLAYER_COLUMNS turns it back into an
    // empty string on reading.
    if (display_name.empty()) {
      insert.bindNull(5);
    } else {
      insert.bind(5, display_name);
    }
    // `out` is written only on success, and the password record is not copied into it. A failed
    // insert goes round again with a new id.
    if (insert.step() == SQLITE_DONE) {
      out = PlayerRow{};
      out.row = sqlite3_last_insert_rowid(db_);
      out.playfab_id = id;
      out.email = std::string(email);
      out.username = std::string(username);
      out.display_name = std::string(display_name);
      return CredentialResult::Ok;
    }
  }
  return CredentialResult::Failed;
}

// Gives credentials to a player that has none. An email or a password already present means
// AlreadyLinked; a username alone does not.
Store::CredentialResult SqliteStore::addCredentials(std::int64_t row, std::string_view email,
                                                    std::string_view username,
                                                    std::string_view password_record) {
  Guard lock(*this);
  Stmt& current =
      prepare("SELECT password IS NOT NULL OR email IS NOT NULL FROM players WHERE row = ?");
  current.bind(1, row);
  if (current.step() != SQLITE_ROW) {
    return CredentialResult::Failed;
  }
  if (current.integer(0) != 0) {
    return CredentialResult::AlreadyLinked;
  }
  // The player's own row needs no exclusion here, because the check above has shown that it has no
  // email.
  if (prepare("SELECT 1 FROM players WHERE email = ?").bind(1, email).step() == SQLITE_ROW) {
    return CredentialResult::EmailTaken;
  }
  if (prepare("SELECT 1 FROM players WHERE username = ?").bind(1, username).step() == SQLITE_ROW) {
    return CredentialResult::UsernameTaken;
  }
  Stmt& update = prepare("UPDATE players SET email = ?, username = ?, password = ? WHERE row = ?");
  update.bind(1, email).bind(2, username).bind(3, password_record).bind(4, row);
  return update.step() == SQLITE_DONE ? CredentialResult::Ok : CredentialResult::Failed;
}

// False means either that the name is taken or that the write failed.
bool SqliteStore::setDisplayName(std::int64_t row, std::string_view name) {
  Guard lock(*this);
  // Leaving out the player's own row lets someone set the name they already have.
  Stmt& taken = prepare("SELECT 1 FROM players WHERE display_name = ? AND row <> ?");
  taken.bind(1, name).bind(2, row);
  if (taken.step() == SQLITE_ROW) {
    return false;
  }
  Stmt& update = prepare("UPDATE players SET display_name = ? WHERE row = ?");
  update.bind(1, name).bind(2, row);
  return update.step() == SQLITE_DONE;
}

void SqliteStore::setAvatarUrl(std::int64_t row, std::string_view url) {
  Guard lock(*this);
  prepare("UPDATE players SET avatar_url = ? WHERE row = ?").bind(1, url).bind(2, row).step();
}

std::optional<std::int64_t> SqliteStore::touchLogin(std::int64_t row) {
  Guard lock(*this);
  std::optional<std::int64_t> previous;
  Stmt& q = prepare("SELECT last_login FROM players WHERE row = ? AND last_login IS NOT NULL");
  if (q.bind(1, row).step() == SQLITE_ROW) {
    previous = q.integer(0);
  }
  prepare("UPDATE players SET last_login = strftime('%s','now') WHERE row = ?").bind(1, row).step();
  return previous;
}

bool SqliteStore::replacePasswordRecord(std::int64_t row, std::string_view old_record,
                                        std::string_view new_record) {
  Guard lock(*this);
  Stmt& q = prepare("UPDATE players SET password = ? WHERE row = ? AND password = ?");
  q.bind(1, new_record).bind(2, row).bind(3, old_record);
  return q.step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

// Definitions are read where they are used, never cached: another connection
// (another process on the same file) may reset a statistic at any time.
std::uint32_t SqliteStore::versionLocked(std::string_view name) {
  // A statistic without a definition is at version 0. statistics() uses the same default through
  // COALESCE, and the two must agree or entries would be written under one version and read under
  // another.
  Stmt& q = prepare("SELECT version FROM statistic_definitions WHERE name = ?");
  q.bind(1, name);
  return q.step() == SQLITE_ROW ? static_cast<std::uint32_t>(q.integer(0)) : 0u;
}

Aggregation SqliteStore::aggregationLocked(std::string_view name) {
  // Without a definition a new value simply replaces the old one.
  Stmt& q = prepare("SELECT aggregation FROM statistic_definitions WHERE name = ?");
  q.bind(1, name);
  return q.step() == SQLITE_ROW ? aggregationFromName(q.text(0)) : Aggregation::Last;
}

Store::StatResult SqliteStore::updateStatistics(std::int64_t row,
                                                const std::vector<StatWrite>& writes) {
  Guard lock(*this);
  if (!exec("BEGIN IMMEDIATE")) {
    return StatResult::Failed;
  }
  StatResult result = updateStatisticsLocked(row, writes);
  if (result != StatResult::Ok) {
    exec("ROLLBACK");
    return result;
  }
  if (!exec("COMMIT")) {
    exec("ROLLBACK");
    return StatResult::Failed;
  }
  return StatResult::Ok;
}

// Inside a write transaction the caller holds; the caller rolls back on failure.
Store::StatResult SqliteStore::updateStatisticsLocked(std::int64_t row,
                                                      const std::vector<StatWrite>& writes) {
  auto fail = [](StatResult r) { return r; };
  // Another connection to the file (another process) may have written since
  // this one last did: take the arrival counter on from the file then, so
  // equal values stay in arrival order. Holding the write lock, nobody moves it.
  Stmt& changes = prepare("PRAGMA data_version");
  if (changes.step() == SQLITE_ROW && changes.integer(0) != data_version_) {
    data_version_ = changes.integer(0);
    Stmt& seq = prepare("SELECT COALESCE(MAX(seq), 0) FROM statistics");
    if (seq.step() == SQLITE_ROW) {
      next_seq_ = std::max(next_seq_, seq.integer(0) + 1);
    }
  }
  for (const StatWrite& w : writes) {
    std::uint32_t current = versionLocked(w.name);
    if (w.version && *w.version < current) {
      return fail(StatResult::VersionClosed);
    }
    if (w.version && *w.version > current) {
      return fail(StatResult::VersionInvalid);
    }
    Stmt& old =
        prepare("SELECT value FROM statistics WHERE player = ? AND name = ? AND version = ?");
    old.bind(1, row).bind(2, w.name).bind(3, static_cast<std::int64_t>(current));
    std::optional<std::int64_t> previous;
    if (old.step() == SQLITE_ROW) {
      previous = old.integer(0);
    }
    std::int64_t value = w.value;
    if (previous) {
      switch (aggregationLocked(w.name)) {
        case Aggregation::Last:
          break;
        case Aggregation::Min:
          value = std::min<std::int64_t>(*previous, value);
          break;
        case Aggregation::Max:
          value = std::max<std::int64_t>(*previous, value);
          break;
        case Aggregation::Sum:
          value = *previous + value;
          if (value > std::numeric_limits<std::int32_t>::max() ||
              value < std::numeric_limits<std::int32_t>::min()) {
            return fail(StatResult::Overflow);
          }
          break;
      }
      if (value == *previous) {
        continue;  // keeps its place among equal values
      }
    }
    Stmt& put = prepare(
        "INSERT INTO statistics(player, name, version, value, seq) VALUES(?, ?, ?, ?, ?) "
        "ON CONFLICT(player, name, version) DO UPDATE SET value = excluded.value, seq = "
        "excluded.seq");
    put.bind(1, row).bind(2, w.name).bind(3, static_cast<std::int64_t>(current)).bind(4, value);
    put.bind(5, next_seq_++);
    if (put.step() != SQLITE_DONE || !moveCountLocked(w.name, current, row, previous, value)) {
      return fail(StatResult::Failed);
    }
  }
  return StatResult::Ok;
}

// Gives the player's entries under each statistic's current version, sorted by name. The left join
// keeps statistics that have no definition, and an empty `names` asks for all of them.
std::vector<StatValue> SqliteStore::statistics(std::int64_t row,
                                               const std::vector<std::string>& names) {
  Guard lock(*this);
  std::vector<StatValue> out;
  Stmt& q = prepare(
      "SELECT s.name, s.value, s.version FROM statistics s "
      "LEFT JOIN statistic_definitions d ON d.name = s.name "
      "WHERE s.player = ? AND s.version = COALESCE(d.version, 0) ORDER BY s.name");
  q.bind(1, row);
  while (q.step() == SQLITE_ROW) {
    StatValue v{q.text(0), static_cast<std::int32_t>(q.integer(1)),
                static_cast<std::uint32_t>(q.integer(2))};
    if (names.empty() || std::find(names.begin(), names.end(), v.name) != names.end()) {
      out.push_back(std::move(v));
    }
  }
  return out;
}

// Gives up to `count` rows of the current board from the zero-based place `start`; past the end
// the list is empty. The outer query sorts again because a join need not keep the order of its
// subquery.
std::vector<LeaderRow> SqliteStore::leaderboard(std::string_view name, std::int32_t start,
                                                std::int32_t count) {
  Guard lock(*this);
  std::vector<LeaderRow> out;
  std::uint32_t version = versionLocked(name);
  // Equal values keep the order in which players reached them. The window is
  // cut from the board index alone; only its rows meet the players.
  Stmt& q = prepare(
      "SELECT p.playfab_id, COALESCE(p.display_name,''), p.avatar_url, s.value FROM "
      "(SELECT player, value, seq FROM statistics WHERE name = ? AND version = ? "
      "ORDER BY value DESC, seq ASC LIMIT ? OFFSET ?) s "
      "JOIN players p ON p.row = s.player ORDER BY s.value DESC, s.seq ASC");
  q.bind(1, name).bind(2, static_cast<std::int64_t>(version)).bind(3, std::int64_t{count});
  q.bind(4, std::int64_t{start});
  std::int32_t position = start;
  while (q.step() == SQLITE_ROW) {
    out.push_back(LeaderRow{q.text(0), q.text(1), q.text(2),
                            static_cast<std::int32_t>(q.integer(3)), position++});
  }
  return out;
}

// Keeps counts of players per value range at two widths: level 1 buckets are 65536 wide, level 2
// buckets 256. 70000 falls in bucket 1 and bucket 273. Moving on to 70100 changes neither, while
// 70200 moves the player from 273 to 274 at level 2 alone. The shifts must match those in the SQL
// of positionLocked().
bool SqliteStore::moveCountLocked(std::string_view name, std::uint32_t version, std::int64_t player,
                                  std::optional<std::int64_t> old_value, std::int64_t new_value) {
  // A bucket's count is spread over 16 rows by player, and readers sum them. The shard depends on
  // the player alone, so the decrement reaches the row that was once incremented: player 35 is in
  // shard 3 each time.
  const std::int64_t shard = player % 16;
  for (int level = 1; level <= 2; ++level) {
    const int shift = level == 1 ? 16 : 8;
    const std::int64_t to = new_value >> shift;
    if (old_value && (*old_value >> shift) == to) {
      continue;
    }
    // A first entry has no old bucket to leave and is just added to the new one.
    if (old_value) {
      Stmt& down = prepare(
          "UPDATE statistic_counts SET players = players - 1 WHERE name = ? AND version = ? "
          "AND level = ? AND bucket = ? AND shard = ?");
      down.bind(1, name).bind(2, static_cast<std::int64_t>(version)).bind(3, std::int64_t{level});
      down.bind(4, *old_value >> shift).bind(5, shard);
      if (down.step() != SQLITE_DONE) {
        return false;
      }
    }
    Stmt& up = prepare(
        "INSERT INTO statistic_counts VALUES(?, ?, ?, ?, ?, 1) "
        "ON CONFLICT(name, version, level, bucket, shard) DO UPDATE SET players = players + 1");
    up.bind(1, name).bind(2, static_cast<std::int64_t>(version)).bind(3, std::int64_t{level});
    up.bind(4, to).bind(5, shard);
    if (up.step() != SQLITE_DONE) {
      return false;
    }
  }
  return true;
}

// Counts the entries ahead, which is the zero-based place. For 70000 that is the level 1 buckets
// above 1 (131072 and up), the level 2 buckets 274 to 511 (70144 to 131071), the rows from 70001
// to 70143, and the equal values with a lower seq. The four parts meet without gap or overlap, so
// no entry is missed or counted twice.
std::int32_t SqliteStore::positionLocked(std::string_view name, std::uint32_t version,
                                         std::int32_t value, std::int64_t seq) {
  // Whole value ranges above come from the counters; only the player's own
  // 256-wide range is walked in the board index.
  Stmt& q = prepare(
      "SELECT COALESCE((SELECT SUM(players) FROM statistic_counts WHERE name = ?1 AND "
      "version = ?2 AND level = 1 AND bucket > (?3 >> 16)), 0) + "
      "COALESCE((SELECT SUM(players) FROM statistic_counts WHERE name = ?1 AND version = ?2 "
      "AND level = 2 AND bucket > (?3 >> 8) AND bucket < (((?3 >> 16) + 1) << 8)), 0) + "
      "(SELECT COUNT(*) FROM statistics WHERE name = ?1 AND version = ?2 AND value > ?3 "
      "AND value < (((?3 >> 8) + 1) << 8)) + "
      "(SELECT COUNT(*) FROM statistics WHERE name = ?1 AND version = ?2 AND value = ?3 "
      "AND seq < ?4)");
  // The numbered parameters let one bound value serve all the places where the query repeats it.
  q.bind(1, name).bind(2, static_cast<std::int64_t>(version)).bind(3, std::int64_t{value});
  q.bind(4, seq);
  return q.step() == SQLITE_ROW ? static_cast<std::int32_t>(q.integer(0)) : 0;
}

std::vector<LeaderRow> SqliteStore::leaderboardAround(std::string_view name, std::int64_t row,
                                                      std::int32_t count) {
  // The window holds at least one row, the player's own.
  count = std::max(1, count);
  Guard lock(*this);
  const std::uint32_t version = versionLocked(name);
  Stmt& mine =
      prepare("SELECT value, seq FROM statistics WHERE player = ? AND name = ? AND version = ?");
  mine.bind(1, row).bind(2, name).bind(3, static_cast<std::int64_t>(version));
  // A player without an entry on the current board is returned alone with value 0 and position 0;
  // an unknown player gives an empty list.
  if (mine.step() != SQLITE_ROW) {
    Stmt& me = prepare(
        "SELECT playfab_id, COALESCE(display_name,''), avatar_url FROM players WHERE row = ?");
    me.bind(1, row);
    if (me.step() != SQLITE_ROW) {
      return {};
    }
    return {LeaderRow{me.text(0), me.text(1), me.text(2), 0, 0}};
  }
  const std::int64_t value = mine.integer(0);
  const std::int64_t seq = mine.integer(1);
  const std::int32_t position =
      positionLocked(name, version, static_cast<std::int32_t>(value), seq);
  // Neighbours by keyset, nearest first, never by offset: each side is a short
  // walk along the board index from the player's own entry.
  auto side = [&](const char* sql, std::int32_t limit) {
    std::vector<LeaderRow> rows;
    Stmt& q = prepare(sql);
    // Both queries below share these bindings, so ?1 to ?5 must mean the same in each.
    q.bind(1, name).bind(2, static_cast<std::int64_t>(version)).bind(3, value).bind(4, seq);
    q.bind(5, std::int64_t{limit});
    while (q.step() == SQLITE_ROW) {
      // The position is a placeholder; the loops at the end set the real one.
      rows.push_back(
          LeaderRow{q.text(0), q.text(1), q.text(2), static_cast<std::int32_t>(q.integer(3)), 0});
    }
    return rows;
  };
  // Equal values that arrived earlier, then higher values, nearest first. For a player at 50 with
  // two players at 60, the later of those two stands closer. Each half is limited by itself, so
  // the final sort sees at most twice the limit. The player takes one place of the window, hence
  // count - 1.
  auto ahead = side(
      "SELECT p.playfab_id, COALESCE(p.display_name,''), p.avatar_url, s.value FROM ("
      "SELECT * FROM (SELECT player, value, seq FROM statistics WHERE name = ?1 AND version = ?2 "
      "AND value = ?3 AND seq < ?4 ORDER BY seq DESC LIMIT ?5) UNION ALL "
      "SELECT * FROM (SELECT player, value, seq FROM statistics WHERE name = ?1 AND version = ?2 "
      "AND value > ?3 ORDER BY value, seq DESC LIMIT ?5)) s "
      "JOIN players p ON p.row = s.player ORDER BY s.value, s.seq DESC LIMIT ?5",
      count - 1);
  // Here `seq >=` includes the player's own entry, which comes first and is part of the limit.
  auto behind = side(
      "SELECT p.playfab_id, COALESCE(p.display_name,''), p.avatar_url, s.value FROM ("
      "SELECT * FROM (SELECT player, value, seq FROM statistics WHERE name = ?1 AND version = ?2 "
      "AND value = ?3 AND seq >= ?4 ORDER BY seq LIMIT ?5) UNION ALL "
      "SELECT * FROM (SELECT player, value, seq FROM statistics WHERE name = ?1 AND version = ?2 "
      "AND value < ?3 ORDER BY value DESC, seq LIMIT ?5)) s "
      "JOIN players p ON p.row = s.player ORDER BY s.value DESC, s.seq LIMIT ?5",
      count);
  // Centre the window on the player, shifted inwards at either end of the board.
  const int half = (count - 1) / 2;
  const int n_ahead = static_cast<int>(ahead.size());
  const int n_behind = static_cast<int>(behind.size());
  // With count 5, half is 2. In mid-board that gives two ahead, the player and two behind. For the
  // last player, behind holds one row, so up to four come from ahead; for the first, ahead is
  // empty and five come from behind. `before` never exceeds count - 1, so a place is left for the
  // player.
  const int before = std::min(n_ahead, std::max(half, count - n_behind));
  const int after = std::min(n_behind, count - before);
  std::vector<LeaderRow> out;
  // The rows ahead are stored nearest first, so they are taken backwards to come out in board
  // order. At position 10 with two ahead, they get 8 and 9, and the next loop starts with the
  // player at 10.
  for (int i = before - 1; i >= 0; --i) {
    out.push_back(std::move(ahead[static_cast<std::size_t>(i)]));
    out.back().position = position - i - 1;
  }
  for (int i = 0; i < after; ++i) {
    out.push_back(std::move(behind[static_cast<std::size_t>(i)]));
    out.back().position = position + i;
  }
  return out;
}

std::uint32_t SqliteStore::statisticVersion(std::string_view name) {
  Guard lock(*this);
  return versionLocked(name);
}

// Deletes nothing: raising the version makes the board start empty, while old entries stay under
// their old version. A statistic without a definition counts as version 0, so its first reset
// stores 1. Writes that name the old version are refused from then on.
void SqliteStore::resetStatistic(std::string_view name) {
  Guard lock(*this);
  prepare(
      "INSERT INTO statistic_definitions(name, version) VALUES(?, 1) "
      "ON CONFLICT(name) DO UPDATE SET version = version + 1")
      .bind(1, name)
      .step();
}

// Redefining a statistic keeps its version and stored values; the new aggregation applies to later
// writes.
void SqliteStore::defineStatistic(std::string_view name, Aggregation aggregation) {
  Guard lock(*this);
  prepare(
      "INSERT INTO statistic_definitions(name, aggregation) VALUES(?, ?) "
      "ON CONFLICT(name) DO UPDATE SET aggregation = excluded.aggregation")
      .bind(1, name)
      .bind(2, std::string_view(aggregationName(aggregation)))
      .step();
}

std::size_t SqliteStore::playerCount() {
  Guard lock(*this);
  Stmt& q = prepare("SELECT COUNT(*) FROM players");
  return q.step() == SQLITE_ROW ? static_cast<std::size_t>(q.integer(0)) : 0u;
}

// Counts the entries under the current version, so the size drops to 0 after a reset.
std::int32_t SqliteStore::boardSize(std::string_view name) {
  Guard lock(*this);
  const std::uint32_t version = versionLocked(name);
  Stmt& q = prepare("SELECT COUNT(*) FROM statistics WHERE name = ? AND version = ?");
  q.bind(1, name).bind(2, static_cast<std::int64_t>(version));
  return q.step() == SQLITE_ROW ? static_cast<std::int32_t>(q.integer(0)) : 0;
}

// An empty map means there is no title data; a failed read gives no value at all, so the two
// cannot be confused.
std::optional<std::map<std::string, std::string>> SqliteStore::titleData() {
  Guard lock(*this);
  std::map<std::string, std::string> data;
  Stmt& q = prepare("SELECT key, value FROM title_data");
  int rc = 0;
  while ((rc = q.step()) == SQLITE_ROW) {
    data[q.text(0)] = q.text(1);
  }
  // The loop also ends on an error, and the rows read until then are dropped so that a part is not
  // taken for the whole.
  if (rc != SQLITE_DONE) {
    spdlog::error("devserver: cannot read title data: {}", sqlite3_errmsg(db_));
    return std::nullopt;
  }
  return data;
}

// Clears the table and fills it again in one transaction, so other connections see the old set or
// the new one, never a mix. An empty map leaves the table empty.
bool SqliteStore::replaceTitleData(const std::map<std::string, std::string>& data) {
  Guard lock(*this);
  if (!exec("BEGIN IMMEDIATE")) {
    return false;
  }
  bool ok = prepare("DELETE FROM title_data").step() == SQLITE_DONE;
  for (const auto& [key, value] : data) {
    if (!ok) {
      break;
    }
    ok = prepare("INSERT INTO title_data(key, value) VALUES(?, ?)")
             .bind(1, key)
             .bind(2, value)
             .step() == SQLITE_DONE;
  }
  // A COMMIT refused as busy leaves the transaction open, so it has to be rolled back or the next
  // BEGIN would fail. The message is logged first, before the ROLLBACK can replace it.
  if (!ok || !exec("COMMIT")) {
    spdlog::error("devserver: cannot store title data: {}", sqlite3_errmsg(db_));
    exec("ROLLBACK");
    return false;
  }
  return true;
}

Store::SeedResult SqliteStore::seedTitleData(const std::map<std::string, std::string>& data) {
  Guard lock(*this);
  if (!exec("BEGIN IMMEDIATE")) {
    return SeedResult::Failed;
  }
  Stmt& any = prepare("SELECT 1 FROM title_data LIMIT 1");
  const int rc = any.step();
  if (rc == SQLITE_ROW) {
    exec("ROLLBACK");
    return SeedResult::Kept;
  }
  bool ok = rc == SQLITE_DONE;
  for (const auto& [key, value] : data) {
    ok = ok && prepare("INSERT INTO title_data(key, value) VALUES(?, ?)")
                       .bind(1, key)
                       .bind(2, value)
                       .step() == SQLITE_DONE;
  }
  if (!ok || !exec("COMMIT")) {
    spdlog::error("devserver: cannot store title data: {}", sqlite3_errmsg(db_));
    exec("ROLLBACK");
    return SeedResult::Failed;
  }
  return SeedResult::Seeded;
}

std::optional<UserData> SqliteStore::userData(std::int64_t row) {
  Guard lock(*this);
  UserData data;
  Stmt& q = prepare("SELECT key, value, updated, permission FROM user_data WHERE player = ?");
  q.bind(1, row);
  int rc = 0;
  while ((rc = q.step()) == SQLITE_ROW) {
    data.entries[q.text(0)] = UserDataEntry{q.text(1), q.integer(2), q.text(3)};
  }
  if (rc != SQLITE_DONE) {
    spdlog::error("devserver: cannot read player data: {}", sqlite3_errmsg(db_));
    return std::nullopt;
  }
  Stmt& v = prepare("SELECT version FROM user_data_versions WHERE player = ?");
  v.bind(1, row);
  rc = v.step();
  // A player whose data was never written has no version row; that is no error, and the version
  // keeps its default.
  if (rc == SQLITE_ROW) {
    data.version = static_cast<std::uint32_t>(v.integer(0));
  } else if (rc != SQLITE_DONE) {
    spdlog::error("devserver: cannot read player data version: {}", sqlite3_errmsg(db_));
    return std::nullopt;
  }
  return data;
}

Store::UserDataWrite SqliteStore::updateUserData(std::int64_t row,
                                                 const std::map<std::string, std::string>& set,
                                                 const std::vector<std::string>& remove,
                                                 std::string_view permission, std::int64_t now_sec,
                                                 std::size_t max_total_bytes) {
  Guard lock(*this);
  if (!exec("BEGIN IMMEDIATE")) {
    return {};
  }
  bool ok = true;
  for (const auto& key : remove) {
    ok = ok && prepare("DELETE FROM user_data WHERE player = ? AND key = ?")
                       .bind(1, row)
                       .bind(2, key)
                       .step() == SQLITE_DONE;
  }
  for (const auto& [key, value] : set) {
    ok = ok && prepare(
                   "INSERT INTO user_data(player, key, value, updated, permission) "
                   "VALUES(?, ?, ?, ?, ?) ON CONFLICT(player, key) DO UPDATE SET "
                   "value = excluded.value, updated = excluded.updated, "
                   "permission = excluded.permission")
                       .bind(1, row)
                       .bind(2, key)
                       .bind(3, value)
                       .bind(4, now_sec)
                       .bind(5, permission)
                       .step() == SQLITE_DONE;
  }
  ok = ok && prepare(
                 "INSERT INTO user_data_versions(player, version) VALUES(?, 1) "
                 "ON CONFLICT(player) DO UPDATE SET version = version + 1")
                     .bind(1, row)
                     .step() == SQLITE_DONE;
  if (ok) {
    // Bytes, not characters: the cap is about what the disk holds.
    Stmt& size = prepare(
        "SELECT COALESCE(SUM(length(CAST(key AS BLOB)) + length(CAST(value AS BLOB))), 0) "
        "FROM user_data WHERE player = ?");
    if (size.bind(1, row).step() != SQLITE_ROW) {
      ok = false;
    } else if (static_cast<std::uint64_t>(size.integer(0)) > max_total_bytes) {
      exec("ROLLBACK");
      return {UserDataWrite::Status::TooLarge, 0};
    }
  }
  std::optional<std::uint32_t> version;
  if (ok) {
    Stmt& q = prepare("SELECT version FROM user_data_versions WHERE player = ?");
    q.bind(1, row);
    if (q.step() == SQLITE_ROW) {
      version = static_cast<std::uint32_t>(q.integer(0));
    }
  }
  if (!version || !exec("COMMIT")) {
    spdlog::error("devserver: cannot store player data: {}", sqlite3_errmsg(db_));
    exec("ROLLBACK");
    return {};
  }
  return {UserDataWrite::Status::Ok, *version};
}

std::string SqliteStore::ticketKey() {
  Guard lock(*this);
  // Made once; a second process racing here keeps whichever key landed first.
  prepare("INSERT INTO server_secrets(name, value) VALUES('ticket_key', ?) ON CONFLICT DO NOTHING")
      .bind(1, randomHex(32))
      .step();
  // The key is read back because the insert does nothing when one is already stored; the value
  // generated above is then discarded.
  Stmt& q = prepare("SELECT value FROM server_secrets WHERE name = 'ticket_key'");
  return q.step() == SQLITE_ROW ? q.text(0) : std::string();
}

bool SqliteStore::loginLocked(std::string_view key, std::int64_t now_sec, std::int64_t window_sec,
                              int limit) {
  Guard lock(*this);
  Stmt& q =
      prepare("SELECT failures >= ? FROM login_failures WHERE address = ? AND first_failure > ?");
  q.bind(1, std::int64_t{limit}).bind(2, key).bind(3, now_sec - window_sec);
  return q.step() == SQLITE_ROW && q.integer(0) != 0;
}

void SqliteStore::loginRefused(std::string_view key, std::int64_t now_sec,
                               std::int64_t window_sec) {
  Guard lock(*this);
  // A count whose window is over starts again from this refusal.
  Stmt& q = prepare(
      "INSERT INTO login_failures(address, failures, first_failure) VALUES(?1, 1, ?2) "
      "ON CONFLICT(address) DO UPDATE SET "
      "failures = CASE WHEN first_failure <= ?2 - ?3 THEN 1 ELSE failures + 1 END, "
      "first_failure = CASE WHEN first_failure <= ?2 - ?3 THEN ?2 ELSE first_failure END");
  q.bind(1, key).bind(2, now_sec).bind(3, window_sec);
  if (q.step() != SQLITE_DONE) {
    spdlog::error("devserver: cannot count a failed login: {}", sqlite3_errmsg(db_));
  }
  // Old counts go, so the table holds only addresses tried lately.
  prepare("DELETE FROM login_failures WHERE first_failure <= ?")
      .bind(1, now_sec - window_sec)
      .step();
}

void SqliteStore::loginSucceeded(std::string_view key) {
  Guard lock(*this);
  prepare("DELETE FROM login_failures WHERE address = ?").bind(1, key).step();
}

Store::RedeemResult SqliteStore::redeemInvitation(std::int64_t friend_row, std::int64_t inviter_row,
                                                  std::int64_t now_sec) {
  Guard lock(*this);
  Stmt& q = prepare("INSERT INTO invitations(friend, inviter, created) VALUES(?, ?, ?)");
  q.bind(1, friend_row).bind(2, inviter_row).bind(3, now_sec);
  const int rc = q.step();
  if (rc == SQLITE_DONE) {
    return RedeemResult::Redeemed;
  }
  if (rc == SQLITE_CONSTRAINT) {
    return RedeemResult::AlreadyRedeemed;
  }
  spdlog::error("devserver: cannot store an invitation: {}", sqlite3_errmsg(db_));
  return RedeemResult::Failed;
}

std::optional<int> SqliteStore::creditInvitations(std::int64_t inviter_row,
                                                  std::string_view levels_stat, int min_levels,
                                                  std::int64_t day, int daily_limit,
                                                  std::string_view credit_stat) {
  Guard lock(*this);
  // Most players have no friend waiting to be counted: no write lock for them.
  Stmt& waiting =
      prepare("SELECT 1 FROM invitations WHERE inviter = ? AND credited_day IS NULL LIMIT 1");
  if (waiting.bind(1, inviter_row).step() != SQLITE_ROW) {
    return 0;
  }
  waiting.reset();
  if (!exec("BEGIN IMMEDIATE")) {
    return std::nullopt;
  }
  auto fail = [this]() -> std::optional<int> {
    spdlog::error("devserver: cannot credit invitations: {}", sqlite3_errmsg(db_));
    exec("ROLLBACK");
    return std::nullopt;
  };
  Stmt& today = prepare("SELECT COUNT(*) FROM invitations WHERE inviter = ? AND credited_day = ?");
  if (today.bind(1, inviter_row).bind(2, day).step() != SQLITE_ROW) {
    return fail();
  }
  const std::int64_t room = std::max<std::int64_t>(0, daily_limit - today.integer(0));
  int credited = 0;
  if (room > 0) {
    Stmt& mark = prepare(
        "UPDATE invitations SET credited_day = ?1 WHERE friend IN ("
        "SELECT i.friend FROM invitations i JOIN statistics s ON s.player = i.friend "
        "AND s.name = ?2 AND s.version = COALESCE((SELECT version FROM statistic_definitions "
        "WHERE name = ?2), 0) WHERE i.inviter = ?3 AND i.credited_day IS NULL AND s.value >= ?4 "
        "ORDER BY i.created, i.friend LIMIT ?5)");
    mark.bind(1, day).bind(2, levels_stat).bind(3, inviter_row);
    mark.bind(4, std::int64_t{min_levels}).bind(5, room);
    if (mark.step() != SQLITE_DONE) {
      return fail();
    }
    credited = sqlite3_changes(db_);
  }
  if (credited > 0 && updateStatisticsLocked(inviter_row, {{std::string(credit_stat), credited,
                                                            std::nullopt}}) != StatResult::Ok) {
    return fail();
  }
  if (!exec("COMMIT")) {
    return fail();
  }
  return credited;
}

std::optional<std::int64_t> SqliteStore::inviterOf(std::int64_t friend_row) {
  Guard lock(*this);
  Stmt& q = prepare("SELECT inviter FROM invitations WHERE friend = ? AND inviter IS NOT NULL");
  if (q.bind(1, friend_row).step() == SQLITE_ROW) {
    return q.integer(0);
  }
  return std::nullopt;
}

int SqliteStore::schemaVersion() {
  Guard lock(*this);
  Stmt& q = prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  return q.step() == SQLITE_ROW ? static_cast<int>(q.integer(0)) : 0;
}

// Both checks and the insert share one write transaction, so two reports arriving at once cannot
// both slip in under the limit.
Store::ReportResult SqliteStore::addWordReport(std::int64_t row, std::string_view word,
                                               std::int32_t level, std::int64_t now_sec,
                                               std::int64_t since_sec, int limit) {
  Guard lock(*this);
  if (!exec("BEGIN IMMEDIATE")) {
    return ReportResult::Failed;
  }
  // Ends the transaction on each way out: a commit for Added, a rollback for the rest. If the
  // commit itself fails, the result becomes Failed, so Added is returned only for a report that
  // was stored.
  auto done = [this](ReportResult result) {
    if (!exec(result == ReportResult::Added ? "COMMIT" : "ROLLBACK") &&
        result == ReportResult::Added) {
      spdlog::error("devserver: cannot store a word report: {}", sqlite3_errmsg(db_));
      exec("ROLLBACK");
      return ReportResult::Failed;
    }
    return result;
  };
  // The same word at another level is a new report. This check comes before the limit, so a repeat
  // is called Repeated even when the player has used up the allowance.
  Stmt& seen =
      prepare("SELECT COUNT(*) FROM word_reports WHERE player = ? AND word = ? AND level = ?");
  seen.bind(1, row).bind(2, word).bind(3, static_cast<std::int64_t>(level));
  if (seen.step() != SQLITE_ROW) {
    return done(ReportResult::Failed);
  }
  if (seen.integer(0) > 0) {
    return done(ReportResult::Repeated);
  }
  Stmt& recent = prepare("SELECT COUNT(*) FROM word_reports WHERE player = ? AND created >= ?");
  recent.bind(1, row).bind(2, since_sec);
  if (recent.step() != SQLITE_ROW) {
    return done(ReportResult::Failed);
  }
  // With a limit of 5, four reports since since_sec leave room for a fifth; the next one is
  // refused. A report made exactly at since_sec still counts.
  if (recent.integer(0) >= limit) {
    return done(ReportResult::TooMany);
  }
  Stmt& add = prepare("INSERT INTO word_reports(player, word, level, created) VALUES(?, ?, ?, ?)");
  add.bind(1, row).bind(2, word).bind(3, static_cast<std::int64_t>(level)).bind(4, now_sec);
  if (add.step() != SQLITE_DONE) {
    spdlog::error("devserver: cannot store a word report: {}", sqlite3_errmsg(db_));
    return done(ReportResult::Failed);
  }
  return done(ReportResult::Added);
}

// The row count per word and level is also the number of players, since addWordReport() stores at
// most one row per player for each pair. Ties are ordered by word and level to keep the list
// steady between calls.
std::vector<WordReportCount> SqliteStore::wordReports(std::int32_t count) {
  Guard lock(*this);
  std::vector<WordReportCount> out;
  Stmt& q = prepare(
      "SELECT word, level, COUNT(*) AS players FROM word_reports GROUP BY word, level "
      "ORDER BY players DESC, word, level LIMIT ?");
  q.bind(1, static_cast<std::int64_t>(count));
  int rc = 0;
  while ((rc = q.step()) == SQLITE_ROW) {
    out.push_back({q.text(0), static_cast<std::int32_t>(q.integer(1)), q.integer(2)});
  }
  if (rc != SQLITE_DONE) {
    spdlog::error("devserver: cannot read word reports: {}", sqlite3_errmsg(db_));
  }
  return out;
}

}  // namespace quillo::devserver
