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

-- One update of several statistics as one statement, so it is atomic and
-- costs one round trip. Failures roll the whole update back:
-- QS001 version closed, QS002 version invalid, QS003 sum overflow.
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
        END IF;
        EXIT;
      END IF;
      INSERT INTO statistics(player, name, version, value, seq)
        VALUES(p_player, p_names[i], cur, p_values[i], nextval('statistics_seq'))
        ON CONFLICT DO NOTHING;
      -- Lost a race with another first write of this value: aggregate onto it.
      EXIT WHEN FOUND;
    END LOOP;
  END LOOP;
END;
$$ LANGUAGE plpgsql;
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

}  // namespace

const std::vector<Migration>& migrations() {
  static const std::vector<Migration> kAll = {
      {1, "players and statistics", kPlayersSqlite, kPlayersPostgres},
      {2, "title data and server secrets", kSharedSqlite, kSharedPostgres},
  };
  return kAll;
}

int latestSchemaVersion() {
  return migrations().back().version;
}

}  // namespace quillo::devserver
