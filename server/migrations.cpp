#include "migrations.hpp"

namespace quillo::devserver {

namespace {

// The tables of the first release; databases made before versioning already
// have them, hence IF NOT EXISTS on the SQLite side.
constexpr const char* kPlayersSqlite = R"sql(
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

// Case-insensitive uniqueness through indexes on lower(), which the lookups use.
// seq orders equal values by arrival across every instance.
constexpr const char* kPlayersPostgres = R"sql(
CREATE TABLE players(
  id BIGSERIAL PRIMARY KEY,
  playfab_id TEXT NOT NULL UNIQUE,
  device_id TEXT UNIQUE,
  email TEXT,
  username TEXT,
  password TEXT,
  display_name TEXT,
  avatar_url TEXT NOT NULL DEFAULT '',
  created BIGINT NOT NULL DEFAULT extract(epoch FROM now())::bigint,
  last_login BIGINT);
CREATE UNIQUE INDEX players_email ON players(lower(email));
CREATE UNIQUE INDEX players_username ON players(lower(username));
CREATE UNIQUE INDEX players_display_name ON players(lower(display_name));
CREATE TABLE statistics(
  player BIGINT NOT NULL REFERENCES players(id),
  name TEXT NOT NULL,
  version BIGINT NOT NULL,
  value INTEGER NOT NULL,
  seq BIGINT NOT NULL,
  PRIMARY KEY(player, name, version));
CREATE INDEX statistics_board ON statistics(name, version, value DESC, seq);
CREATE SEQUENCE statistics_seq;
CREATE TABLE statistic_definitions(
  name TEXT PRIMARY KEY,
  version BIGINT NOT NULL DEFAULT 0,
  aggregation TEXT NOT NULL DEFAULT 'Last');

)sql";

// Title data and the ticket signing key live in the database, so every
// instance on it answers alike.
constexpr const char* kSharedSqlite = R"sql(
CREATE TABLE title_data(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE server_secrets(name TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

constexpr const char* kSharedPostgres = R"sql(
CREATE TABLE title_data(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE server_secrets(name TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

// Counts of players per value range, so a rank is a sum over a few hundred
// counters plus a walk through one narrow range, never a count of the board.
// Level 1 ranges are 65536 values wide, level 2 ranges 256; each counter is
// split over 16 shards (by player) so first writes of many players at once do
// not queue on one row.
constexpr const char* kCountsSqlite = R"sql(
CREATE TABLE statistic_counts(
  name TEXT NOT NULL,
  version INTEGER NOT NULL,
  level INTEGER NOT NULL,
  bucket INTEGER NOT NULL,
  shard INTEGER NOT NULL,
  players INTEGER NOT NULL,
  PRIMARY KEY(name, version, level, bucket, shard));
INSERT INTO statistic_counts
  SELECT name, version, 1, value >> 16, player % 16, COUNT(*) FROM statistics
  GROUP BY name, version, value >> 16, player % 16;
INSERT INTO statistic_counts
  SELECT name, version, 2, value >> 8, player % 16, COUNT(*) FROM statistics
  GROUP BY name, version, value >> 8, player % 16;
)sql";

constexpr const char* kCountsPostgres = R"sql(
CREATE TABLE statistic_counts(
  name TEXT NOT NULL,
  version BIGINT NOT NULL,
  level SMALLINT NOT NULL,
  bucket INTEGER NOT NULL,
  shard SMALLINT NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY(name, version, level, bucket, shard));
INSERT INTO statistic_counts
  SELECT name, version, 1, value >> 16, player % 16, count(*) FROM statistics
  GROUP BY 1, 2, 3, 4, 5;
INSERT INTO statistic_counts
  SELECT name, version, 2, value >> 8, player % 16, count(*) FROM statistics
  GROUP BY 1, 2, 3, 4, 5;

-- Moves one player's count from the ranges of the old value (NULL: none) to
-- those of the new one. Rows are touched in (level, bucket) order.
CREATE FUNCTION quillo_move_count(p_name TEXT, p_version BIGINT, p_player BIGINT,
                                  p_old BIGINT, p_new BIGINT) RETURNS VOID AS $$
DECLARE
  sh SMALLINT := (p_player % 16)::smallint;
  o INTEGER;
  n INTEGER;
BEGIN
  FOR lvl IN 1 .. 2 LOOP
    n := (p_new >> (CASE lvl WHEN 1 THEN 16 ELSE 8 END))::integer;
    o := (p_old >> (CASE lvl WHEN 1 THEN 16 ELSE 8 END))::integer;
    IF o IS NULL OR o <> n THEN
      IF o IS NOT NULL AND o < n THEN
        UPDATE statistic_counts SET players = players - 1
          WHERE name = p_name AND version = p_version AND level = lvl AND bucket = o AND shard = sh;
      END IF;
      INSERT INTO statistic_counts VALUES(p_name, p_version, lvl, n, sh, 1)
        ON CONFLICT (name, version, level, bucket, shard)
        DO UPDATE SET players = statistic_counts.players + 1;
      IF o IS NOT NULL AND o > n THEN
        UPDATE statistic_counts SET players = players - 1
          WHERE name = p_name AND version = p_version AND level = lvl AND bucket = o AND shard = sh;
      END IF;
    END IF;
  END LOOP;
END;
$$ LANGUAGE plpgsql;
-- One update of several statistics as one statement, so it is atomic and
-- costs one round trip. Failures roll the whole update back:
-- QS001 version closed, QS002 version invalid, QS003 sum overflow.
-- The caller sorts the names, so counter rows are always locked in one order.
CREATE FUNCTION quillo_update_statistics(p_player BIGINT, p_names TEXT[], p_values BIGINT[],
                                         p_versions BIGINT[]) RETURNS VOID AS $$
DECLARE
  cur BIGINT;
  agg TEXT;
  prev BIGINT;
  v BIGINT;
BEGIN
  FOR i IN 1 .. coalesce(array_length(p_names, 1), 0) LOOP
    -- No lock on the definition: every writer of a statistic would queue on
    -- it. A write racing a reset lands as if just before it.
    SELECT version, aggregation INTO cur, agg FROM statistic_definitions
      WHERE name = p_names[i];
    IF NOT FOUND THEN
      cur := 0;
      agg := 'Last';
    END IF;
    IF p_versions[i] IS NOT NULL AND p_versions[i] < cur THEN
      RAISE EXCEPTION 'statistic version closed' USING ERRCODE = 'QS001';
    END IF;
    IF p_versions[i] IS NOT NULL AND p_versions[i] > cur THEN
      RAISE EXCEPTION 'statistic version invalid' USING ERRCODE = 'QS002';
    END IF;
    LOOP
      SELECT value INTO prev FROM statistics
        WHERE player = p_player AND name = p_names[i] AND version = cur FOR UPDATE;
      IF FOUND THEN
        v := CASE agg WHEN 'Min' THEN least(prev, p_values[i])
                      WHEN 'Max' THEN greatest(prev, p_values[i])
                      WHEN 'Sum' THEN prev + p_values[i]
                      ELSE p_values[i] END;
        IF v > 2147483647 OR v < -2147483648 THEN
          RAISE EXCEPTION 'statistic overflow' USING ERRCODE = 'QS003';
        END IF;
        -- An unchanged value keeps its place among equal values.
        IF v <> prev THEN
          UPDATE statistics SET value = v, seq = nextval('statistics_seq')
            WHERE player = p_player AND name = p_names[i] AND version = cur;
          PERFORM quillo_move_count(p_names[i], cur, p_player, prev, v);
        END IF;
        EXIT;
      END IF;
      INSERT INTO statistics(player, name, version, value, seq)
        VALUES(p_player, p_names[i], cur, p_values[i], nextval('statistics_seq'))
        ON CONFLICT DO NOTHING;
      IF FOUND THEN
        PERFORM quillo_move_count(p_names[i], cur, p_player, NULL, p_values[i]);
        EXIT;
      END IF;
      -- Lost a race with another first write of this value: aggregate onto it.
    END LOOP;
  END LOOP;
END;
$$ LANGUAGE plpgsql;
)sql";

// Each player's own data (the game keeps its saved progress there), and the
// version of it, which every update raises.
constexpr const char* kUserDataSqlite = R"sql(
CREATE TABLE user_data(
  player INTEGER NOT NULL REFERENCES players(row),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  updated INTEGER NOT NULL,
  permission TEXT NOT NULL DEFAULT 'Private',
  PRIMARY KEY(player, key));
CREATE TABLE user_data_versions(
  player INTEGER PRIMARY KEY REFERENCES players(row),
  version INTEGER NOT NULL);
)sql";

constexpr const char* kUserDataPostgres = R"sql(
CREATE TABLE user_data(
  player BIGINT NOT NULL REFERENCES players(id),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  updated BIGINT NOT NULL,
  permission TEXT NOT NULL DEFAULT 'Private',
  PRIMARY KEY(player, key));
CREATE TABLE user_data_versions(
  player BIGINT PRIMARY KEY REFERENCES players(id),
  version BIGINT NOT NULL);
)sql";

// Words players hold for real that a level refused: one row per player, word
// and level, so a repeated report counts once; `created` feeds the rate limit.
constexpr const char* kWordReportsSqlite = R"sql(
CREATE TABLE word_reports(
  player INTEGER NOT NULL REFERENCES players(row),
  word TEXT NOT NULL,
  level INTEGER NOT NULL,
  created INTEGER NOT NULL,
  PRIMARY KEY(player, word, level));
CREATE INDEX word_reports_recent ON word_reports(player, created);
)sql";

constexpr const char* kWordReportsPostgres = R"sql(
CREATE TABLE word_reports(
  player BIGINT NOT NULL REFERENCES players(id),
  word TEXT NOT NULL,
  level INTEGER NOT NULL,
  created BIGINT NOT NULL,
  PRIMARY KEY(player, word, level));
CREATE INDEX word_reports_recent ON word_reports(player, created);
)sql";

// Reports made before words were folded to one spelling: Arabic yeh and kaf
// (the only other letters a report could hold) become the Persian ones, and a
// player's reports of one word merge, keeping the first. Alike in both stores.
constexpr const char* kFoldReportedWords = R"sql(
DELETE FROM word_reports WHERE EXISTS (
  SELECT 1 FROM word_reports earlier
  WHERE earlier.player = word_reports.player AND earlier.level = word_reports.level
    AND replace(replace(replace(replace(earlier.word, 'ي', 'ی'), 'ى', 'ی'), 'ك', 'ک'), 'ـ', '')
      = replace(replace(replace(replace(word_reports.word, 'ي', 'ی'), 'ى', 'ی'), 'ك', 'ک'), 'ـ', '')
    AND (earlier.created < word_reports.created
         OR (earlier.created = word_reports.created AND earlier.word < word_reports.word)));
UPDATE word_reports
  SET word = replace(replace(replace(replace(word, 'ي', 'ی'), 'ى', 'ی'), 'ك', 'ک'), 'ـ', '')
  WHERE word <> replace(replace(replace(replace(word, 'ي', 'ی'), 'ى', 'ی'), 'ك', 'ک'), 'ـ', '');
)sql";

// Failed e-mail logins per folded address, shared by every instance. An
// invitation row per player who redeemed a code: the key makes a second
// redeem fail however many calls race; `credited_day` is the inviter's day on
// which the friend was counted (NULL: not yet). Players who redeemed before
// (their "InvitationRedeemed" statistic) keep their one redeem, inviter
// unknown. The week's first exam, pinned by the title data file of earlier
// servers, is dropped so the server chooses each day's exam.
constexpr const char* kLoginsAndInvitations = R"sql(
CREATE TABLE login_failures(
  address TEXT PRIMARY KEY,
  failures INTEGER NOT NULL,
  first_failure BIGINT NOT NULL);
CREATE TABLE invitations(
  friend BIGINT PRIMARY KEY REFERENCES players,
  inviter BIGINT REFERENCES players,
  created BIGINT NOT NULL,
  credited_day BIGINT);
CREATE INDEX invitations_inviter ON invitations(inviter, credited_day);
INSERT INTO invitations(friend, inviter, created, credited_day)
  SELECT DISTINCT player, CAST(NULL AS BIGINT), 0, 0 FROM statistics
  WHERE name = 'InvitationRedeemed' AND value > 0;
DELETE FROM title_data WHERE key IN ('ExamUrl', 'ExamNumber')
  AND EXISTS (SELECT 1 FROM title_data WHERE key = 'ExamUrl' AND value = '{server}/exam/day1.json')
  AND NOT EXISTS (SELECT 1 FROM title_data WHERE key = 'ExamNumber' AND value <> '1');
)sql";

// Sign-in keys a device holds for an account other than its own (the e-mail
// account it signed in to), so it signs in again without a password.
constexpr const char* kDeviceLinks = R"sql(
CREATE TABLE device_links(
  device_id TEXT PRIMARY KEY,
  player BIGINT NOT NULL REFERENCES players,
  created BIGINT NOT NULL);
CREATE INDEX device_links_player ON device_links(player);
)sql";

}  // namespace

const std::vector<Migration>& migrations() {
  static const std::vector<Migration> kAll = {
      {1, "players and statistics", kPlayersSqlite, kPlayersPostgres},
      {2, "title data and server secrets", kSharedSqlite, kSharedPostgres},
      {3, "player counts by value range", kCountsSqlite, kCountsPostgres},
      {4, "player data", kUserDataSqlite, kUserDataPostgres},
      {5, "reported words", kWordReportsSqlite, kWordReportsPostgres},
      {6, "reported words in one spelling", kFoldReportedWords, kFoldReportedWords},
      {7, "login failures and invitations", kLoginsAndInvitations, kLoginsAndInvitations},
      {8, "device links", kDeviceLinks, kDeviceLinks},
  };
  return kAll;
}

int latestSchemaVersion() {
  return migrations().back().version;
}

}  // namespace quillo::devserver
