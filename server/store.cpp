#include "store.hpp"

#include <spdlog/spdlog.h>

#include "password.hpp"
#include "postgres_store.hpp"
#include "sqlite_store.hpp"

namespace quillo::devserver {

bool Store::isPostgresLocation(std::string_view location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<Store> Store::open(const std::string& location, std::string& error,
                                   const StoreOptions& options) {
  if (isPostgresLocation(location)) {
    return PostgresStore::open(location, options.connections, error, options.board_replica);
  }
  if (!options.board_replica.empty()) {
    spdlog::warn("devserver: a board replica applies to PostgreSQL only; ignored");
  }
  return SqliteStore::open(location, error);
}

const char* aggregationName(Aggregation aggregation) {
  switch (aggregation) {
    case Aggregation::Min:
      return "Min";
    case Aggregation::Max:
      return "Max";
    case Aggregation::Sum:
      return "Sum";
    case Aggregation::Last:
      break;
  }
  return "Last";
}

Aggregation aggregationFromName(std::string_view name) {
  return name == "Min"   ? Aggregation::Min
         : name == "Max" ? Aggregation::Max
         : name == "Sum" ? Aggregation::Sum
                         : Aggregation::Last;
}

std::string newPlayFabId() {
  std::string hex = randomHex(8);
  for (char& c : hex) {
    if (c >= 'a' && c <= 'f') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return hex;
}

}  // namespace quillo::devserver
