#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quillo::devserver {

struct PlayerRow {
  std::int64_t row = 0;
  std::string playfab_id;
  std::string display_name;
  std::string avatar_url;
  std::string username;
  std::string email;
  std::string password_record;
};

struct StatWrite {
  std::string name;
  std::int32_t value = 0;
  std::optional<std::uint32_t> version;
};

struct StatValue {
  std::string name;
  std::int32_t value = 0;
  std::uint32_t version = 0;
};

struct LeaderRow {
  std::string playfab_id;
  std::string display_name;
  std::string avatar_url;
  std::int32_t value = 0;
  std::int32_t position = 0;
};

enum class Aggregation { Last, Min, Max, Sum };

// The dev server's data in one SQLite file: players, their credentials, names,
// avatars and statistics. One connection behind a mutex: every public call is
// atomic with respect to the others, so uniqueness checks and the writes that
// follow them cannot interleave. Only prepared statements with bound values.
class Store {
 public:
  // Opens (or creates) the database; nullptr and a message on failure.
  static std::unique_ptr<Store> open(const std::string& path, std::string& error);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  std::optional<PlayerRow> playerByDevice(std::string_view device_id);
  std::optional<PlayerRow> playerById(std::string_view playfab_id);
  std::optional<PlayerRow> playerByEmail(std::string_view email);
  // Creates a device account; the id is a fresh 16-digit hex text.
  std::optional<PlayerRow> createDevicePlayer(std::string_view device_id);

  enum class CredentialResult { Ok, EmailTaken, UsernameTaken, NameTaken, AlreadyLinked, Failed };
  // Creates an e-mail account (registration).
  CredentialResult createRegisteredPlayer(std::string_view email, std::string_view username,
                                          std::string_view password_record,
                                          std::string_view display_name, PlayerRow& out);
  // Adds e-mail, user name and password to an account that has none.
  CredentialResult addCredentials(std::int64_t row, std::string_view email,
                                  std::string_view username, std::string_view password_record);
  // Returns false when another player already holds the name (case-insensitive).
  bool setDisplayName(std::int64_t row, std::string_view name);
  void setAvatarUrl(std::int64_t row, std::string_view url);
  void touchLogin(std::int64_t row);

  enum class StatResult { Ok, VersionClosed, VersionInvalid, Overflow, Failed };
  StatResult updateStatistics(std::int64_t row, const std::vector<StatWrite>& writes);
  std::vector<StatValue> statistics(std::int64_t row, const std::vector<std::string>& names);
  std::vector<LeaderRow> leaderboard(std::string_view name, std::int32_t start, std::int32_t count);
  // The window of `count` entries around the player; the player's own entry at
  // position 0 with value 0 when they have no value.
  std::vector<LeaderRow> leaderboardAround(std::string_view name, std::int64_t row,
                                           std::int32_t count);
  std::uint32_t statisticVersion(std::string_view name);
  // Starts a new version of a statistic: the old values stay stored but leave the board.
  void resetStatistic(std::string_view name);
  void defineStatistic(std::string_view name, Aggregation aggregation);
  std::size_t playerCount();
  // How many players hold a value in the statistic's current version.
  std::int32_t boardSize(std::string_view name);

 private:
  class Stmt;
  Store() = default;
  Stmt& prepare(const char* sql);
  bool exec(const char* sql);
  std::optional<PlayerRow> readPlayer(Stmt& stmt);
  std::uint32_t versionLocked(std::string_view name);
  Aggregation aggregationLocked(std::string_view name);
  std::int32_t positionLocked(std::string_view name, std::uint32_t version, std::int32_t value,
                              std::int64_t seq);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::map<std::string, std::unique_ptr<Stmt>, std::less<>> statements_;
  std::int64_t next_seq_ = 1;
  // statistic_definitions kept in memory: read on every write, changed rarely.
  struct Definition {
    std::uint32_t version = 0;
    Aggregation aggregation = Aggregation::Last;
  };
  std::map<std::string, Definition, std::less<>> definitions_;
  void loadDefinitionsLocked();
};

}  // namespace quillo::devserver
