#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillo::online {

// A failed backend call: the backend's error name, number and message, or one of
// the local errors when no usable answer came ("ConnectionError" 2,
// "JsonParseError" 3, "Unknown" 1).
struct PlayFabError {
  int http_code = 0;  // the envelope's code, else the HTTP status, 0 without an answer
  std::string error;
  int error_code = 0;
  std::string error_message;
  nlohmann::json error_details;  // null or {field: [messages]}
  std::string call;              // the call that failed

  // Returns the text the game logs for a failure: call, error name, number, message, details.
  std::string GenerateErrorReport() const;
};

enum class LocalError { Unknown = 1, ConnectionError = 2, JsonParseError = 3 };

// --- requests ---------------------------------------------------------------

struct LoginWithAndroidDeviceIDRequest {
  std::string AndroidDeviceId;
  bool CreateAccount = false;
  std::string AndroidDevice;  // optional
  std::string OS;             // optional
};

// A sign-in key of this device's own; CreateAccount false signs in only to
// the account the key was linked to.
struct LoginWithCustomIDRequest {
  std::string CustomId;
  bool CreateAccount = false;
};

struct LinkCustomIDRequest {
  std::string CustomId;
  bool ForceLink = false;
};

struct UnlinkCustomIDRequest {
  std::string CustomId;
};

struct LoginWithEmailAddressRequest {
  std::string Email;
  std::string Password;
};

struct RegisterPlayFabUserRequest {
  std::string Email;
  std::string Password;
  std::string Username;
  std::string DisplayName;  // optional
};

struct AddUsernamePasswordRequest {
  std::string Email;
  std::string Password;
  std::string Username;
};

struct UpdateUserTitleDisplayNameRequest {
  std::string DisplayName;
};

struct UpdateAvatarUrlRequest {
  std::string ImageUrl;
};

struct StatisticUpdate {
  std::string StatisticName;
  std::int32_t Value = 0;
  std::optional<std::uint32_t> Version;
};

struct UpdatePlayerStatisticsRequest {
  std::vector<StatisticUpdate> Statistics;
};

struct GetPlayerStatisticsRequest {
  std::vector<std::string> StatisticNames;  // empty: all
};

struct PlayerProfileViewConstraints {
  bool ShowAvatarUrl = false;
  bool ShowDisplayName = false;
};

struct GetLeaderboardRequest {
  std::string StatisticName;
  std::int32_t StartPosition = 0;
  std::optional<std::int32_t> MaxResultsCount;
  std::optional<PlayerProfileViewConstraints> ProfileConstraints;
};

struct GetLeaderboardAroundPlayerRequest {
  std::string StatisticName;
  std::optional<std::int32_t> MaxResultsCount;
  std::optional<PlayerProfileViewConstraints> ProfileConstraints;
  std::string PlayFabId;  // optional: empty centres on the signed-in player
};

struct GetTitleDataRequest {
  std::vector<std::string> Keys;  // empty: all
};

struct GetTimeRequest {};

// The player's own data: text keys to text values.
struct UpdateUserDataRequest {
  std::map<std::string, std::string> Data;
  std::vector<std::string> KeysToRemove;
  std::string Permission;  // empty: the backend's default (Private)
};

struct GetUserDataRequest {
  std::vector<std::string> Keys;  // empty: all
};

struct ExecuteCloudScriptRequest {
  std::string FunctionName;
  nlohmann::json FunctionParameter;  // any JSON; null is left out
  bool GeneratePlayStreamEvent = false;
};

// --- results ----------------------------------------------------------------

struct LoginResult {
  std::string PlayFabId;
  std::string SessionTicket;
  bool NewlyCreated = false;
};

struct RegisterPlayFabUserResult {
  std::string PlayFabId;
  std::string SessionTicket;
  std::string Username;
};

struct AddUsernamePasswordResult {
  std::string Username;
};

struct UpdateUserTitleDisplayNameResult {
  std::string DisplayName;
};

struct EmptyResult {};

struct StatisticValue {
  std::string StatisticName;
  std::int32_t Value = 0;
  std::uint32_t Version = 0;
};

struct GetPlayerStatisticsResult {
  std::vector<StatisticValue> Statistics;
};

struct PlayerProfileModel {
  std::string PlayerId;
  std::string DisplayName;
  std::string AvatarUrl;
};

struct PlayerLeaderboardEntry {
  std::string PlayFabId;
  std::string DisplayName;
  std::int32_t StatValue = 0;
  std::int32_t Position = 0;
  std::optional<PlayerProfileModel> Profile;
};

struct GetLeaderboardResult {
  std::vector<PlayerLeaderboardEntry> Leaderboard;
  std::int32_t Version = 0;
};

struct GetTitleDataResult {
  std::map<std::string, std::string> Data;
};

struct UpdateUserDataResult {
  std::uint32_t DataVersion = 0;
};

struct UserDataRecord {
  std::string Value;
  std::string LastUpdated;  // as the backend wrote it
  std::string Permission;
};

struct GetUserDataResult {
  std::map<std::string, UserDataRecord> Data;
  std::uint32_t DataVersion = 0;
};

struct GetTimeResult {
  // UTC time in milliseconds since 1970-01-01 00:00 UTC (may be negative).
  std::int64_t TimeUnixMs = 0;
  std::string TimeText;
};

struct ExecuteCloudScriptResult {
  std::string FunctionName;
  nlohmann::json FunctionResult;  // null when the function returned nothing
  std::vector<std::string> Logs;
};

}  // namespace quillo::online
