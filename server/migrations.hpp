#pragma once

#include <vector>

namespace quillo::devserver {

// One step of the schema, in each store's own dialect. Both stores walk the
// same numbered steps, so a version number means the same tables in either.
// Steps are only ever appended; a shipped step never changes.
struct Migration {
  int version;
  const char* what;
  const char* sqlite;
  const char* postgres;
};

const std::vector<Migration>& migrations();
int latestSchemaVersion();

}  // namespace quillo::devserver
