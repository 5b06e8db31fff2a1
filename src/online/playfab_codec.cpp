#include "online/playfab_codec.hpp"

#include <limits>

#include "player/server_time.hpp"

namespace quillo::online {

using nlohmann::json;

namespace {

// Thrown only inside this file while reading a result; turned into a PlayFabError.
struct ShapeError {
  // Names the field and the problem, such as "Version is not a number"; decode puts "unexpected
  // answer: " in front of it.
  std::string what;
};

// Looks up a key without throwing. A missing key, an explicit null and a parent that is not an
// object all give the same static null, so callers need one is_null check. Otherwise the reference
// points into obj and is valid only as long as obj lives and is not changed.
const json& member(const json& obj, const char* key) {
  static const json kNull;
  if (!obj.is_object()) {
    return kNull;
  }
  auto it = obj.find(key);
  return it == obj.end() ? kNull : *it;
}

// An optional text that is missing or null reads as an empty string, while any other type throws.
// With required set, missing and null throw too, but an empty string still passes, so callers that
// need content must check for it themselves.
std::string text(const json& obj, const char* key, bool required = false) {
  const json& v = member(obj, key);
  if (v.is_string()) {
    return v.get<std::string>();
  }
  if (v.is_null() && !required) {
    return {};
  }
  throw ShapeError{std::string(key) + " is not a text"};
}

bool flag(const json& obj, const char* key) {
  const json& v = member(obj, key);
  if (v.is_boolean()) {
    return v.get<bool>();
  }
  if (v.is_null()) {
    return false;
  }
  throw ShapeError{std::string(key) + " is not a boolean"};
}

// Reads a number into lo..hi and throws outside it. Missing or null gives 0 without a range check.
// The callers here pass lo of zero or below and a positive hi, which the unsigned branch relies
// on: it compares with hi alone.
std::int64_t integer(const json& obj, const char* key, std::int64_t lo, std::int64_t hi) {
  const json& v = member(obj, key);
  if (v.is_null()) {
    return 0;
  }
  // Must come before the is_number_integer test, which is also true for unsigned values. The
  // parser stores non-negative integers as unsigned, and one above the int64 maximum would turn
  // negative if read as int64.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) {
      throw ShapeError{std::string(key) + " is out of range"};
    }
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if (i < lo || i > hi) {
      throw ShapeError{std::string(key) + " is out of range"};
    }
    return i;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected as well. The check also keeps the cast below defined.
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi))) {
      throw ShapeError{std::string(key) + " is out of range"};
    }
    // Drops the fraction towards zero: 12.9 becomes 12 and -12.9 becomes -12.
    return static_cast<std::int64_t>(d);
  }
  throw ShapeError{std::string(key) + " is not a number"};
}

// The range check happens before the narrowing cast, so 2147483648 throws instead of wrapping to a
// negative number.
std::int32_t int32(const json& obj, const char* key) {
  return static_cast<std::int32_t>(integer(obj, key, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));
}

// Missing or null reads as an empty list, so callers can loop over the result directly. The empty
// array is static because the function returns a reference.
const json& list(const json& obj, const char* key) {
  static const json kEmpty = json::array();
  const json& v = member(obj, key);
  if (v.is_array()) {
    return v;
  }
  if (v.is_null()) {
    return kEmpty;
  }
  throw ShapeError{std::string(key) + " is not a list"};
}

// Both switches are always written, so a false one is sent as false rather than left out.
json constraints(const PlayerProfileViewConstraints& c) {
  return json{{"ShowAvatarUrl", c.ShowAvatarUrl}, {"ShowDisplayName", c.ShowDisplayName}};
}

PlayerLeaderboardEntry leaderboardEntry(const json& e) {
  if (!e.is_object()) {
    throw ShapeError{"leaderboard entry is not an object"};
  }
  PlayerLeaderboardEntry out;
  out.PlayFabId = text(e, "PlayFabId");
  out.DisplayName = text(e, "DisplayName");
  out.StatValue = int32(e, "StatValue");
  out.Position = int32(e, "Position");
  // The profile is optional: missing or null leaves out.Profile as constructed, an object fills
  // it, and any other type fails the whole leaderboard, not just this entry.
  const json& p = member(e, "Profile");
  if (p.is_object()) {
    PlayerProfileModel profile;
    profile.PlayerId = text(p, "PlayerId");
    profile.DisplayName = text(p, "DisplayName");
    profile.AvatarUrl = text(p, "AvatarUrl");
    out.Profile = std::move(profile);
  } else if (!p.is_null()) {
    throw ShapeError{"Profile is not an object"};
  }
  return out;
}

GetLeaderboardResult leaderboard(const json& data) {
  GetLeaderboardResult r;
  for (const json& e : list(data, "Leaderboard")) {
    r.Leaderboard.push_back(leaderboardEntry(e));
  }
  r.Version = int32(data, "Version");
  return r;
}

// Declared without a general body, so each result type needs its own specialization below. The
// type appears only in the return value and cannot be deduced, so callers must name it, as in
// read<GetTimeResult>(data).
template <typename Result>
Result read(const json& data);

template <>
LoginResult read(const json& d) {
  LoginResult r;
  r.PlayFabId = text(d, "PlayFabId", true);
  r.SessionTicket = text(d, "SessionTicket", true);
  // The required flag lets an empty string through, so emptiness is tested here. PlayFabClient
  // takes an empty ticket to mean not logged in, so a login without one must not count as a
  // success.
  if (r.PlayFabId.empty() || r.SessionTicket.empty()) {
    throw ShapeError{"login answer without id or ticket"};
  }
  r.NewlyCreated = flag(d, "NewlyCreated");
  return r;
}

template <>
RegisterPlayFabUserResult read(const json& d) {
  RegisterPlayFabUserResult r;
  r.PlayFabId = text(d, "PlayFabId", true);
  r.SessionTicket = text(d, "SessionTicket", true);
  if (r.PlayFabId.empty() || r.SessionTicket.empty()) {
    throw ShapeError{"registration answer without id or ticket"};
  }
  r.Username = text(d, "Username");
  return r;
}

template <>
AddUsernamePasswordResult read(const json& d) {
  return AddUsernamePasswordResult{text(d, "Username")};
}

template <>
UpdateUserTitleDisplayNameResult read(const json& d) {
  return UpdateUserTitleDisplayNameResult{text(d, "DisplayName", true)};
}

// Ignores the data entirely, so a call with this result succeeds whatever fields the answer
// carries.
template <>
EmptyResult read(const json&) {
  return {};
}

template <>
GetPlayerStatisticsResult read(const json& d) {
  GetPlayerStatisticsResult r;
  for (const json& s : list(d, "Statistics")) {
    if (!s.is_object()) {
      throw ShapeError{"statistic is not an object"};
    }
    StatisticValue v;
    v.StatisticName = text(s, "StatisticName", true);
    v.Value = int32(s, "Value");
    // The range 0 to 4294967295 is checked in 64 bits before the cast, so -1 throws instead of
    // becoming 4294967295.
    v.Version = static_cast<std::uint32_t>(
        integer(s, "Version", 0, std::numeric_limits<std::uint32_t>::max()));
    r.Statistics.push_back(std::move(v));
  }
  return r;
}

template <>
GetLeaderboardResult read(const json& d) {
  return leaderboard(d);
}

template <>
GetTitleDataResult read(const json& d) {
  GetTitleDataResult r;
  const json& data = member(d, "Data");
  if (data.is_null()) {
    return r;
  }
  if (!data.is_object()) {
    throw ShapeError{"Data is not an object"};
  }
  for (const auto& [k, v] : data.items()) {
    // Stricter than text(): a null value is rejected too, and one bad value fails the whole result
    // instead of being skipped.
    if (!v.is_string()) {
      throw ShapeError{"title data value " + k + " is not a text"};
    }
    r.Data[k] = v.get<std::string>();
  }
  return r;
}

template <>
UpdateUserDataResult read(const json& d) {
  UpdateUserDataResult r;
  r.DataVersion = static_cast<std::uint32_t>(
      integer(d, "DataVersion", 0, std::numeric_limits<std::uint32_t>::max()));
  return r;
}

template <>
GetUserDataResult read(const json& d) {
  GetUserDataResult r;
  r.DataVersion = static_cast<std::uint32_t>(
      integer(d, "DataVersion", 0, std::numeric_limits<std::uint32_t>::max()));
  const json& data = member(d, "Data");
  if (data.is_null()) {
    return r;
  }
  if (!data.is_object()) {
    throw ShapeError{"Data is not an object"};
  }
  for (const auto& [k, v] : data.items()) {
    if (!v.is_object()) {
      throw ShapeError{"player data entry " + k + " is not an object"};
    }
    // The values are filled by position, so their order must match the field order of
    // UserDataRecord. Each of the three may be missing and then reads as empty.
    r.Data[k] = UserDataRecord{text(v, "Value"), text(v, "LastUpdated"), text(v, "Permission")};
  }
  return r;
}

template <>
GetTimeResult read(const json& d) {
  GetTimeResult r;
  r.TimeText = text(d, "Time", true);
  auto ms = ServerTime::parseIsoUtcMs(r.TimeText);
  if (!ms) {
    // Quotes at most the first 64 bytes of the text, which keeps the error message short when the
    // field holds something long.
    throw ShapeError{"Time is not a date-time: " + r.TimeText.substr(0, 64)};
  }
  r.TimeUnixMs = *ms;
  return r;
}

template <>
ExecuteCloudScriptResult read(const json& d) {
  ExecuteCloudScriptResult r;
  r.FunctionName = text(d, "FunctionName");
  // Taken over as raw JSON of any type, since the script decides what it returns; a missing result
  // becomes null.
  r.FunctionResult = member(d, "FunctionResult");
  for (const json& log : list(d, "Logs")) {
    // Log entries that are not objects are skipped, unlike bad elements in the other lists, so an
    // odd log line does not discard the function result. An entry with level Info and message done
    // becomes "Info: done".
    if (log.is_object()) {
      r.Logs.push_back(text(log, "Level") + ": " + text(log, "Message"));
    }
  }
  return r;
}

}  // namespace

// Builds one summary line plus one line per field in error_details. For example, call GetTime,
// message "bad input", error InvalidParams, code 1000 and HTTP 400 give "GetTime: bad input
// (InvalidParams 1000, HTTP 400)". An http_code of 0 leaves the HTTP part out.
std::string PlayFabError::GenerateErrorReport() const {
  std::string report = call.empty() ? error_message : call + ": " + error_message;
  report += " (" + error + " " + std::to_string(error_code);
  if (http_code != 0) {
    report += ", HTTP " + std::to_string(http_code);
  }
  report += ")";
  if (error_details.is_object()) {
    for (const auto& [field, messages] : error_details.items()) {
      report += "\n" + field + ": ";
      if (messages.is_array()) {
        bool first = true;
        for (const auto& m : messages) {
          if (!first) {
            report += ", ";
          }
          first = false;
          // The replace handler matters: by default dump throws on invalid UTF-8, and building an
          // error report should not itself fail. Strings are added directly, without the JSON
          // quotes dump would give them.
          report += m.is_string() ? m.get<std::string>()
                                  : m.dump(-1, ' ', false, json::error_handler_t::replace);
        }
      } else {
        report += messages.dump(-1, ' ', false, json::error_handler_t::replace);
      }
    }
  }
  return report;
}

PlayFabError PlayFabCodec::localError(std::string_view call, LocalError kind, std::string message,
                                      int http_code) {
  PlayFabError e;
  e.call = std::string(call);
  e.http_code = http_code;
  e.error_code = static_cast<int>(kind);
  // Has no default case, so a compiler with switch warnings on can point out a new LocalError
  // value that lacks a name here.
  switch (kind) {
    case LocalError::Unknown:
      e.error = "Unknown";
      break;
    case LocalError::ConnectionError:
      e.error = "ConnectionError";
      break;
    case LocalError::JsonParseError:
      e.error = "JsonParseError";
      break;
  }
  e.error_message = std::move(message);
  return e;
}

json PlayFabCodec::encode(const LoginWithAndroidDeviceIDRequest& r, const std::string& title_id) {
  json j = {{"TitleId", title_id},
            {"AndroidDeviceId", r.AndroidDeviceId},
            {"CreateAccount", r.CreateAccount}};
  // Empty optional texts are left out of the body instead of being sent as empty strings; the
  // other encoders do the same with their optional fields.
  if (!r.AndroidDevice.empty()) {
    j["AndroidDevice"] = r.AndroidDevice;
  }
  if (!r.OS.empty()) {
    j["OS"] = r.OS;
  }
  return j;
}

json PlayFabCodec::encode(const LoginWithCustomIDRequest& r, const std::string& title_id) {
  return json{{"TitleId", title_id}, {"CustomId", r.CustomId}, {"CreateAccount", r.CreateAccount}};
}

json PlayFabCodec::encode(const LinkCustomIDRequest& r) {
  return json{{"CustomId", r.CustomId}, {"ForceLink", r.ForceLink}};
}

json PlayFabCodec::encode(const UnlinkCustomIDRequest& r) {
  return json{{"CustomId", r.CustomId}};
}

json PlayFabCodec::encode(const LoginWithEmailAddressRequest& r, const std::string& title_id) {
  return json{{"TitleId", title_id}, {"Email", r.Email}, {"Password", r.Password}};
}

json PlayFabCodec::encode(const RegisterPlayFabUserRequest& r, const std::string& title_id) {
  json j = {{"TitleId", title_id},
            {"Email", r.Email},
            {"Password", r.Password},
            {"Username", r.Username}};
  if (!r.DisplayName.empty()) {
    j["DisplayName"] = r.DisplayName;
  }
  return j;
}

json PlayFabCodec::encode(const AddUsernamePasswordRequest& r) {
  return json{{"Email", r.Email}, {"Password", r.Password}, {"Username", r.Username}};
}

json PlayFabCodec::encode(const UpdateUserTitleDisplayNameRequest& r) {
  // The double braces matter: a list whose elements are all pairs starting with a string becomes a
  // JSON object, here one with a single key.
  return json{{"DisplayName", r.DisplayName}};
}

json PlayFabCodec::encode(const UpdateAvatarUrlRequest& r) {
  return json{{"ImageUrl", r.ImageUrl}};
}

json PlayFabCodec::encode(const UpdatePlayerStatisticsRequest& r) {
  json stats = json::array();
  for (const auto& s : r.Statistics) {
    json e = {{"StatisticName", s.StatisticName}, {"Value", s.Value}};
    // The version is written only when the caller set one, so the key is absent otherwise, not
    // null.
    if (s.Version) {
      e["Version"] = *s.Version;
    }
    stats.push_back(std::move(e));
  }
  return json{{"Statistics", std::move(stats)}};
}

json PlayFabCodec::encode(const GetPlayerStatisticsRequest& r) {
  // Starts as an explicit object because a default json is null, which would be sent as "null"
  // instead of "{}" when no names are given.
  json j = json::object();
  if (!r.StatisticNames.empty()) {
    j["StatisticNames"] = r.StatisticNames;
  }
  return j;
}

json PlayFabCodec::encode(const GetLeaderboardRequest& r) {
  json j = {{"StatisticName", r.StatisticName}, {"StartPosition", r.StartPosition}};
  if (r.MaxResultsCount) {
    j["MaxResultsCount"] = *r.MaxResultsCount;
  }
  if (r.ProfileConstraints) {
    j["ProfileConstraints"] = constraints(*r.ProfileConstraints);
  }
  return j;
}

json PlayFabCodec::encode(const GetLeaderboardAroundPlayerRequest& r) {
  json j = {{"StatisticName", r.StatisticName}};
  if (r.MaxResultsCount) {
    j["MaxResultsCount"] = *r.MaxResultsCount;
  }
  if (r.ProfileConstraints) {
    j["ProfileConstraints"] = constraints(*r.ProfileConstraints);
  }
  // Without an id the key is left out, and the request names no player.
  if (!r.PlayFabId.empty()) {
    j["PlayFabId"] = r.PlayFabId;
  }
  return j;
}

json PlayFabCodec::encode(const GetTitleDataRequest& r) {
  json j = json::object();
  if (!r.Keys.empty()) {
    j["Keys"] = r.Keys;
  }
  return j;
}

json PlayFabCodec::encode(const GetTimeRequest&) {
  return json::object();
}

json PlayFabCodec::encode(const UpdateUserDataRequest& r) {
  // Data is written even when it is empty, unlike the two optional fields after it.
  json j = {{"Data", r.Data}};
  if (!r.KeysToRemove.empty()) {
    j["KeysToRemove"] = r.KeysToRemove;
  }
  if (!r.Permission.empty()) {
    j["Permission"] = r.Permission;
  }
  return j;
}

json PlayFabCodec::encode(const GetUserDataRequest& r) {
  json j = json::object();
  if (!r.Keys.empty()) {
    j["Keys"] = r.Keys;
  }
  return j;
}

json PlayFabCodec::encode(const ExecuteCloudScriptRequest& r) {
  json j = {{"FunctionName", r.FunctionName},
            {"GeneratePlayStreamEvent", r.GeneratePlayStreamEvent}};
  // A null parameter means none was given, so a caller cannot send an explicit null to the script.
  if (!r.FunctionParameter.is_null()) {
    j["FunctionParameter"] = r.FunctionParameter;
  }
  return j;
}

std::variant<json, PlayFabError> PlayFabCodec::parseEnvelope(std::string_view call,
                                                             long http_status,
                                                             std::string_view body) {
  // The false argument turns parse exceptions off; malformed text gives a discarded value, which
  // the next test catches together with valid JSON that is not an object, such as a list.
  json env = json::parse(body, nullptr, false);
  if (env.is_discarded() || !env.is_object()) {
    return localError(call, LocalError::JsonParseError,
                      http_status >= 200 && http_status < 300
                          ? "the answer is not a JSON object"
                          : "HTTP " + std::to_string(http_status) + " without a readable answer",
                      static_cast<int>(http_status));
  }
  const json& code_v = member(env, "code");
  // Uses the HTTP status when the envelope has no integer code. The clamp to 0..999 is done in 64
  // bits so that the cast to int cannot overflow.
  int code = code_v.is_number_integer()
                 ? static_cast<int>(std::clamp<std::int64_t>(code_v.get<std::int64_t>(), 0, 999))
                 : static_cast<int>(http_status);
  const json& error_v = member(env, "error");
  const json& error_code_v = member(env, "errorCode");
  // Success needs all four signs to agree: code exactly 200, no error, no errorCode and a 2xx
  // status. HTTP 200 with code 400 in the body is therefore an error with http_code 400, and so is
  // HTTP 500 with code 200.
  bool is_error = code != 200 || !error_v.is_null() || !error_code_v.is_null() ||
                  !(http_status >= 200 && http_status < 300);
  if (is_error) {
    PlayFabError e;
    e.call = std::string(call);
    e.http_code = code;
    e.error = error_v.is_string() ? error_v.get<std::string>() : std::string("Unknown");
    e.error_code = error_code_v.is_number_integer()
                       ? static_cast<int>(std::clamp<std::int64_t>(error_code_v.get<std::int64_t>(),
                                                                   std::numeric_limits<int>::min(),
                                                                   std::numeric_limits<int>::max()))
                       : static_cast<int>(LocalError::Unknown);
    const json& message = member(env, "errorMessage");
    e.error_message =
        message.is_string() ? message.get<std::string>() : "HTTP " + std::to_string(code);
    const json& details = member(env, "errorDetails");
    // Details of another type are dropped, as GenerateErrorReport lists them only when they form
    // an object.
    if (details.is_object()) {
      e.error_details = details;
    }
    return e;
  }
  const json& data = member(env, "data");
  if (data.is_null()) {
    // Absent data is a success with an empty object. Whether that is enough is left to the reader:
    // EmptyResult accepts it, while a login fails on its required PlayFabId.
    return json::object();
  }
  if (!data.is_object()) {
    return localError(call, LocalError::JsonParseError, "data is not an object", code);
  }
  // Copies the value, since data refers into env, which is destroyed on return.
  return data;
}

template <typename Result>
std::variant<Result, PlayFabError> PlayFabCodec::decode(std::string_view call, const json& data) {
  try {
    return read<Result>(data);
  } catch (const ShapeError& e) {
    // Reports 200 because parseEnvelope hands data on only when the code is 200: the exchange
    // worked, but its content did not fit. Here what is the ShapeError field, while the next
    // handler calls the library's what().
    return localError(call, LocalError::JsonParseError, "unexpected answer: " + e.what, 200);
  } catch (const json::exception& e) {
    return localError(call, LocalError::JsonParseError,
                      std::string("unexpected answer: ") + e.what(), 200);
  }
}

// The body of decode is visible only in this file, so each result type must be instantiated here
// or its callers fail to link. A new result type needs both a read specialization above and an
// entry in this list.
template std::variant<LoginResult, PlayFabError> PlayFabCodec::decode<LoginResult>(std::string_view,
                                                                                   const json&);
template std::variant<RegisterPlayFabUserResult, PlayFabError>
PlayFabCodec::decode<RegisterPlayFabUserResult>(std::string_view, const json&);
template std::variant<AddUsernamePasswordResult, PlayFabError>
PlayFabCodec::decode<AddUsernamePasswordResult>(std::string_view, const json&);
template std::variant<UpdateUserTitleDisplayNameResult, PlayFabError>
PlayFabCodec::decode<UpdateUserTitleDisplayNameResult>(std::string_view, const json&);
template std::variant<EmptyResult, PlayFabError> PlayFabCodec::decode<EmptyResult>(std::string_view,
                                                                                   const json&);
template std::variant<GetPlayerStatisticsResult, PlayFabError>
PlayFabCodec::decode<GetPlayerStatisticsResult>(std::string_view, const json&);
template std::variant<GetLeaderboardResult, PlayFabError>
PlayFabCodec::decode<GetLeaderboardResult>(std::string_view, const json&);
template std::variant<GetTitleDataResult, PlayFabError> PlayFabCodec::decode<GetTitleDataResult>(
    std::string_view, const json&);
template std::variant<UpdateUserDataResult, PlayFabError>
PlayFabCodec::decode<UpdateUserDataResult>(std::string_view, const json&);
template std::variant<GetUserDataResult, PlayFabError> PlayFabCodec::decode<GetUserDataResult>(
    std::string_view, const json&);
template std::variant<GetTimeResult, PlayFabError> PlayFabCodec::decode<GetTimeResult>(
    std::string_view, const json&);
template std::variant<ExecuteCloudScriptResult, PlayFabError>
PlayFabCodec::decode<ExecuteCloudScriptResult>(std::string_view, const json&);

}  // namespace quillo::online
