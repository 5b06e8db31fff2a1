#include "backend.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <set>

#include <spdlog/spdlog.h>

#include "title_day.hpp"

namespace quillo::devserver {

using nlohmann::json;

namespace {

// A call's failure: unwinds out of the handler to handle(), which sends it.
struct ApiFailure {
  int http = 400;
  std::string error;
  int code = 0;
  std::string message;
  // Null makes handle() leave errorDetails out of the envelope; failParams fills it with the
  // messages for a field.
  json details = nullptr;
};

// HTTP status names as the backend spells them in "status".
std::string_view statusText(int http) {
  // Codes not listed fall into two groups: 503 reads as InternalServerError, 409 as BadRequest.
  switch (http) {
    case 200:
      return "OK";
    case 400:
      return "BadRequest";
    case 401:
      return "Unauthorized";
    case 404:
      return "NotFound";
    case 413:
      return "PayloadTooLarge";
    case 429:
      return "TooManyRequests";
    default:
      return http >= 500 ? "InternalServerError" : "BadRequest";
  }
}

// Counts code points by skipping continuation bytes, those of the form 10xxxxxx. Four Persian
// letters take 8 bytes but count as 4, so length limits treat scripts alike. The text isn't
// validated: a stray continuation byte simply adds nothing.
std::size_t utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) {
      ++n;
    }
  }
  return n;
}

bool plausibleEmail(std::string_view email) {
  if (email.size() < 3 || email.size() > 254) {
    return false;
  }
  auto at = email.find('@');
  if (at == std::string_view::npos || at == 0 ||
      email.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  auto domain = email.substr(at + 1);
  auto dot = domain.find('.');
  // The order matters: with "ab@" the domain is empty, the search for a dot fails, and back() is
  // never called on an empty view.
  if (dot == std::string_view::npos || dot == 0 || domain.back() == '.') {
    return false;
  }
  // The bytes must be unsigned here. As signed chars, those of non-ASCII letters would be negative
  // and be refused together with the control characters.
  for (unsigned char c : email) {
    if (c <= ' ' || c == 0x7f) {
      return false;
    }
  }
  return true;
}

// Invalid UTF-8 in a string is replaced instead of making dump() throw. That matters most in
// handle(), where error envelopes are written inside a catch block: an exception from there would
// pass its sibling catch clauses and leave the function.
std::string dumpSafe(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Reports a bad field as errorDetails of the form {"Email": ["message"]}, a list under the field's
// name, next to the general error text.
[[noreturn]] void failParams(const std::string& field, const std::string& message) {
  throw ApiFailure{400, "InvalidParams", 1000, "Invalid input parameters",
                   json{{field, json::array({message})}}};
}

// Being noreturn, it lets callers use a value right after the check that guards it, and end a
// switch case without a break.
[[noreturn]] void fail(std::string error, int code, std::string message, int http = 400) {
  throw ApiFailure{http, std::move(error), code, std::move(message), nullptr};
}

// Field readers: absent optional fields give nullopt; a field of the wrong type
// is a parameter error, never a crash.
std::optional<std::string> optString(const json& req, const std::string& key) {
  auto it = req.find(key);
  if (it == req.end() || it->is_null()) {
    return std::nullopt;
  }
  if (!it->is_string()) {
    failParams(key, "The field " + key + " must be a string.");
  }
  return it->get<std::string>();
}

// An empty string counts as missing, so callers can rely on at least one byte.
std::string reqString(const json& req, const std::string& key) {
  auto v = optString(req, key);
  if (!v || v->empty()) {
    failParams(key, "The " + key + " field is required.");
  }
  return *v;
}

bool optBool(const json& req, const std::string& key) {
  auto it = req.find(key);
  if (it == req.end() || it->is_null()) {
    return false;  // value-type fields default to false
  }
  if (!it->is_boolean()) {
    failParams(key, "The field " + key + " must be a boolean.");
  }
  return it->get<bool>();
}

// Reads an integral number within [lo, hi]; 12.0 counts as an integer, 12.5 does not.
std::optional<std::int64_t> optInt(const json& req, const std::string& key, std::int64_t lo,
                                   std::int64_t hi) {
  auto it = req.find(key);
  if (it == req.end() || it->is_null()) {
    return std::nullopt;
  }
  std::int64_t v = 0;
  if (it->is_number_integer()) {
    // The parser stores non-negative integers as unsigned. One above the signed 64-bit maximum
    // would turn negative when read as int64 and might then slip under the upper limit, so it is
    // refused before the conversion.
    if (it->is_number_unsigned() &&
        it->get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      failParams(key, "The field " + key + " is out of range.");
    }
    v = it->get<std::int64_t>();
  } else if (it->is_number_float()) {
    double d = it->get<double>();
    // The range is checked while the number is still a double, because casting one that doesn't
    // fit, such as 1e300, is undefined behaviour.
    if (!std::isfinite(d) || std::trunc(d) != d || d < static_cast<double>(lo) ||
        d > static_cast<double>(hi)) {
      failParams(key, "The field " + key + " must be an integer in range.");
    }
    v = static_cast<std::int64_t>(d);
  } else {
    failParams(key, "The field " + key + " must be a number.");
  }
  // This is the range check for numbers written as integers; those written as floats have already
  // passed the same limits.
  if (v < lo || v > hi) {
    failParams(key, "The field " + key + " is out of range.");
  }
  return v;
}

// A missing or null list comes back empty. getTitleData and getUserData take an empty list to mean
// all keys, so a client that sends [] gets everything, not nothing.
std::vector<std::string> optStringList(const json& req, const std::string& key) {
  std::vector<std::string> out;
  auto it = req.find(key);
  if (it == req.end() || it->is_null()) {
    return out;
  }
  if (!it->is_array() || it->size() > 100) {
    failParams(key, "The field " + key + " must be a list of at most 100 texts.");
  }
  for (const auto& v : *it) {
    if (!v.is_string()) {
      failParams(key, "The field " + key + " must hold texts.");
    }
    out.push_back(v.get<std::string>());
  }
  return out;
}

// The limits count characters, not bytes, so a password of 6 Persian letters is long enough. An
// empty one has length 0 and is refused here as well.
void checkPassword(const std::string& password) {
  std::size_t n = utf8Length(password);
  if (n < 6 || n > 100) {
    fail("InvalidPassword", 1008, "Password must be between 6 and 100 characters.");
  }
}

void checkUsername(const std::string& username) {
  std::size_t n = utf8Length(username);
  if (n < 3 || n > 20) {
    fail("InvalidUsername", 1007, "Username must be between 3 and 20 characters.");
  }
}

void checkEmail(const std::string& email) {
  if (!plausibleEmail(email)) {
    fail("InvalidEmailAddress", 1005, "Email address is not valid.");
  }
}

// An empty name fails this check. Registration, where the name is optional, therefore calls it
// only when one was given.
void checkDisplayName(const std::string& name) {
  std::size_t n = utf8Length(name);
  if (n < 3 || n > 25) {
    failParams("DisplayName",
               "The field DisplayName must be a string with a minimum length of 3 and a maximum "
               "length of 25.");
  }
}

// PostgreSQL cuts a text at a NUL where SQLite keeps it, and no field of the
// game's means to hold one: refused in every text and key of a request.
void refuseNul(const json& value, const std::string& field) {
  if (value.is_string()) {
    if (value.get_ref<const std::string&>().find('\0') != std::string::npos) {
      failParams(field, "The field " + field + " must not contain a NUL character.");
    }
  } else if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      if (key.find('\0') != std::string::npos) {
        failParams(field.empty() ? "Request" : field,
                   "Field names must not contain a NUL character.");
      }
      refuseNul(item, field.empty() ? key : field);
    }
  } else if (value.is_array()) {
    for (const auto& item : value) {
      refuseNul(item, field);
    }
  }
}

std::string statisticNameOf(const json& req) {
  std::string name = reqString(req, "StatisticName");
  if (name.size() > 128) {
    fail("InvalidStatisticName", 1222, "Statistic name is too long.");
  }
  return name;
}

}  // namespace

// Formats seconds since 1970 with milliseconds: 1.25 gives 1970-01-01T00:00:01.250Z. Rounding down
// rather than towards zero keeps the fraction positive for earlier times, so -0.25 becomes second
// -1 plus 750 ms.
std::string isoUtc(double utc_sec) {
  double whole = std::floor(utc_sec);
  auto t = static_cast<std::time_t>(whole);
  int ms = static_cast<int>((utc_sec - whole) * 1000.0);
  // A tiny negative time such as -1e-20 rounds down to -1 and leaves a fraction of exactly 1.0,
  // which would print as 1000 ms; the clamp makes it 999.
  ms = std::clamp(ms, 0, 999);
  std::tm tm{};
  // The reentrant form writes to the caller's own struct, so concurrent calls don't share a result
  // as they would with gmtime.
  gmtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

namespace {

// A configured key wins over the one in the database; a random key is the last resort. Tickets can
// be checked only with the key they were issued under, so changing the source of the key ends the
// sessions that are open.
std::string ticketKeyFor(Store& store, const std::string& configured) {
  if (!configured.empty()) {
    return configured;
  }
  std::string key = store.ticketKey();
  if (key.empty()) {
    // Still unforgeable, but other instances will refuse this one's tickets.
    spdlog::error("devserver: no ticket key in the database; tickets hold on this instance only");
    key = randomHex(32);
  }
  return key;
}

}  // namespace

Backend::Backend(Store& store, BackendOptions options)
    : store_(store),
      options_(std::move(options)),
      hasher_(options_.password_iterations),
      login_throttle_(store_, options_.failed_login_limit, options_.failed_login_window_sec),
      tickets_(ticketKeyFor(store_, options_.ticket_key)) {
  // name -> (needs a ticket, handler)
  handlers_ = {
      {"LoginWithAndroidDeviceID", {false, &Backend::loginWithAndroidDeviceId}},
      {"LoginWithCustomID", {false, &Backend::loginWithCustomId}},
      {"LoginWithEmailAddress", {false, &Backend::loginWithEmailAddress}},
      {"RegisterPlayFabUser", {false, &Backend::registerPlayFabUser}},
      {"AddUsernamePassword", {true, &Backend::addUsernamePassword}},
      {"LinkCustomID", {true, &Backend::linkCustomId}},
      {"UnlinkCustomID", {true, &Backend::unlinkCustomId}},
      {"UpdateUserTitleDisplayName", {true, &Backend::updateUserTitleDisplayName}},
      {"UpdateAvatarUrl", {true, &Backend::updateAvatarUrl}},
      {"UpdatePlayerStatistics", {true, &Backend::updatePlayerStatistics}},
      {"GetPlayerStatistics", {true, &Backend::getPlayerStatistics}},
      {"GetLeaderboard", {true, &Backend::getLeaderboard}},
      {"GetLeaderboardAroundPlayer", {true, &Backend::getLeaderboardAroundPlayer}},
      {"GetTitleData", {true, &Backend::getTitleData}},
      {"UpdateUserData", {true, &Backend::updateUserData}},
      {"GetUserData", {true, &Backend::getUserData}},
      {"GetTime", {true, &Backend::getTime}},
      {"ExecuteCloudScript", {true, &Backend::executeCloudScript}},
  };
  // Each credited friend adds one to the inviter's count; levels only rise.
  store_.defineStatistic(kInvitedFriendsStat, Aggregation::Sum);
  store_.defineStatistic(kLevelsPlayedStat, Aggregation::Max);
  if (!options_.title_data.empty()) {
    if (options_.title_data_overwrite) {
      spdlog::warn("devserver: title data in the database replaced by the file, as asked");
      setTitleData(std::move(options_.title_data));
    } else {
      switch (store_.seedTitleData(options_.title_data)) {
        case Store::SeedResult::Seeded:
          spdlog::info("devserver: title data stored from the file (the database had none)");
          break;
        case Store::SeedResult::Kept:
          spdlog::info(
              "devserver: the database's title data kept; the file only seeds an empty "
              "database (--title-data-overwrite replaces it)");
          break;
        case Store::SeedResult::Failed:
          spdlog::error("devserver: title data from the file not stored");
          break;
      }
    }
    options_.title_data.clear();
  }
}

int Backend::zoneOffsetMinutes() {
  auto data = store_.titleData();
  if (data) {
    if (auto it = data->find(kTimeZoneKey); it != data->end()) {
      if (auto offset = devserver::zoneOffsetMinutes(it->second)) {
        return *offset;
      }
      spdlog::warn(
          "devserver: title data TimeZone \"{}\" is not a zone this server knows; "
          "using {}",
          it->second, zoneText(kDefaultZoneMinutes));
    }
  }
  return kDefaultZoneMinutes;
}

std::string Backend::timePage() {
  return utcTimePageText(nowUtcSec(), zoneOffsetMinutes());
}

void Backend::setTitleData(std::map<std::string, std::string> data) {
  // A reported failure is only logged, so the server can start and go on with the data stored
  // before.
  if (!store_.replaceTitleData(data)) {
    spdlog::error("devserver: title data not stored; players keep the previous title data");
  }
}

// Ticket expiry, the login throttle, user data stamps and GetTime take the time from here, so a
// clock set in the options moves them together.
double Backend::nowUtcSec() const {
  if (options_.now_utc_sec) {
    return options_.now_utc_sec();
  }
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Builds an error envelope without a throw. When errors are to be reported as success, just the
// HTTP status becomes 200; "code" in the body keeps the real one, so a client can still tell them
// apart.
ApiReply Backend::httpError(int http_status, std::string_view error, int error_code,
                            std::string_view message, bool report_error_as_success) {
  json body = {{"code", http_status},
               {"status", statusText(http_status)},
               {"error", error},
               {"errorCode", error_code},
               {"errorMessage", message}};
  return ApiReply{report_error_as_success ? 200 : http_status, dumpSafe(body)};
}

ApiReply Backend::handle(std::string_view call, std::string_view body,
                         std::string_view content_type, std::string_view authorization,
                         bool report_error_as_success) {
  try {
    auto handler = handlers_.find(std::string(call));
    if (handler == handlers_.end()) {
      fail("InvalidAPIEndpoint", 1131, "No API named " + std::string(call), 404);
    }
    if (body.size() > options_.max_body_bytes) {
      fail("InvalidRequest", 1071, "Request body too large", 413);
    }
    if (!content_type.starts_with("application/json")) {
      fail("InvalidContentType", 1144, "Content-Type must be application/json");
    }
    std::optional<Session> session;
    if (handler->second.first) {
      if (authorization.empty()) {
        fail("NotAuthenticated", 1074, "This API method does not allow anonymous callers.", 401);
      }
      session = checkTicket(authorization);
      if (!session) {
        fail("InvalidSessionTicket", 1100, "The session ticket is not valid.", 401);
      }
    }
    json req = body.empty() ? json::object() : json::parse(body, nullptr, false);
    if (req.is_discarded() || !req.is_object()) {
      fail("InvalidRequest", 1071, "The request body is not a JSON object.");
    }
    refuseNul(req, "");
    json data = (this->*(handler->second.second))(req, session ? &*session : nullptr);
    json envelope = {{"code", 200}, {"status", "OK"}, {"data", std::move(data)}};
    return ApiReply{200, dumpSafe(envelope)};
  } catch (const ApiFailure& f) {
    json envelope = {{"code", f.http},
                     {"status", statusText(f.http)},
                     {"error", f.error},
                     {"errorCode", f.code},
                     {"errorMessage", f.message}};
    if (!f.details.is_null()) {
      envelope["errorDetails"] = f.details;
    }
    return ApiReply{report_error_as_success ? 200 : f.http, dumpSafe(envelope)};
  } catch (const std::exception& e) {
    spdlog::error("devserver: {} failed: {}", call, e.what());
    return httpError(500, "InternalServerError", 1110, "Internal server error",
                     report_error_as_success);
  }
}

// Puts the database row, the public id and the moment of expiry into the ticket.
std::string Backend::issueTicket(const PlayerRow& player) {
  return tickets_.issue(
      TicketClaims{player.row, player.playfab_id, nowUtcSec() + options_.ticket_lifetime_sec});
}

// The identity comes from the ticket's own claims, with no database lookup; an empty result makes
// handle() answer 401.
std::optional<Backend::Session> Backend::checkTicket(std::string_view ticket) {
  auto claims = tickets_.check(ticket, nowUtcSec());
  if (!claims) {
    return std::nullopt;
  }
  return Session{claims->row, std::move(claims->playfab_id)};
}

// An empty configured title accepts any TitleId, though one that isn't a string is still refused
// by optString. The login and registration handlers call this; later calls rely on the ticket.
void Backend::checkTitle(const json& req) const {
  auto title = optString(req, "TitleId");
  if (!options_.title_id.empty() && title.value_or("") != options_.title_id) {
    fail("InvalidTitleId", 1004, "Invalid title id");
  }
}

json Backend::loginResult(const PlayerRow& player, bool newly_created) {
  const auto previous = store_.touchLogin(player.row);
  std::string ticket = issueTicket(player);
  json result{
      {"PlayFabId", player.playfab_id},
      {"SessionTicket", ticket},
      {"NewlyCreated", newly_created},
      {"SettingsForUser",
       {{"NeedsAttribution", false}, {"GatherDeviceInfo", true}, {"GatherFocusInfo", true}}},
      {"EntityToken",
       {{"EntityToken", randomHex(16)},
        {"TokenExpiration", isoUtc(nowUtcSec() + options_.ticket_lifetime_sec)},
        {"Entity", {{"Id", player.playfab_id}, {"Type", "title_player_account"}}}}}};
  if (previous) {
    result["LastLoginTime"] = isoUtc(static_cast<double>(*previous));
  }
  return result;
}

// Finds the player of this device or, if CreateAccount is true, makes one. NewlyCreated tells the
// client which of the two happened. Without the flag an unknown device gets AccountNotFound and
// nothing is stored.
json Backend::loginWithAndroidDeviceId(const json& req, const Session*) {
  checkTitle(req);
  std::string device = reqString(req, "AndroidDeviceId");
  if (device.size() > 256) {
    failParams("AndroidDeviceId", "The field AndroidDeviceId is too long.");
  }
  bool create = optBool(req, "CreateAccount");
  if (auto player = store_.playerByDevice(device)) {
    return loginResult(*player, false);
  }
  if (!create) {
    fail("AccountNotFound", 1001, "User not found");
  }
  auto player = store_.createDevicePlayer(device);
  if (!player) {
    fail("InternalServerError", 1110, "Could not create the account", 500);
  }
  return loginResult(*player, true);
}

json Backend::loginWithCustomId(const json& req, const Session*) {
  checkTitle(req);
  // Custom ids share the device table under their own prefix.
  std::string id = "custom:" + reqString(req, "CustomId");
  // The limit covers the prefix as well: "custom:" takes 7 of the 256 bytes, which leaves 249 for
  // the client's id.
  if (id.size() > 256) {
    failParams("CustomId", "The field CustomId is too long.");
  }
  bool create = optBool(req, "CreateAccount");
  if (auto player = store_.playerByDevice(id)) {
    return loginResult(*player, false);
  }
  if (!create) {
    fail("AccountNotFound", 1001, "User not found");
  }
  auto player = store_.createDevicePlayer(id);
  if (!player) {
    fail("InternalServerError", 1110, "Could not create the account", 500);
  }
  return loginResult(*player, true);
}

const std::string& Backend::standInPasswordRecord() {
  // Made on first use and just once, even when several logins arrive together. It comes from the
  // same hasher as new accounts' records, so checking against it costs the same number of
  // iterations; the hashed text is random and kept nowhere.
  std::call_once(stand_in_once_, [this] { stand_in_record_ = hasher_.hash(randomHex(16)); });
  return stand_in_record_;
}

json Backend::loginWithEmailAddress(const json& req, const Session*) {
  checkTitle(req);
  std::string email = reqString(req, "Email");
  std::string password = reqString(req, "Password");
  if (login_throttle_.locked(email, nowUtcSec())) {
    fail("FailedLoginAttemptRateLimitExceeded", 1356,
         "Too many failed login attempts; try again later", 429);
  }
  auto player = store_.playerByEmail(email);
  // Unknown address and wrong password answer alike, in words and in time: an
  // unknown address is checked against a stand-in record of the same cost, so
  // addresses cannot be probed by the clock either.
  const bool known = player && !player->password_record.empty();
  const bool matches =
      PasswordHasher::verify(password, known ? player->password_record : standInPasswordRecord());
  if (!known || !matches) {
    login_throttle_.refused(email, nowUtcSec());
    fail("InvalidEmailOrPassword", 1142, "Invalid email address or password");
  }
  login_throttle_.succeeded(email);
  // A record from a cheaper time is made again at today's cost, now that the
  // password is at hand; a failure keeps the old record, which still works.
  if (hasher_.needsRehash(player->password_record)) {
    try {
      if (store_.replacePasswordRecord(player->row, player->password_record,
                                       hasher_.hash(password))) {
        spdlog::info("devserver: a password record was rehashed at {} iterations",
                     options_.password_iterations);
      }
    } catch (const std::exception& e) {
      spdlog::warn("devserver: a password record was not rehashed: {}", e.what());
    }
  }
  return loginResult(*player, false);
}

json Backend::registerPlayFabUser(const json& req, const Session*) {
  checkTitle(req);
  auto username = optString(req, "Username").value_or("");
  auto email = optString(req, "Email").value_or("");
  auto password = optString(req, "Password").value_or("");
  auto display = optString(req, "DisplayName").value_or("");
  bool require_both = true;
  // This flag defaults to true, but optBool gives false for a missing or null field, so it is
  // asked only when a real value is there.
  if (req.contains("RequireBothUsernameAndEmail") &&
      !req["RequireBothUsernameAndEmail"].is_null()) {
    require_both = optBool(req, "RequireBothUsernameAndEmail");
  }
  if (require_both && (username.empty() || email.empty())) {
    failParams(username.empty() ? "Username" : "Email", "Both Username and Email are required.");
  }
  // Reached with both fields empty only if the client turned the requirement off: one of the two
  // is still needed to identify the account.
  if (username.empty() && email.empty()) {
    failParams("Email", "Username or Email is required.");
  }
  if (!username.empty()) {
    checkUsername(username);
  }
  if (!email.empty()) {
    checkEmail(email);
  }
  checkPassword(password);
  if (!display.empty()) {
    checkDisplayName(display);
  }
  PlayerRow player;
  // Whether a name or address is free is left to the store's answer rather than asked beforehand,
  // as another registration could come between the question and the insert. The password is hashed
  // before the store is called, so the store never sees the plain text.
  switch (store_.createRegisteredPlayer(email, username, hasher_.hash(password), display, player)) {
    case Store::CredentialResult::Ok:
      break;
    case Store::CredentialResult::EmailTaken:
      fail("EmailAddressNotAvailable", 1006, "Email address not available");
    case Store::CredentialResult::UsernameTaken:
      fail("UsernameNotAvailable", 1009, "Username not available");
    case Store::CredentialResult::NameTaken:
      fail("NameNotAvailable", 1058, "Name not available");
    default:
      fail("InternalServerError", 1110, "Could not create the account", 500);
  }
  json result = loginResult(player, true);
  // Registration reuses the login answer but doesn't report NewlyCreated; it gives the username
  // instead, which is empty for an account made with an email alone.
  result.erase("NewlyCreated");
  result["Username"] = username;
  return result;
}

// Gives the ticket's player an email and password login. Unlike registration, all three fields are
// required. The account is the session's own, so the request can't name another one.
json Backend::addUsernamePassword(const json& req, const Session* s) {
  std::string username = reqString(req, "Username");
  std::string email = reqString(req, "Email");
  std::string password = reqString(req, "Password");
  checkUsername(username);
  checkEmail(email);
  checkPassword(password);
  switch (store_.addCredentials(s->row, email, username, hasher_.hash(password))) {
    case Store::CredentialResult::Ok:
      return json{{"Username", username}};
    case Store::CredentialResult::AlreadyLinked:
      fail("AccountAlreadyLinked", 1011, "This account already has a username and password");
    case Store::CredentialResult::EmailTaken:
      fail("EmailAddressNotAvailable", 1006, "Email address not available");
    case Store::CredentialResult::UsernameTaken:
      fail("UsernameNotAvailable", 1009, "Username not available");
    default:
      fail("InternalServerError", 1110, "Could not update the account", 500);
  }
}

namespace {
std::string customDeviceKey(const json& req) {
  std::string id = "custom:" + reqString(req, "CustomId");
  if (id.size() > 256) {
    failParams("CustomId", "The field CustomId is too long.");
  }
  return id;
}
}  // namespace

json Backend::linkCustomId(const json& req, const Session* s) {
  const std::string id = customDeviceKey(req);
  switch (store_.linkDevice(s->row, id, optBool(req, "ForceLink"),
                            static_cast<std::int64_t>(nowUtcSec()))) {
    case Store::LinkResult::Linked:
      return json::object();
    case Store::LinkResult::TakenByOther:
      fail("LinkedAccountAlreadyClaimed", 1012, "Another account is linked to this custom id");
    default:
      fail("InternalServerError", 1110, "Could not link the custom id", 500);
  }
}

json Backend::unlinkCustomId(const json& req, const Session* s) {
  const std::string id = customDeviceKey(req);
  if (!store_.unlinkDevice(s->row, id)) {
    fail("AccountNotLinked", 1014, "This custom id is not linked to the account");
  }
  return json::object();
}

json Backend::updateUserTitleDisplayName(const json& req, const Session* s) {
  // A missing name is read as empty and then fails the length check, which gives the client the
  // usual field error.
  auto name = optString(req, "DisplayName").value_or("");
  checkDisplayName(name);
  if (!store_.setDisplayName(s->row, name)) {
    fail("NameNotAvailable", 1058, "Name not available");
  }
  return json{{"DisplayName", name}};
}

json Backend::updateAvatarUrl(const json& req, const Session* s) {
  auto it = req.find("ImageUrl");
  if (it == req.end() || !it->is_string()) {
    failParams("ImageUrl", "The ImageUrl field is required.");
  }
  std::string url = it->get<std::string>();
  if (url.size() > 2048) {
    failParams("ImageUrl", "The field ImageUrl is too long.");
  }
  // The game's boards read the avatar as one of its four pictures; anything
  // else would reach every other player's board.
  if (url.size() != 1 || url[0] < '1' || url[0] > '4') {
    failParams("ImageUrl", "The field ImageUrl must be an avatar number from 1 to 4.");
  }
  store_.setAvatarUrl(s->row, url);
  return json::object();
}

// Translates the store's verdict into API errors. Both updatePlayerStatistics and
// executeCloudScript write through here; the first lets the failure travel on to handle(), the
// second catches it and reports it as a script error.
json Backend::writeStatistics(const Session& s, const std::vector<StatWrite>& writes) {
  switch (store_.updateStatistics(s.row, writes)) {
    case Store::StatResult::Ok:
      return json::object();
    case Store::StatResult::VersionClosed:
      fail("StatisticVersionClosedForWrites", 1197, "Statistic version closed for writes");
    case Store::StatResult::VersionInvalid:
      fail("StatisticVersionInvalid", 1198, "Statistic version invalid");
    case Store::StatResult::Overflow:
      fail("StatisticValueAggregationOverflow", 1308, "Statistic value aggregation overflow");
    default:
      fail("InternalServerError", 1110, "Could not store the statistics", 500);
  }
}

json Backend::updatePlayerStatistics(const json& req, const Session* s) {
  if (!options_.client_statistics) {
    fail("APINotEnabledForGameClientAccess", 1082,
         "The title does not allow clients to post player statistics");
  }
  auto it = req.find("Statistics");
  if (it == req.end() || !it->is_array() || it->empty()) {
    failParams("Statistics", "The Statistics field is required.");
  }
  if (it->size() > 100) {
    fail("StatisticCountLimitExceeded", 1203, "Too many statistics in one update");
  }
  std::vector<StatWrite> writes;
  std::set<std::string> seen;
  for (const auto& entry : *it) {
    if (!entry.is_object()) {
      failParams("Statistics", "Each statistic must be an object.");
    }
    StatWrite w;
    w.name = statisticNameOf(entry);
    auto value = optInt(entry, "Value", std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max());
    if (!value) {
      failParams("Value", "The Value field is required.");
    }
    w.value = static_cast<std::int32_t>(*value);
    if (auto version = optInt(entry, "Version", 0, std::numeric_limits<std::uint32_t>::max())) {
      w.version = static_cast<std::uint32_t>(*version);
    }
    if (!seen.insert(w.name).second) {
      fail("DuplicateStatisticName", 1253, "Statistic " + w.name + " appears twice");
    }
    writes.push_back(std::move(w));
  }
  // Counts that pay coins or open doors are the server's to write.
  for (const StatWrite& w : writes) {
    if (!options_.client_writable_statistics.contains(w.name)) {
      fail("APINotEnabledForGameClientAccess", 1082,
           "The title does not allow clients to post the statistic " + w.name);
    }
  }
  return writeStatistics(*s, writes);
}

json Backend::getPlayerStatistics(const json& req, const Session* s) {
  auto names = optStringList(req, "StatisticNames");
  // Friends who qualified on a day the inviter's limit was full are counted
  // when the inviter next looks.
  if (names.empty() || std::find(names.begin(), names.end(), kInvitedFriendsStat) != names.end()) {
    creditInvitations(s->row);
  }
  json list = json::array();
  for (const auto& v : store_.statistics(s->row, names)) {
    list.push_back({{"StatisticName", v.name}, {"Value", v.value}, {"Version", v.version}});
  }
  return json{{"Statistics", std::move(list)}};
}

json Backend::leaderboardJson(const std::vector<LeaderRow>& rows, const json& req,
                              std::string_view statistic) {
  bool show_name = false;
  bool show_avatar = false;
  bool profile = false;
  if (auto pc = req.find("ProfileConstraints"); pc != req.end() && !pc->is_null()) {
    if (!pc->is_object()) {
      failParams("ProfileConstraints", "The field ProfileConstraints must be an object.");
    }
    // The mere presence of the object adds a Profile to each row: {} gives one with the player's
    // id, plus the title if configured. The two flags govern the profile's fields only; the
    // entry's own DisplayName is sent regardless.
    profile = true;
    show_name = optBool(*pc, "ShowDisplayName");
    show_avatar = optBool(*pc, "ShowAvatarUrl");
  }
  json list = json::array();
  for (const auto& r : rows) {
    json entry = {{"PlayFabId", r.playfab_id}, {"StatValue", r.value}, {"Position", r.position}};
    if (!r.display_name.empty()) {
      entry["DisplayName"] = r.display_name;
    }
    if (profile) {
      json p = {{"PlayerId", r.playfab_id}};
      if (!options_.title_id.empty()) {
        p["TitleId"] = options_.title_id;
      }
      if (show_name && !r.display_name.empty()) {
        p["DisplayName"] = r.display_name;
      }
      if (show_avatar && !r.avatar_url.empty()) {
        p["AvatarUrl"] = r.avatar_url;
      }
      entry["Profile"] = std::move(p);
    }
    list.push_back(std::move(entry));
  }
  return json{{"Leaderboard", std::move(list)}, {"Version", store_.statisticVersion(statistic)}};
}

json Backend::getLeaderboard(const json& req, const Session*) {
  std::string name = statisticNameOf(req);
  auto start =
      optInt(req, "StartPosition", 0, std::numeric_limits<std::int32_t>::max()).value_or(0);
  auto count =
      optInt(req, "MaxResultsCount", 0, std::numeric_limits<std::int32_t>::max()).value_or(10);
  // A larger request is cut down, not refused: 500 gives at most 100 rows, and a missing count
  // gives 10.
  count = std::min<std::int64_t>(count, 100);
  return leaderboardJson(
      store_.leaderboard(name, static_cast<std::int32_t>(start), static_cast<std::int32_t>(count)),
      req, name);
}

json Backend::getLeaderboardAroundPlayer(const json& req, const Session* s) {
  std::string name = statisticNameOf(req);
  // The minimum is 1 here, not 0 as in getLeaderboard, because the answer has to hold the player
  // it is centred on.
  auto count =
      optInt(req, "MaxResultsCount", 1, std::numeric_limits<std::int32_t>::max()).value_or(10);
  count = std::min<std::int64_t>(count, 100);
  std::int64_t row = s->row;
  std::string id = s->playfab_id;
  if (auto other = optString(req, "PlayFabId"); other && !other->empty()) {
    auto player = store_.playerById(*other);
    if (!player) {
      fail("AccountNotFound", 1001, "User not found");
    }
    // Both must change together: the row drives the query, and the id is what the loop below looks
    // for in the result.
    row = player->row;
    id = player->playfab_id;
  }
  // The window is found in two reads; a score posted in between can shift it
  // off the player (seen under load), so it is read again until it holds them.
  auto rows = store_.leaderboardAround(name, row, static_cast<std::int32_t>(count));
  for (int again = 0;
       again < 5 && std::none_of(rows.begin(), rows.end(),
                                 [&id](const LeaderRow& r) { return r.playfab_id == id; });
       ++again) {
    // After five more reads the last window is returned as it is, so a busy board can't hold the
    // call forever.
    rows = store_.leaderboardAround(name, row, static_cast<std::int32_t>(count));
  }
  // A player without a value is not first: they stand after everyone who has one.
  if (rows.size() == 1 && rows[0].value == 0 && store_.statistics(row, {name}).empty()) {
    rows[0].position = store_.boardSize(name);
  }
  return leaderboardJson(rows, req, name);
}

json Backend::getTitleData(const json& req, const Session*) {
  auto keys = optStringList(req, "Keys");
  auto stored = store_.titleData();
  if (!stored) {
    fail("InternalServerError", 1110, "Could not read the title data", 500);
  }
  // Unless the title data names an exam, the day's exam is the exam folder's
  // for today in the title's zone, so the exam moves on by itself each day.
  if (!stored->contains("ExamUrl") && !options_.exam_dir.empty()) {
    int offset = kDefaultZoneMinutes;
    if (auto zone = stored->find(kTimeZoneKey); zone != stored->end()) {
      offset = devserver::zoneOffsetMinutes(zone->second).value_or(kDefaultZoneMinutes);
    }
    if (auto exam = examOfDay(options_.exam_dir, localDayNumber(nowUtcSec(), offset))) {
      (*stored)["ExamNumber"] = std::to_string(exam->number);
      (*stored)["ExamUrl"] = "{server}/exam/" + exam->name + ".json";
    }
  }
  json data = json::object();
  for (auto& [k, v] : *stored) {
    if (keys.empty() || std::find(keys.begin(), keys.end(), k) != keys.end()) {
      // Title data may name files on this server, whose address only it knows.
      if (!options_.server_url.empty()) {
        for (auto at = v.find("{server}"); at != std::string::npos; at = v.find("{server}", at)) {
          v.replace(at, 8, options_.server_url);
          at += options_.server_url.size();
        }
      }
      data[k] = v;
    }
  }
  return json{{"Data", std::move(data)}};
}

json Backend::updateUserData(const json& req, const Session* s) {
  std::map<std::string, std::string> set;
  std::vector<std::string> remove = optStringList(req, "KeysToRemove");
  if (auto data = req.find("Data"); data != req.end() && !data->is_null()) {
    if (!data->is_object()) {
      failParams("Data", "The field Data must be an object.");
    }
    for (const auto& [key, value] : data->items()) {
      if (key.empty() || key.size() > 1000) {
        failParams("Data", "Keys must be 1 to 1000 characters.");
      }
      if (value.is_null()) {
        remove.push_back(key);  // a null value removes its key
      } else if (!value.is_string()) {
        failParams("Data", "The value of " + key + " must be a string.");
      } else if (value.get_ref<const std::string&>().size() > options_.user_data_value_bytes) {
        fail("DataLengthExceeded", 1146,
             "The value of " + key + " is longer than " +
                 std::to_string(options_.user_data_value_bytes) + " bytes");
      } else {
        set[key] = value.get<std::string>();
      }
    }
  }
  if (set.size() + remove.size() > options_.user_data_keys_per_call) {
    fail("TooManyKeys", 1147,
         "At most " + std::to_string(options_.user_data_keys_per_call) +
             " keys may be written in one call.");
  }
  std::string permission = optString(req, "Permission").value_or("Private");
  if (permission != "Private" && permission != "Public") {
    failParams("Permission", "Permission must be Private or Public.");
  }
  auto written =
      store_.updateUserData(s->row, set, remove, permission, static_cast<std::int64_t>(nowUtcSec()),
                            options_.user_data_total_bytes);
  if (written.status == Store::UserDataWrite::Status::TooLarge) {
    fail("DataLengthExceeded", 1146,
         "A player's data may hold at most " + std::to_string(options_.user_data_total_bytes) +
             " bytes in all");
  }
  if (written.status != Store::UserDataWrite::Status::Ok) {
    fail("InternalServerError", 1110, "Could not store the player data", 500);
  }
  return json{{"DataVersion", written.version}};
}

json Backend::getUserData(const json& req, const Session* s) {
  auto keys = optStringList(req, "Keys");
  std::int64_t row = s->row;
  bool own = true;
  // Asking for one's own id is treated like leaving it out; otherwise players would lose sight of
  // their private entries.
  if (auto other = optString(req, "PlayFabId");
      other && !other->empty() && *other != s->playfab_id) {
    auto player = store_.playerById(*other);
    if (!player) {
      fail("AccountNotFound", 1001, "User not found");
    }
    row = player->row;
    own = false;
  }
  auto stored = store_.userData(row);
  if (!stored) {
    fail("InternalServerError", 1110, "Could not read the player data", 500);
  }
  // A client that already has version 5 gets an empty Data while the stored version is 5. Once it
  // is 6, the client gets all entries it asked for, not just the changed ones.
  if (auto since =
          optInt(req, "IfChangedFromDataVersion", 0, std::numeric_limits<std::uint32_t>::max());
      since && *since >= stored->version) {
    return json{{"Data", json::object()}, {"DataVersion", stored->version}};
  }
  json data = json::object();
  for (const auto& [k, e] : stored->entries) {
    // Another player sees only what was made public.
    if ((!own && e.permission != "Public") ||
        (!keys.empty() && std::find(keys.begin(), keys.end(), k) == keys.end())) {
      continue;
    }
    data[k] = {{"Value", e.value},
               {"LastUpdated", isoUtc(static_cast<double>(e.updated_sec))},
               {"Permission", e.permission}};
  }
  return json{{"Data", std::move(data)}, {"DataVersion", stored->version}};
}

json Backend::getTime(const json&, const Session*) {
  return json{{"Time", isoUtc(nowUtcSec())}};
}

json Backend::executeCloudScript(const json& req, const Session* s) {
  std::string function = reqString(req, "FunctionName");
  if (function == "RedeemInvitation" || function == "ReportWord" ||
      function == "ReportLevelsPlayed") {
    json envelope = {{"FunctionName", function}, {"Revision", 1},
                     {"Logs", json::array()},    {"ExecutionTimeSeconds", 0.0},
                     {"APIRequestsIssued", 1},   {"HttpRequestsIssued", 0}};
    if (function == "ReportWord") {
      return reportWord(req, *s, std::move(envelope));
    }
    if (function == "ReportLevelsPlayed") {
      return reportLevelsPlayed(req, *s, std::move(envelope));
    }
    return redeemInvitation(req, *s, std::move(envelope));
  }
  static const std::map<std::string, std::string, std::less<>> kFunctions = {
      {"UpdatePlayerStats", "PlayerHighScore"},
      {"UpdatePlayerLeagueStats", "PlayerLeagueScore"},
  };
  auto fn = kFunctions.find(function);
  if (fn == kFunctions.end()) {
    fail("CloudScriptNotFound", 1136, "No handler named " + function);
  }
  json result = {{"FunctionName", function}, {"Revision", 1},
                 {"Logs", json::array()},    {"ExecutionTimeSeconds", 0.0},
                 {"APIRequestsIssued", 1},   {"HttpRequestsIssued", 0}};
  // A script's own failure comes back inside a successful envelope, as the
  // hosted service reports it.
  auto script_error = [&](const std::string& message) {
    result["Error"] = {{"Error", "JavascriptException"}, {"Message", message}, {"StackTrace", ""}};
    result["Logs"].push_back({{"Level", "Error"}, {"Message", message}});
    result["APIRequestsIssued"] = 0;
    return result;
  };
  auto param = req.find("FunctionParameter");
  if (param == req.end() || !param->is_object()) {
    return script_error("args.highScore must be a number");
  }
  auto score = param->find("highScore");
  if (score == param->end() || !score->is_number()) {
    return script_error("args.highScore must be a number");
  }
  double value = score->get<double>();
  if (!std::isfinite(value) || value < 0 || value > std::numeric_limits<std::int32_t>::max()) {
    return script_error("args.highScore is out of range");
  }
  StatWrite w{fn->second, static_cast<std::int32_t>(value), std::nullopt};
  try {
    writeStatistics(*s, {w});
  } catch (const ApiFailure& f) {
    result["Error"] = {
        {"Error", "CloudScriptAPIRequestError"}, {"Message", f.error}, {"StackTrace", ""}};
    return result;
  }
  result["FunctionResult"] = {
      {"messageValue", fn->second + " updated to " + std::to_string(w.value)}};
  return result;
}

}  // namespace quillo::devserver
