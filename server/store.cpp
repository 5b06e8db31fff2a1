/*
 * Keeps players, their credentials and their statistics in SQLite, and works out leaderboards from
 * the stored values. Public methods take the mutex, fetch a cached statement through prepare(),
 * bind values and step it; the helpers ending in Locked take no lock and rely on the caller.
 * Versions and aggregation kinds are answered from an in-memory copy of statistic_definitions,
 * which is reloaded after each change made here. Each stored change of a statistic gets a rising
 * sequence number, and that number breaks ties on the boards.
 */
#include "store.hpp"

#include <algorithm>
#include <limits>

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "password.hpp"

namespace quillo::devserver {

// A cached prepared statement; reset and unbound each time it is handed out.
class Store::Stmt {
 public:
  // The persistent flag tells SQLite that the statement will be kept and reused for long. If
  // preparing fails, stmt_ stays null and step() reports SQLITE_MISUSE, so callers see an ordinary
  // failure.
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
      spdlog::error("devserver: cannot prepare statement: {}", sqlite3_errmsg(db));
      stmt_ = nullptr;
    }
  }
  ~Stmt() { sqlite3_finalize(stmt_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  bool valid() const { return stmt_ != nullptr; }
  void reset() {
    // The reset must come first, since SQLite refuses new bindings on a statement that is still
    // part-way through its rows. Bindings survive a reset, so they are cleared separately and a
    // parameter left unbound reads as NULL, not as the previous caller's value.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Stmt& bind(int i, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the view may die before step(). The
    // length is passed explicitly because a string_view need not end in a NUL.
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
  // Result columns count from 0, whereas bind() positions count from 1. A NULL column reads as 0.
  std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string text(int col) const {
    // The text is fetched before its byte count, so that the count belongs to the UTF-8 form just
    // returned. The copy is needed because SQLite's pointer lasts only until the statement is next
    // stepped, reset or finalized. NULL becomes an empty string.
    const unsigned char* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

namespace {

// UNIQUE columns may hold many NULLs, so accounts without an e-mail, user name or display name do
// not clash, whereas two empty strings would. NOCASE makes both the uniqueness and the comparisons
// ignore ASCII case. The primary key of statistics allows one value per player, name and version,
// which the upsert in updateStatistics() relies on, and the statistics_board index has the same
// order as the leaderboard query.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  row INTEGER PRIMARY KEY,
  playfab_id TEXT NOT NULL UNIQUE,
  device_id TEXT UNIQUE,
  email TEXT UNIQUE COLLATE NOCASE,
  username TEXT UNIQUE COLLATE NOCASE,
  password TEXT,
  display_name TEXT UNIQUE COLLATE NOCASE,
  avatar_url TEXT NOT NULL DEFAULT '',
  created INTEGER NOT NULL DEFAULT (strftime('%s','now')),
  last_login INTEGER);
CREATE TABLE IF NOT EXISTS statistics(
  player INTEGER NOT NULL REFERENCES players(row),
  name TEXT NOT NULL,
  version INTEGER NOT NULL,
  value INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY(player, name, version));
CREATE INDEX IF NOT EXISTS statistics_board ON statistics(name, version, value DESC, seq);
CREATE TABLE IF NOT EXISTS statistic_definitions(
  name TEXT PRIMARY KEY,
  version INTEGER NOT NULL DEFAULT 0,
  aggregation TEXT NOT NULL DEFAULT 'Last');
)sql";

// Raises the letters to upper case, so "3fa9" becomes "3FA9". The playfab_id column compares
// case-sensitively, so ids need one fixed spelling.
std::string newPlayFabId() {
  std::string hex = randomHex(8);
  for (char& c : hex) {
    if (c >= 'a' && c <= 'f') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return hex;
}

}  // namespace

// Prepares the file, connects, applies the settings and schema, then loads the in-memory state. On
// failure the error text is copied before the return destroys the store and closes its connection.
// Foreign key checks are a per-connection setting in SQLite, so they are switched on at every
// open.
std::unique_ptr<Store> Store::open(const std::string& path, std::string& error) {
  std::unique_ptr<Store> store(new Store());
  if (path != ":memory:" && !path.empty()) {
    // Accounts and password records are for this server alone: owner-only,
    // and an existing database made with looser bits is tightened.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The descriptor is only there to create the file with owner-only bits before SQLite opens it
    // by path.
    if (fd >= 0) {
      ::close(fd);
    }
    // The write-ahead log and shared-memory files hold database content too. Either may not exist
    // yet; chmod then fails and the result is ignored.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      ::chmod((path + suffix).c_str(), 0600);
    }
  }
  if (sqlite3_open_v2(path.c_str(), &store->db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually supplies a handle even when opening fails, and the message is read from it; a
    // null handle means it could not be allocated.
    error = store->db_ ? sqlite3_errmsg(store->db_) : "out of memory";
    return nullptr;
  }
  // Waits up to 5000 ms for another connection's lock before reporting busy. It is set before the
  // first statements, which may need such a lock themselves.
  sqlite3_busy_timeout(store->db_, 5000);
  // WAL with NORMAL sync: a crash may lose the last commits but never corrupts.
  if (!store->exec("PRAGMA journal_mode=WAL") || !store->exec("PRAGMA synchronous=NORMAL") ||
      !store->exec("PRAGMA foreign_keys=ON") || !store->exec(kSchema)) {
    error = sqlite3_errmsg(store->db_);
    return nullptr;
  }
  // No lock is needed yet, because no other thread can reach the store before it is returned.
  store->loadDefinitionsLocked();
  // Continues the numbering of earlier runs so that new values rank behind old equal ones. A
  // highest stored seq of 41 gives 42 next; an empty table gives 0 and so 1.
  Stmt& seq = store->prepare("SELECT COALESCE(MAX(seq), 0) FROM statistics");
  if (seq.step() == SQLITE_ROW) {
    store->next_seq_ = seq.integer(0) + 1;
  }
  return store;
}

Store::~Store() {
  // Statements are finalized before the connection goes: sqlite3_close refuses to close while
  // prepared statements remain.
  statements_.clear();
  if (db_ != nullptr) {
    sqlite3_close(db_);
  }
}

bool Store::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    spdlog::error("devserver: sql failed: {}", message ? message : "?");
    // SQLite allocated the message, so its own free function must release it; passing null is
    // harmless.
    sqlite3_free(message);
    return false;
  }
  return true;
}

// Hands out the one statement cached for this SQL text, prepared on first use. Asking for the same
// text again resets it, which ends any read still running on the earlier reference, so nested uses
// need different SQL. The caller holds the mutex until it has finished with the statement.
Store::Stmt& Store::prepare(const char* sql) {
  auto it = statements_.find(std::string_view(sql));
  if (it == statements_.end()) {
    it = statements_.emplace(sql, std::make_unique<Stmt>(db_, sql)).first;
  }
  it->second->reset();
  return *it->second;
}

// Steps once and copies the row out, so the result outlives the statement. The column numbers
// follow QUILLO_PLAYER_COLUMNS and must change together with it. An error looks the same as no
// match: nullopt.
std::optional<PlayerRow> Store::readPlayer(Stmt& stmt) {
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

// Includes the FROM clause and a trailing space, so a WHERE literal can be joined straight on.
// COALESCE turns unset columns into empty strings.
#define QUILLO_PLAYER_COLUMNS                                                       \
  "row, playfab_id, COALESCE(display_name,''), avatar_url, COALESCE(username,''), " \
  "COALESCE(email,''), COALESCE(password,'') FROM players "

std::optional<PlayerRow> Store::playerByDevice(std::string_view device_id) {
  std::lock_guard lock(mutex_);
  return readPlayer(
      prepare("SELECT " QUILLO_PLAYER_COLUMNS "WHERE device_id = ?").bind(1, device_id));
}

std::optional<PlayerRow> Store::playerById(std::string_view playfab_id) {
  std::lock_guard lock(mutex_);
  return readPlayer(
      prepare("SELECT " QUILLO_PLAYER_COLUMNS "WHERE playfab_id = ?").bind(1, playfab_id));
}

std::optional<PlayerRow> Store::playerByEmail(std::string_view email) {
  std::lock_guard lock(mutex_);
  // The column's NOCASE collation applies to this comparison, so "Ann@x" finds "ann@x".
  return readPlayer(prepare("SELECT " QUILLO_PLAYER_COLUMNS "WHERE email = ?").bind(1, email));
}

// Inserts first and looks afterwards, leaving the UNIQUE constraints to decide. A failed insert
// means either that the device already has a player, who is then returned, or something like an id
// collision, for which the next round draws a new id.
std::optional<PlayerRow> Store::createDevicePlayer(std::string_view device_id) {
  std::lock_guard lock(mutex_);
  // A random id can collide in theory; try a few before giving up.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string id = newPlayFabId();
    Stmt& insert = prepare("INSERT INTO players(playfab_id, device_id) VALUES(?, ?)");
    insert.bind(1, id).bind(2, device_id);
    int rc = insert.step();
    if (rc == SQLITE_DONE) {
      PlayerRow p;
      // The row column is an alias of SQLite's rowid, and the held mutex keeps another insert on
      // this connection from changing the last id. The other fields keep their empty defaults,
      // which match the new row.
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

// Checks e-mail, user name and display name in that order, so the first clash decides the result.
// Empty values are not checked, as they are stored as NULL. `out` is written only on Ok, and its
// password_record is left empty.
Store::CredentialResult Store::createRegisteredPlayer(std::string_view email,
                                                      std::string_view username,
                                                      std::string_view password_record,
                                                      std::string_view display_name,
                                                      PlayerRow& out) {
  std::lock_guard lock(mutex_);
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
  // Only the id changes between rounds; an insert that fails for another lasting reason ends in
  // Failed after four tries.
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
    if (display_name.empty()) {
      insert.bindNull(5);
    } else {
      insert.bind(5, display_name);
    }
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

Store::CredentialResult Store::addCredentials(std::int64_t row, std::string_view email,
                                              std::string_view username,
                                              std::string_view password_record) {
  std::lock_guard lock(mutex_);
  // The expression yields 1 as soon as a password or an e-mail is present; a user name alone does
  // not count as linked. No row at all means the player does not exist.
  Stmt& current =
      prepare("SELECT password IS NOT NULL OR email IS NOT NULL FROM players WHERE row = ?");
  current.bind(1, row);
  if (current.step() != SQLITE_ROW) {
    return CredentialResult::Failed;
  }
  if (current.integer(0) != 0) {
    return CredentialResult::AlreadyLinked;
  }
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

bool Store::setDisplayName(std::int64_t row, std::string_view name) {
  std::lock_guard lock(mutex_);
  // The player's own row is left out, so changing "anna" to "Anna" is not refused as a clash with
  // itself.
  Stmt& taken = prepare("SELECT 1 FROM players WHERE display_name = ? AND row <> ?");
  taken.bind(1, name).bind(2, row);
  if (taken.step() == SQLITE_ROW) {
    return false;
  }
  Stmt& update = prepare("UPDATE players SET display_name = ? WHERE row = ?");
  update.bind(1, name).bind(2, row);
  return update.step() == SQLITE_DONE;
}

void Store::setAvatarUrl(std::int64_t row, std::string_view url) {
  std::lock_guard lock(mutex_);
  prepare("UPDATE players SET avatar_url = ? WHERE row = ?").bind(1, url).bind(2, row).step();
}

void Store::touchLogin(std::int64_t row) {
  std::lock_guard lock(mutex_);
  // strftime returns text, but the column's INTEGER affinity stores it as a number of UTC seconds.
  prepare("UPDATE players SET last_login = strftime('%s','now') WHERE row = ?").bind(1, row).step();
}

// Rebuilds the whole copy from the table; the caller holds the mutex, except in open(). An
// aggregation text other than the three compared here counts as Last.
void Store::loadDefinitionsLocked() {
  definitions_.clear();
  Stmt& q = prepare("SELECT name, version, aggregation FROM statistic_definitions");
  while (q.step() == SQLITE_ROW) {
    Definition d;
    d.version = static_cast<std::uint32_t>(q.integer(1));
    std::string a = q.text(2);
    d.aggregation = a == "Min"   ? Aggregation::Min
                    : a == "Max" ? Aggregation::Max
                    : a == "Sum" ? Aggregation::Sum
                                 : Aggregation::Last;
    definitions_[q.text(0)] = d;
  }
}

std::uint32_t Store::versionLocked(std::string_view name) {
  auto it = definitions_.find(name);
  // A statistic without a definition is at version 0, the same default that the table and the
  // query in statistics() use.
  return it == definitions_.end() ? 0u : it->second.version;
}

Aggregation Store::aggregationLocked(std::string_view name) {
  auto it = definitions_.find(name);
  return it == definitions_.end() ? Aggregation::Last : it->second.aggregation;
}

// Applies the whole list in one transaction: the first write that is refused or fails undoes those
// before it. A later write for the same statistic sees the earlier one, so under Sum a stored 10
// with writes of 5 and 7 ends at 22.
Store::StatResult Store::updateStatistics(std::int64_t row, const std::vector<StatWrite>& writes) {
  std::lock_guard lock(mutex_);
  // IMMEDIATE takes the write lock at the start, so no other connection can change a value between
  // the reads and the writes below.
  if (!exec("BEGIN IMMEDIATE")) {
    return StatResult::Failed;
  }
  auto fail = [&](StatResult r) {
    exec("ROLLBACK");
    return r;
  };
  for (const StatWrite& w : writes) {
    std::uint32_t current = versionLocked(w.name);
    // With the current version at 3, a write for 2 is closed and one for 4 is invalid. A write
    // that names no version goes to the current one.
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
    // Widened to 64 bits so that the sum below cannot wrap before its range is checked: 2147483640
    // + 10 gives 2147483650, which is over the 32-bit limit and returns Overflow.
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
      // Also catches a Min or Max write that does not improve the value: a stored Max of 50 and a
      // write of 40 leave 50 here.
      if (value == *previous) {
        continue;  // keeps its place among equal values
      }
    }
    // A changed value takes a new seq as well, which places the player behind those who already
    // hold the same value.
    Stmt& put = prepare(
        "INSERT INTO statistics(player, name, version, value, seq) VALUES(?, ?, ?, ?, ?) "
        "ON CONFLICT(player, name, version) DO UPDATE SET value = excluded.value, seq = "
        "excluded.seq");
    put.bind(1, row).bind(2, w.name).bind(3, static_cast<std::int64_t>(current)).bind(4, value);
    // The number is used up even if the transaction is rolled back. Gaps do no harm, because only
    // the order of the numbers counts.
    put.bind(5, next_seq_++);
    if (put.step() != SQLITE_DONE) {
      return fail(StatResult::Failed);
    }
  }
  if (!exec("COMMIT")) {
    return fail(StatResult::Failed);
  }
  return StatResult::Ok;
}

// Returns current-version values sorted by name, whatever the order of `names`; an empty list
// selects all, and names without a value are simply absent. The LEFT JOIN keeps statistics that
// have no definition and treats them as version 0.
std::vector<StatValue> Store::statistics(std::int64_t row, const std::vector<std::string>& names) {
  std::lock_guard lock(mutex_);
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

std::vector<LeaderRow> Store::leaderboard(std::string_view name, std::int32_t start,
                                          std::int32_t count) {
  std::lock_guard lock(mutex_);
  std::vector<LeaderRow> out;
  std::uint32_t version = versionLocked(name);
  // Equal values keep the order in which players reached them.
  Stmt& q = prepare(
      "SELECT p.playfab_id, COALESCE(p.display_name,''), p.avatar_url, s.value FROM statistics s "
      "JOIN players p ON p.row = s.player WHERE s.name = ? AND s.version = ? "
      "ORDER BY s.value DESC, s.seq ASC LIMIT ? OFFSET ?");
  q.bind(1, name).bind(2, static_cast<std::int64_t>(version)).bind(3, std::int64_t{count});
  q.bind(4, std::int64_t{start});
  // Positions count from 0 across the whole board, so start 20 with three rows gives 20, 21 and
  // 22.
  std::int32_t position = start;
  while (q.step() == SQLITE_ROW) {
    out.push_back(LeaderRow{q.text(0), q.text(1), q.text(2),
                            static_cast<std::int32_t>(q.integer(3)), position++});
  }
  return out;
}

// Counts the entries ahead, using the same order as leaderboard(). With 90 (seq 4), 80 (seq 2) and
// 80 (seq 7), the last has two ahead of it and gets position 2.
std::int32_t Store::positionLocked(std::string_view name, std::uint32_t version, std::int32_t value,
                                   std::int64_t seq) {
  Stmt& q = prepare(
      "SELECT COUNT(*) FROM statistics WHERE name = ? AND version = ? AND "
      "(value > ? OR (value = ? AND seq < ?))");
  q.bind(1, name).bind(2, static_cast<std::int64_t>(version)).bind(3, std::int64_t{value});
  q.bind(4, std::int64_t{value}).bind(5, seq);
  return q.step() == SQLITE_ROW ? static_cast<std::int32_t>(q.integer(0)) : 0;
}

// The inner block gathers the position and board size under the lock and then releases it, because
// leaderboard() locks the same mutex itself.
std::vector<LeaderRow> Store::leaderboardAround(std::string_view name, std::int64_t row,
                                                std::int32_t count) {
  std::uint32_t version = 0;
  std::int32_t position = 0;
  std::int32_t total = 0;
  {
    std::lock_guard lock(mutex_);
    version = versionLocked(name);
    Stmt& mine =
        prepare("SELECT value, seq FROM statistics WHERE player = ? AND name = ? AND version = ?");
    mine.bind(1, row).bind(2, name).bind(3, static_cast<std::int64_t>(version));
    // A player without a value gets a single entry of their own; a row that matches no player
    // gives an empty list.
    if (mine.step() != SQLITE_ROW) {
      Stmt& me = prepare(
          "SELECT playfab_id, COALESCE(display_name,''), avatar_url FROM players WHERE row = ?");
      me.bind(1, row);
      if (me.step() != SQLITE_ROW) {
        return {};
      }
      return {LeaderRow{me.text(0), me.text(1), me.text(2), 0, 0}};
    }
    auto value = static_cast<std::int32_t>(mine.integer(0));
    std::int64_t seq = mine.integer(1);
    position = positionLocked(name, version, value, seq);
    Stmt& all = prepare("SELECT COUNT(*) FROM statistics WHERE name = ? AND version = ?");
    all.bind(1, name).bind(2, static_cast<std::int64_t>(version));
    total = all.step() == SQLITE_ROW ? static_cast<std::int32_t>(all.integer(0)) : 0;
  }
  // Centre the window on the player, shifted inwards at either end of the board.
  std::int32_t start = std::max(0, position - (count - 1) / 2);
  // With count 5 and 10 entries, position 9 first gives 7 and is then pulled back to 5, showing 5
  // to 9. With only 3 entries, 3 - 5 is negative and the outer max returns the start to 0.
  start = std::max(0, std::min(start, total - count));
  return leaderboard(name, start, count);
}

std::uint32_t Store::statisticVersion(std::string_view name) {
  std::lock_guard lock(mutex_);
  return versionLocked(name);
}

void Store::resetStatistic(std::string_view name) {
  std::lock_guard lock(mutex_);
  // A statistic without a definition was at the implied version 0, so its first reset inserts 1;
  // later ones add 1.
  prepare(
      "INSERT INTO statistic_definitions(name, version) VALUES(?, 1) "
      "ON CONFLICT(name) DO UPDATE SET version = version + 1")
      .bind(1, name)
      .step();
  loadDefinitionsLocked();
}

void Store::defineStatistic(std::string_view name, Aggregation aggregation) {
  // These texts must match the ones loadDefinitionsLocked() compares against.
  const char* text = "Last";
  switch (aggregation) {
    case Aggregation::Last:
      break;
    case Aggregation::Min:
      text = "Min";
      break;
    case Aggregation::Max:
      text = "Max";
      break;
    case Aggregation::Sum:
      text = "Sum";
      break;
  }
  std::lock_guard lock(mutex_);
  // On an existing definition only the aggregation changes, so the version and the board stay as
  // they are. Stored values are not recalculated; the new kind applies to later writes.
  prepare(
      "INSERT INTO statistic_definitions(name, aggregation) VALUES(?, ?) "
      "ON CONFLICT(name) DO UPDATE SET aggregation = excluded.aggregation")
      .bind(1, name)
      .bind(2, std::string_view(text))
      .step();
  // Reloaded under the same lock, so the next update already uses the new kind.
  loadDefinitionsLocked();
}

std::size_t Store::playerCount() {
  std::lock_guard lock(mutex_);
  Stmt& q = prepare("SELECT COUNT(*) FROM players");
  return q.step() == SQLITE_ROW ? static_cast<std::size_t>(q.integer(0)) : 0u;
}

std::int32_t Store::boardSize(std::string_view name) {
  std::lock_guard lock(mutex_);
  std::uint32_t version = versionLocked(name);
  // Counting rows counts players, since the primary key allows each player one row per version.
  Stmt& q = prepare("SELECT COUNT(*) FROM statistics WHERE name = ? AND version = ?");
  q.bind(1, name).bind(2, static_cast<std::int64_t>(version));
  return q.step() == SQLITE_ROW ? static_cast<std::int32_t>(q.integer(0)) : 0;
}

}  // namespace quillo::devserver
