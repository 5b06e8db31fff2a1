#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "store.hpp"

namespace quillo::devserver {

// The database could not answer a call that has no result to say so; the
// backend turns it into its internal-error envelope.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The store on a PostgreSQL server, which any number of server instances share.
// A small pool of connections, each serving one call at a time; every call is
// one statement or one transaction, so it is atomic across instances too.
// Uniqueness is the database's own constraints, never a check-then-write.
class PostgresStore final : public Store {
 public:
  // `board_replica`, when set: a read replica that serves the leaderboard
  // reads (which may trail the primary by the replica's lag), falling back to
  // the primary while it cannot be reached.
  static std::unique_ptr<PostgresStore> open(const std::string& uri, int connections,
                                             std::string& error,
                                             const std::string& board_replica = {});
  ~PostgresStore() override;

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

  class Connection;
  class Result;
  class Lease;

 private:
  PostgresStore(std::string uri, int connections);
  // Borrows a connection, opening one when none is idle and the pool has room;
  // waits otherwise. Throws StoreError when the server cannot be reached.
  Lease acquire();
  void release(std::unique_ptr<Connection> connection);
  bool migrate(Connection& connection, std::string& error);

  std::string uri_;
  int capacity_;
  std::unique_ptr<PostgresStore> replica_;
  std::atomic<std::chrono::steady_clock::time_point> replica_retry_at_{};
  bool replicaUsable();
  void replicaFailed();
  std::mutex mutex_;
  std::condition_variable idle_ready_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_count_ = 0;
};

}  // namespace quillo::devserver
