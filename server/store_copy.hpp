#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quillo::devserver {

// Moves everything of an SQLite database (players, their sign-ins, statistics,
// boards, data, invitations, title data and the ticket key) into an empty
// PostgreSQL database, in one transaction: all of it arrives or none. Player
// ids stay as they are, so tickets, invitation codes and links keep working.
// Both databases are first brought to the current schema. Rows copied per
// table; an error text when nothing was moved.
struct CopyReport {
  std::map<std::string, std::int64_t> rows;
  std::string error;
  bool ok() const { return error.empty(); }
};
CopyReport copySqliteToPostgres(const std::string& sqlite_path, const std::string& postgres_uri);

}  // namespace quillo::devserver
