#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/private_postgres.hpp"

namespace testsupport {

// Which stores the server tests run against: QUILLO_TEST_STORES, a comma list
// of "sqlite" and "postgres" (default sqlite). CTest runs the PostgreSQL set
// as one process, so one private server serves the whole binary.
inline std::vector<std::string> storesUnderTest() {
  const char* env = std::getenv("QUILLO_TEST_STORES");
  std::string list = env != nullptr && *env != '\0' ? env : "sqlite";
  std::vector<std::string> out;
  for (std::size_t from = 0; from <= list.size();) {
    auto comma = list.find(',', from);
    if (comma == std::string::npos) {
      comma = list.size();
    }
    if (comma > from) {
      out.push_back(list.substr(from, comma - from));
    }
    from = comma + 1;
  }
  return out;
}

// The private PostgreSQL server of this test binary, started on first use.
inline PrivatePostgres& sharedPostgres() {
  static PrivatePostgres server;
  return server;
}

// A fresh, empty database of the given kind: an SQLite file in `dir` or a new
// schema on the private PostgreSQL server. Empty when PostgreSQL is not
// running; check postgresMissing() first to skip.
inline std::string freshStore(const std::string& kind, const std::filesystem::path& dir) {
  if (kind == "postgres") {
    return sharedPostgres().freshDatabase();
  }
  return (dir / "dev.db").string();
}

// The reason PostgreSQL tests cannot run here, or empty when they can.
inline std::string postgresMissing(const std::string& kind) {
  if (kind != "postgres") {
    return {};
  }
  return sharedPostgres().ok() ? std::string() : sharedPostgres().reason();
}

}  // namespace testsupport

// Skips a PostgreSQL case, saying why, when no PostgreSQL server can be started.
#define QUILLO_SKIP_WITHOUT_STORE(kind)                          \
  do {                                                           \
    const std::string why_ = testsupport::postgresMissing(kind); \
    if (!why_.empty()) {                                         \
      GTEST_SKIP() << "PostgreSQL tests skipped: " << why_;      \
    }                                                            \
  } while (false)
