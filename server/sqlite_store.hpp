#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "store.hpp"

// A forward declaration is enough because this header handles the connection by pointer alone.
struct sqlite3;

namespace quillo::devserver {

// The store in one SQLite file: the embedded default. One connection behind a
// mutex, so every call is atomic with respect to the others in this process.
class SqliteStore final : public Store {
 public:
  static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error);
  // Has to be defined where Stmt is a complete type, because destroying the statement cache
  // deletes Stmt objects.
  ~SqliteStore() override;

  std::optional<PlayerRow> playerByDevice(std::string_view device_id) override;
  std::optional<PlayerRow> playerById(std::string_view playfab_id) override;
  std::optional<PlayerRow> playerByEmail(std::string_view email) override;
  std::optional<PlayerRow> createDevicePlayer(std::string_view device_id) override;
  LinkResult linkDevice(std::int64_t row, std::string_view device_id, bool force,
                        std::int64_t now_sec) override;
  bool unlinkDevice(std::int64_t row, std::string_view device_id) override;
  CredentialResult createRegisteredPlayer(std::string_view email, std::string_view username,
                                          std::string_view password_record,
                                          std::string_view display_name, PlayerRow& out) override;
  CredentialResult addCredentials(std::int64_t row, std::string_view email,
                                  std::string_view username,
                                  std::string_view password_record) override;
  bool setDisplayName(std::int64_t row, std::string_view name) override;
  void setAvatarUrl(std::int64_t row, std::string_view url) override;
  std::optional<std::int64_t> touchLogin(std::int64_t row) override;
  bool replacePasswordRecord(std::int64_t row, std::string_view old_record,
                             std::string_view new_record) override;
  StatResult updateStatistics(std::int64_t row, const std::vector<StatWrite>& writes) override;
  std::vector<StatValue> statistics(std::int64_t row,
                                    const std::vector<std::string>& names) override;
  std::vector<LeaderRow> leaderboard(std::string_view name, std::int32_t start,
                                     std::int32_t count) override;
  std::vector<LeaderRow> leaderboardAround(std::string_view name, std::int64_t row,
                                           std::int32_t count) override;
  std::uint32_t statisticVersion(std::string_view name) override;
  void resetStatistic(std::string_view name) override;
  void defineStatistic(std::string_view name, Aggregation aggregation) override;
  std::size_t playerCount() override;
  std::int32_t boardSize(std::string_view name) override;
  std::optional<std::map<std::string, std::string>> titleData() override;
  bool replaceTitleData(const std::map<std::string, std::string>& data) override;
  SeedResult seedTitleData(const std::map<std::string, std::string>& data) override;
  std::optional<UserData> userData(std::int64_t row) override;
  UserDataWrite updateUserData(std::int64_t row, const std::map<std::string, std::string>& set,
                               const std::vector<std::string>& remove, std::string_view permission,
                               std::int64_t now_sec, std::size_t max_total_bytes) override;
  std::string ticketKey() override;
  ReportResult addWordReport(std::int64_t row, std::string_view word, std::int32_t level,
                             std::int64_t now_sec, std::int64_t since_sec, int limit) override;
  std::vector<WordReportCount> wordReports(std::int32_t count) override;
  int schemaVersion() override;
  bool loginLocked(std::string_view key, std::int64_t now_sec, std::int64_t window_sec,
                   int limit) override;
  void loginRefused(std::string_view key, std::int64_t now_sec, std::int64_t window_sec) override;
  void loginSucceeded(std::string_view key) override;
  RedeemResult redeemInvitation(std::int64_t friend_row, std::int64_t inviter_row,
                                std::int64_t now_sec) override;
  std::optional<int> creditInvitations(std::int64_t inviter_row, std::string_view levels_stat,
                                       int min_levels, std::int64_t day, int daily_limit,
                                       std::string_view credit_stat) override;
  std::optional<std::int64_t> inviterOf(std::int64_t friend_row) override;

 private:
  class Stmt;
  class Guard;
  SqliteStore() = default;
  Stmt& prepare(const char* sql);
  bool exec(const char* sql);
  bool migrate(std::string& error);
  std::optional<PlayerRow> readPlayer(Stmt& stmt);
  StatResult updateStatisticsLocked(std::int64_t row, const std::vector<StatWrite>& writes);
  std::uint32_t versionLocked(std::string_view name);
  Aggregation aggregationLocked(std::string_view name);
  // Keeps the per-range player counts in step with one changed value.
  bool moveCountLocked(std::string_view name, std::uint32_t version, std::int64_t player,
                       std::optional<std::int64_t> old_value, std::int64_t new_value);
  std::int32_t positionLocked(std::string_view name, std::uint32_t version, std::int32_t value,
                              std::int64_t seq);

  // std::mutex is not recursive: code that already holds it must not call a method that locks it
  // again, or the thread blocks on itself.
  std::mutex mutex_;
  // Null until a connection has been opened.
  sqlite3* db_ = nullptr;
  // Keyed by text. The transparent comparator allows a lookup by string_view without building a
  // std::string, and references to a Stmt stay valid while other entries are added.
  std::map<std::string, std::unique_ptr<Stmt>, std::less<>> statements_;
  // Starts at 1, which leaves 0 below the first number handed out.
  std::int64_t next_seq_ = 1;
  // The file's change count as this connection last saw it.
  std::int64_t data_version_ = 0;
};

}  // namespace quillo::devserver
