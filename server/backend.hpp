#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "login_throttle.hpp"
#include "password.hpp"
#include "store.hpp"
#include "tickets.hpp"

namespace quillo::devserver {

// How many friends a player invited (each redeemed code counts once), and
// whether a player has redeemed a friend's code (1) — statistics of the players.
inline constexpr const char* kInvitedFriendsStat = "InvitedFriends";
inline constexpr const char* kInvitationRedeemedStat = "InvitationRedeemed";
// The most levels a player reported having played (server function
// "ReportLevelsPlayed"); an invitation pays once the friend reached the bar.
inline constexpr const char* kLevelsPlayedStat = "LevelsPlayed";

// Bounds of a reported word ("ReportWord") and its level.
inline constexpr int kMinReportLetters = 2;
inline constexpr int kMaxReportLetters = 12;
inline constexpr std::int64_t kMaxReportLevel = 100000;

struct BackendOptions {
  // When set, logins must name this title (1004 otherwise); empty accepts any.
  std::string title_id;
  // Models the title setting "allow client to post player statistics".
  bool client_statistics = true;
  // The statistics a client may write itself (UpdatePlayerStatistics); every
  // other one is written only by the server's own functions.
  std::set<std::string, std::less<>> client_writable_statistics = {
      "PlayerLevel", "GameLevel", "PlayerHealth", "PlayerDamage", "PlayerHighScore"};
  // PBKDF2-HMAC-SHA256 cost of new passwords; a record made with fewer is
  // rehashed at its next successful sign-in.
  int password_iterations = 600000;
  // Title data from a file: stored when the database has none (a first start),
  // or over what is stored when `title_data_overwrite`; the database is the
  // source of truth, so a restart never undoes live edits.
  std::map<std::string, std::string> title_data;
  bool title_data_overwrite = false;
  // The exam folder the day's exam is chosen from when the title data names
  // none ("ExamUrl"); empty: no exam of the day.
  std::string exam_dir;
  // Replaces "{server}" in title data values: this server's address as
  // players reach it.
  std::string server_url;
  // Signs session tickets; empty: the key kept in the database, which every
  // instance on it shares.
  std::string ticket_key;
  double ticket_lifetime_sec = 24 * 3600.0;
  // Refused e-mail logins an address may have within the window before its
  // logins are refused unheard (0 turns the limit off).
  int failed_login_limit = 10;
  double failed_login_window_sec = 15 * 60.0;
  std::size_t max_body_bytes = 64 * 1024;
  // Limits of a player's own data: keys written per UpdateUserData call and
  // bytes per value.
  std::size_t user_data_keys_per_call = 10;
  std::size_t user_data_value_bytes = 10000;
  // All of a player's keys and values together.
  std::size_t user_data_total_bytes = 1024 * 1024;
  // An invitation pays once the friend played this many levels; at most
  // `invitation_daily_limit` friends are counted for one inviter per day.
  int invitation_levels = 5;
  int invitation_daily_limit = 5;
  // New word reports a player may make within the window (repeats are free).
  int word_report_limit = 30;
  double word_report_window_sec = 3600.0;
  // The server's UTC clock in seconds since 1970 (tests may fix it). Tickets
  // expire by it, so instances sharing a database need agreeing clocks.
  std::function<double()> now_utc_sec;
};

struct ApiReply {
  int http_status = 200;
  std::string body;
};

// The backend's client API, without HTTP: takes a call name, its headers and body,
// and returns the status and the JSON envelope. Shared by the HTTP server, the
// tests and the fuzz target. Thread-safe. Holds no player state of its own:
// tickets are signed, everything else is in the store, so any number of
// instances can serve one database.
class Backend {
 public:
  Backend(Store& store, BackendOptions options);

  // Answers POST /Client/<call>.
  ApiReply handle(std::string_view call, std::string_view body, std::string_view content_type,
                  std::string_view authorization, bool report_error_as_success);

  // Builds the error envelope for an HTTP-level failure (unknown path, body too big).
  static ApiReply httpError(int http_status, std::string_view error, int error_code,
                            std::string_view message, bool report_error_as_success);

  Store& store() { return store_; }
  // Replaces the title data of every instance on the database.
  void setTitleData(std::map<std::string, std::string> data);
  // The title's zone (title data "TimeZone"), in minutes from UTC.
  int zoneOffsetMinutes();
  // The time page's text: UTC and the title's zone.
  std::string timePage();

 private:
  struct Session {
    std::int64_t row = 0;
    std::string playfab_id;
  };
  using Handler = nlohmann::json (Backend::*)(const nlohmann::json&, const Session*);

  std::string issueTicket(const PlayerRow& player);
  std::optional<Session> checkTicket(std::string_view ticket);
  void checkTitle(const nlohmann::json& req) const;
  nlohmann::json loginResult(const PlayerRow& player, bool newly_created);

  nlohmann::json loginWithAndroidDeviceId(const nlohmann::json& req, const Session*);
  nlohmann::json loginWithCustomId(const nlohmann::json& req, const Session*);
  nlohmann::json loginWithEmailAddress(const nlohmann::json& req, const Session*);
  nlohmann::json registerPlayFabUser(const nlohmann::json& req, const Session*);
  nlohmann::json addUsernamePassword(const nlohmann::json& req, const Session* s);
  // A custom id that signs in to the caller's account from now on: how a
  // device keeps an e-mail account without keeping its password.
  nlohmann::json linkCustomId(const nlohmann::json& req, const Session* s);
  nlohmann::json unlinkCustomId(const nlohmann::json& req, const Session* s);
  nlohmann::json updateUserTitleDisplayName(const nlohmann::json& req, const Session* s);
  nlohmann::json updateAvatarUrl(const nlohmann::json& req, const Session* s);
  nlohmann::json updatePlayerStatistics(const nlohmann::json& req, const Session* s);
  nlohmann::json getPlayerStatistics(const nlohmann::json& req, const Session* s);
  nlohmann::json getLeaderboard(const nlohmann::json& req, const Session* s);
  nlohmann::json getLeaderboardAroundPlayer(const nlohmann::json& req, const Session* s);
  nlohmann::json getTitleData(const nlohmann::json& req, const Session* s);
  nlohmann::json updateUserData(const nlohmann::json& req, const Session* s);
  nlohmann::json getUserData(const nlohmann::json& req, const Session* s);
  nlohmann::json getTime(const nlohmann::json& req, const Session* s);
  nlohmann::json executeCloudScript(const nlohmann::json& req, const Session* s);
  // The server function "RedeemInvitation": a player names the code of the
  // friend who invited them; the friend's count of invited players goes up once.
  nlohmann::json redeemInvitation(const nlohmann::json& req, const Session& s,
                                  nlohmann::json result);

  // The server function "ReportWord": a player holds a refused word of a level
  // for a real one; kept once per player, word and level, and rate-limited.
  nlohmann::json reportWord(const nlohmann::json& req, const Session& s, nlohmann::json result);
  // The server function "ReportLevelsPlayed": how many levels the player has
  // played; their inviter is credited once they reach the bar.
  nlohmann::json reportLevelsPlayed(const nlohmann::json& req, const Session& s,
                                    nlohmann::json result);
  // Counts the inviter's friends who qualified, within today's limit.
  void creditInvitations(std::int64_t inviter_row);

  nlohmann::json writeStatistics(const Session& s, const std::vector<StatWrite>& writes);
  nlohmann::json leaderboardJson(const std::vector<LeaderRow>& rows, const nlohmann::json& req,
                                 std::string_view statistic);
  double nowUtcSec() const;
  const std::string& standInPasswordRecord();

  Store& store_;
  BackendOptions options_;
  PasswordHasher hasher_;
  LoginThrottle login_throttle_;
  TicketSigner tickets_;
  std::once_flag stand_in_once_;
  std::string stand_in_record_;
  std::unordered_map<std::string, std::pair<bool, Handler>> handlers_;
};

// Formats UTC seconds since 1970 as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string isoUtc(double utc_sec);

}  // namespace quillo::devserver
