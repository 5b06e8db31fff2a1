#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A reported word of a level and how many players reported it.
struct WordReportCount {
  std::string word;
  std::int32_t level = 0;
  std::int64_t players = 0;
};

enum class Aggregation { Last, Min, Max, Sum };

struct UserDataEntry {
  std::string value;
  std::int64_t updated_sec = 0;  // UTC seconds since 1970
  std::string permission;        // "Private" or "Public"
};

// A player's own key-value data and its version, which goes up by one with
// every update.
struct UserData {
  std::map<std::string, UserDataEntry> entries;
  std::uint32_t version = 0;
};

struct StoreOptions {
  // Connections a PostgreSQL store keeps open (each serves one call at a time).
  int connections = 8;
  // A PostgreSQL read replica for leaderboard reads; empty: the primary.
  std::string board_replica;
};

// The dev server's data: players, their credentials, names, avatars,
// statistics, title data and the ticket signing key. Every call is atomic with
// respect to the others (on PostgreSQL also across the server instances that
// share the database), so uniqueness checks and the writes that follow them
// cannot interleave. Only bound values reach the SQL.
class Store {
 public:
  // Opens (or creates) the database and brings its schema up to date.
  // `location` is a PostgreSQL URI (postgresql://...) or an SQLite file
  // (":memory:" for a private in-memory one). nullptr and a message on failure.
  static std::unique_ptr<Store> open(const std::string& location, std::string& error,
                                     const StoreOptions& options = {});
  static bool isPostgresLocation(std::string_view location);

  Store() = default;
  virtual ~Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  virtual std::optional<PlayerRow> playerByDevice(std::string_view device_id) = 0;
  virtual std::optional<PlayerRow> playerById(std::string_view playfab_id) = 0;
  virtual std::optional<PlayerRow> playerByEmail(std::string_view email) = 0;
  enum class LinkResult { Linked, TakenByOther, Failed };
  // Lets `device_id` sign in to the player's account (ahead of any account
  // the id itself has); another account's link to it moves only with `force`.
  virtual LinkResult linkDevice(std::int64_t row, std::string_view device_id, bool force,
                                std::int64_t now_sec) = 0;
  // Removes the player's link of `device_id`; false when there was none.
  virtual bool unlinkDevice(std::int64_t row, std::string_view device_id) = 0;
  // Creates a device account; the id is a fresh 16-digit hex text.
  virtual std::optional<PlayerRow> createDevicePlayer(std::string_view device_id) = 0;

  enum class CredentialResult { Ok, EmailTaken, UsernameTaken, NameTaken, AlreadyLinked, Failed };
  // Creates an e-mail account (registration).
  virtual CredentialResult createRegisteredPlayer(std::string_view email, std::string_view username,
                                                  std::string_view password_record,
                                                  std::string_view display_name,
                                                  PlayerRow& out) = 0;
  // Adds e-mail, user name and password to an account that has none.
  virtual CredentialResult addCredentials(std::int64_t row, std::string_view email,
                                          std::string_view username,
                                          std::string_view password_record) = 0;
  // Returns false when another player already holds the name (case-insensitive).
  virtual bool setDisplayName(std::int64_t row, std::string_view name) = 0;
  virtual void setAvatarUrl(std::int64_t row, std::string_view url) = 0;
  // Notes this login; the previous login's UTC seconds, nullopt when there was none.
  virtual std::optional<std::int64_t> touchLogin(std::int64_t row) = 0;
  // Replaces the password record while it is still `old_record` (a newer
  // record written meanwhile wins); false when nothing changed.
  virtual bool replacePasswordRecord(std::int64_t row, std::string_view old_record,
                                     std::string_view new_record) = 0;

  enum class StatResult { Ok, VersionClosed, VersionInvalid, Overflow, Failed };
  virtual StatResult updateStatistics(std::int64_t row, const std::vector<StatWrite>& writes) = 0;
  virtual std::vector<StatValue> statistics(std::int64_t row,
                                            const std::vector<std::string>& names) = 0;
  virtual std::vector<LeaderRow> leaderboard(std::string_view name, std::int32_t start,
                                             std::int32_t count) = 0;
  // The window of `count` entries around the player; the player's own entry at
  // position 0 with value 0 when they have no value.
  virtual std::vector<LeaderRow> leaderboardAround(std::string_view name, std::int64_t row,
                                                   std::int32_t count) = 0;
  virtual std::uint32_t statisticVersion(std::string_view name) = 0;
  // Starts a new version of a statistic: the old values stay stored but leave the board.
  virtual void resetStatistic(std::string_view name) = 0;
  virtual void defineStatistic(std::string_view name, Aggregation aggregation) = 0;
  virtual std::size_t playerCount() = 0;
  // How many players hold a value in the statistic's current version.
  virtual std::int32_t boardSize(std::string_view name) = 0;

  // Title data as stored; nullopt when the database cannot be read.
  virtual std::optional<std::map<std::string, std::string>> titleData() = 0;
  // Replaces all title data at once; false when it could not be stored.
  virtual bool replaceTitleData(const std::map<std::string, std::string>& data) = 0;
  enum class SeedResult { Seeded, Kept, Failed };
  // Stores `data` only while the database holds no title data at all, so a
  // restart never undoes what was edited live.
  virtual SeedResult seedTitleData(const std::map<std::string, std::string>& data) = 0;
  // The player's data; nullopt when the database cannot be read.
  virtual std::optional<UserData> userData(std::int64_t row) = 0;
  struct UserDataWrite {
    enum class Status { Ok, TooLarge, Failed } status = Status::Failed;
    std::uint32_t version = 0;
  };
  // Sets and removes keys of the player's data in one transaction, so a
  // reader sees all of an update or none of it. TooLarge (and nothing
  // stored) when the player's keys and values would then hold more than
  // `max_total_bytes`.
  virtual UserDataWrite updateUserData(std::int64_t row,
                                       const std::map<std::string, std::string>& set,
                                       const std::vector<std::string>& remove,
                                       std::string_view permission, std::int64_t now_sec,
                                       std::size_t max_total_bytes) = 0;
  // The key that signs session tickets, made once per database and then shared
  // by every instance on it; empty when it cannot be read or made.
  virtual std::string ticketKey() = 0;
  enum class ReportResult { Added, Repeated, TooMany, Failed };
  // Records that the player holds `word` for a real word of `level`, once per
  // player, word and level (a repeat is Repeated and changes nothing). A new
  // report is TooMany when the player already made `limit` reports since
  // `since_sec`. Times are UTC seconds.
  virtual ReportResult addWordReport(std::int64_t row, std::string_view word, std::int32_t level,
                                     std::int64_t now_sec, std::int64_t since_sec, int limit) = 0;
  // The reported words, most-reported first; at most `count` of them.
  virtual std::vector<WordReportCount> wordReports(std::int32_t count) = 0;
  // Failed e-mail logins, kept in the database so every instance and every
  // restart sees the same count. `key` is the folded address.
  // True while `key` has had `limit` refusals within the window.
  virtual bool loginLocked(std::string_view key, std::int64_t now_sec, std::int64_t window_sec,
                           int limit) = 0;
  virtual void loginRefused(std::string_view key, std::int64_t now_sec,
                            std::int64_t window_sec) = 0;
  virtual void loginSucceeded(std::string_view key) = 0;

  enum class RedeemResult { Redeemed, AlreadyRedeemed, Failed };
  // Records that `friend_row` was invited by `inviter_row`; a player redeems
  // once (a unique key, so racing calls on any instance give one winner).
  virtual RedeemResult redeemInvitation(std::int64_t friend_row, std::int64_t inviter_row,
                                        std::int64_t now_sec) = 0;
  // Credits the inviter's invitations whose friends have played at least
  // `min_levels` levels (statistic `levels_stat`), at most `daily_limit` on the
  // inviter's day `day`, adding each to the inviter's `credit_stat`, in one
  // transaction. Returns how many were credited now; nullopt on failure.
  virtual std::optional<int> creditInvitations(std::int64_t inviter_row,
                                               std::string_view levels_stat, int min_levels,
                                               std::int64_t day, int daily_limit,
                                               std::string_view credit_stat) = 0;
  // The inviter of a player who redeemed a code; nullopt when none.
  virtual std::optional<std::int64_t> inviterOf(std::int64_t friend_row) = 0;

  // The schema version the database is at.
  virtual int schemaVersion() = 0;
};

// Texts of the stored aggregation kinds.
const char* aggregationName(Aggregation aggregation);
Aggregation aggregationFromName(std::string_view name);

// A fresh player id: 16 upper-case hex digits.
std::string newPlayFabId();

}  // namespace quillo::devserver
