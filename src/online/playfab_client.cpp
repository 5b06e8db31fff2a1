#include "online/playfab_client.hpp"

#include <spdlog/spdlog.h>

#include "online/playfab_codec.hpp"

namespace quillo::online {

using nlohmann::json;

// With fixed settings the client keeps only the pointer, so they must outlive it; a null pointer
// means the process-wide settings are used.
PlayFabClient::PlayFabClient(platform::HttpTransport& http, const OnlineSettings* fixed)
    : http_(http), fixed_(fixed) {}

// Cancels what is still under way; those requests' callbacks are not called by this client
// afterwards.
PlayFabClient::~PlayFabClient() {
  for (auto id : in_flight_) {
    http_.cancel(id);
  }
}

// Looked up again for each call, so a changed title id or server applies from the next request on.
const OnlineSettings& PlayFabClient::current() const {
  return fixed_ ? *fixed_ : settings();
}

void PlayFabClient::forgetSession() {
  ticket_.clear();
  playfab_id_.clear();
}

void PlayFabClient::rememberLogin(const std::string& playfab_id, const std::string& ticket) {
  playfab_id_ = playfab_id;
  ticket_ = ticket;
}

// Reports errors found before anything was sent. They go through the transport's deferral, so a
// caller's failure callback does not run inside the call it is still making, just as with a real
// answer. The weak pointer drops the report if the client is gone by then.
void PlayFabClient::failLater(PlayFabError error, PlayFabFailure failed) {
  std::weak_ptr<int> alive = alive_;
  http_.deferToPoll([alive, error = std::move(error), failed = std::move(failed)] {
    if (!alive.expired() && failed) {
      failed(error);
    }
  });
}

// Takes a response through its stages: transport, envelope, function error, decoding, session,
// callback. The first stage that fails reports and returns, so at most one of the two callbacks
// runs, and either may be empty.
template <typename Result>
void PlayFabClient::deliver(const char* call, const platform::HttpResponse& response,
                            PlayFabSuccess<Result>& ok, PlayFabFailure& failed) {
  auto report = [&](const PlayFabError& e) {
    if (failed) {
      failed(e);
    }
  };
  // Without a usable response there is no body to parse, so the error is made locally; a timeout
  // is named in its text.
  if (!response.transportOk()) {
    report(PlayFabCodec::localError(
        call, LocalError::ConnectionError,
        response.timed_out ? "the request timed out (" + response.error + ")" : response.error));
    return;
  }
  auto envelope = PlayFabCodec::parseEnvelope(call, response.status, response.body);
  if (auto* e = std::get_if<PlayFabError>(&envelope)) {
    report(*e);
    return;
  }
  const json& data = std::get<json>(envelope);
  if constexpr (std::is_same_v<Result, ExecuteCloudScriptResult>) {
    // A failure inside the function arrives in a successful envelope.
    if (auto err = data.find("Error"); err != data.end() && err->is_object()) {
      // Rebuilds the function's error as an ordinary call error, so callers have one failure path.
      // The name "CloudScriptNotFound" gives code 1136 and other names give 1099; a missing or
      // non-text name becomes "JavascriptException", also 1099.
      PlayFabError e;
      e.call = call;
      e.http_code = 200;
      auto name = err->find("Error");
      e.error = name != err->end() && name->is_string() ? name->get<std::string>()
                                                        : "JavascriptException";
      e.error_code = e.error == "CloudScriptNotFound" ? 1136 : 1099;
      auto message = err->find("Message");
      e.error_message = message != err->end() && message->is_string()
                            ? message->get<std::string>()
                            : "the server function failed";
      report(e);
      return;
    }
  }
  auto decoded = PlayFabCodec::decode<Result>(call, data);
  if (auto* e = std::get_if<PlayFabError>(&decoded)) {
    report(*e);
    return;
  }
  Result& result = std::get<Result>(decoded);
  // The session is stored before the success callback runs, so that callback can already make
  // calls that need the ticket.
  if constexpr (std::is_same_v<Result, LoginResult>) {
    rememberLogin(result.PlayFabId, result.SessionTicket);
  } else if constexpr (std::is_same_v<Result, RegisterPlayFabUserResult>) {
    rememberLogin(result.PlayFabId, result.SessionTicket);
  }
  if (ok) {
    ok(result);
  }
}

// The shared path of all calls. The call name is kept as a bare pointer until the answer arrives,
// so it has to be a string literal or live as long.
template <typename Result>
void PlayFabClient::post(const char* call, json body, bool needs_ticket, PlayFabSuccess<Result> ok,
                         PlayFabFailure failed) {
  const OnlineSettings& s = current();
  std::string base = s.apiBaseUrl();
  if (base.empty()) {
    failLater(PlayFabCodec::localError(call, LocalError::Unknown,
                                       "no backend configured (title id and server are empty)"),
              std::move(failed));
    return;
  }
  // Refused here without using the network, and shaped like a backend error so callers handle both
  // the same way.
  if (needs_ticket && ticket_.empty()) {
    PlayFabError e;
    e.call = call;
    e.error = "NotAuthenticated";
    e.error_code = 1074;
    e.error_message = "Must be logged in to call this method";
    failLater(std::move(e), std::move(failed));
    return;
  }
  platform::HttpRequest request;
  request.method = "POST";
  request.url = base + "/Client/" + call;
  request.headers = {{"Content-Type", "application/json; charset=utf-8"},
                     {"Accept", "application/json"},
                     {"X-PlayFabSDK", "QuilloClient-1.0"}};
  if (needs_ticket) {
    request.headers.emplace_back("X-Authorization", ticket_);
  }
  // Invalid UTF-8 in a text, such as a name typed by the player, is replaced; the default handling
  // would throw.
  request.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  request.connect_timeout_sec = s.connect_timeout_sec;
  request.total_timeout_sec = s.total_timeout_sec;

  // The id is only known after send(); the callback finds it through this cell.
  auto id_cell = std::make_shared<platform::HttpRequestId>(0);
  std::weak_ptr<int> alive = alive_;
  // The callback takes the id from the cell, which is filled only after send() returns, so the
  // transport must not call back from inside send().
  platform::HttpRequestId id =
      http_.send(std::move(request),
                 [this, alive, id_cell, call, ok = std::move(ok),
                  failed = std::move(failed)](const platform::HttpResponse& response) mutable {
                   // Has to come before any use of the client, whose memory may already be gone.
                   if (alive.expired()) {
                     return;
                   }
                   // Removed before delivery, so the finished request is no longer listed if a
                   // callback leads to the client's destruction.
                   in_flight_.erase(*id_cell);
                   deliver<Result>(call, response, ok, failed);
                 });
  *id_cell = id;
  in_flight_.insert(id);
}

// Logins and registration put the title id in the body and need no ticket, since they are the
// calls that obtain one.
void PlayFabClient::LoginWithAndroidDeviceID(const LoginWithAndroidDeviceIDRequest& r,
                                             PlayFabSuccess<LoginResult> ok,
                                             PlayFabFailure failed) {
  post<LoginResult>("LoginWithAndroidDeviceID", PlayFabCodec::encode(r, current().title_id), false,
                    std::move(ok), std::move(failed));
}

void PlayFabClient::LoginWithEmailAddress(const LoginWithEmailAddressRequest& r,
                                          PlayFabSuccess<LoginResult> ok, PlayFabFailure failed) {
  post<LoginResult>("LoginWithEmailAddress", PlayFabCodec::encode(r, current().title_id), false,
                    std::move(ok), std::move(failed));
}

void PlayFabClient::RegisterPlayFabUser(const RegisterPlayFabUserRequest& r,
                                        PlayFabSuccess<RegisterPlayFabUserResult> ok,
                                        PlayFabFailure failed) {
  post<RegisterPlayFabUserResult>("RegisterPlayFabUser",
                                  PlayFabCodec::encode(r, current().title_id), false, std::move(ok),
                                  std::move(failed));
}

void PlayFabClient::LoginWithCustomID(const LoginWithCustomIDRequest& r,
                                      PlayFabSuccess<LoginResult> ok, PlayFabFailure failed) {
  post<LoginResult>("LoginWithCustomID", PlayFabCodec::encode(r, current().title_id), false,
                    std::move(ok), std::move(failed));
}

void PlayFabClient::LinkCustomID(const LinkCustomIDRequest& r, PlayFabSuccess<EmptyResult> ok,
                                 PlayFabFailure failed) {
  post<EmptyResult>("LinkCustomID", PlayFabCodec::encode(r), true, std::move(ok),
                    std::move(failed));
}

void PlayFabClient::UnlinkCustomID(const UnlinkCustomIDRequest& r, PlayFabSuccess<EmptyResult> ok,
                                   PlayFabFailure failed) {
  post<EmptyResult>("UnlinkCustomID", PlayFabCodec::encode(r), true, std::move(ok),
                    std::move(failed));
}

// From here down the calls act for the signed-in player: they pass true for the ticket and fail
// with NotAuthenticated before a login.
void PlayFabClient::AddUsernamePassword(const AddUsernamePasswordRequest& r,
                                        PlayFabSuccess<AddUsernamePasswordResult> ok,
                                        PlayFabFailure failed) {
  post<AddUsernamePasswordResult>("AddUsernamePassword", PlayFabCodec::encode(r), true,
                                  std::move(ok), std::move(failed));
}

void PlayFabClient::UpdateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& r,
                                               PlayFabSuccess<UpdateUserTitleDisplayNameResult> ok,
                                               PlayFabFailure failed) {
  post<UpdateUserTitleDisplayNameResult>("UpdateUserTitleDisplayName", PlayFabCodec::encode(r),
                                         true, std::move(ok), std::move(failed));
}

void PlayFabClient::UpdateAvatarUrl(const UpdateAvatarUrlRequest& r, PlayFabSuccess<EmptyResult> ok,
                                    PlayFabFailure failed) {
  post<EmptyResult>("UpdateAvatarUrl", PlayFabCodec::encode(r), true, std::move(ok),
                    std::move(failed));
}

void PlayFabClient::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& r,
                                           PlayFabSuccess<EmptyResult> ok, PlayFabFailure failed) {
  post<EmptyResult>("UpdatePlayerStatistics", PlayFabCodec::encode(r), true, std::move(ok),
                    std::move(failed));
}

// Statistics missing from the answer are left to the caller, which looks for its own names in the
// list.
void PlayFabClient::GetPlayerStatistics(const GetPlayerStatisticsRequest& r,
                                        PlayFabSuccess<GetPlayerStatisticsResult> ok,
                                        PlayFabFailure failed) {
  post<GetPlayerStatisticsResult>("GetPlayerStatistics", PlayFabCodec::encode(r), true,
                                  std::move(ok), std::move(failed));
}

void PlayFabClient::GetLeaderboard(const GetLeaderboardRequest& r,
                                   PlayFabSuccess<GetLeaderboardResult> ok, PlayFabFailure failed) {
  post<GetLeaderboardResult>("GetLeaderboard", PlayFabCodec::encode(r), true, std::move(ok),
                             std::move(failed));
}

void PlayFabClient::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& r,
                                               PlayFabSuccess<GetLeaderboardResult> ok,
                                               PlayFabFailure failed) {
  post<GetLeaderboardResult>("GetLeaderboardAroundPlayer", PlayFabCodec::encode(r), true,
                             std::move(ok), std::move(failed));
}

void PlayFabClient::GetTitleData(const GetTitleDataRequest& r,
                                 PlayFabSuccess<GetTitleDataResult> ok, PlayFabFailure failed) {
  post<GetTitleDataResult>("GetTitleData", PlayFabCodec::encode(r), true, std::move(ok),
                           std::move(failed));
}

void PlayFabClient::UpdateUserData(const UpdateUserDataRequest& r,
                                   PlayFabSuccess<UpdateUserDataResult> ok, PlayFabFailure failed) {
  post<UpdateUserDataResult>("UpdateUserData", PlayFabCodec::encode(r), true, std::move(ok),
                             std::move(failed));
}

void PlayFabClient::GetUserData(const GetUserDataRequest& r, PlayFabSuccess<GetUserDataResult> ok,
                                PlayFabFailure failed) {
  post<GetUserDataResult>("GetUserData", PlayFabCodec::encode(r), true, std::move(ok),
                          std::move(failed));
}

void PlayFabClient::GetTime(const GetTimeRequest& r, PlayFabSuccess<GetTimeResult> ok,
                            PlayFabFailure failed) {
  post<GetTimeResult>("GetTime", PlayFabCodec::encode(r), true, std::move(ok), std::move(failed));
}

// Succeeds only if the server function itself ran without an error; deliver() sends an error
// inside it to the failure callback.
void PlayFabClient::ExecuteCloudScript(const ExecuteCloudScriptRequest& r,
                                       PlayFabSuccess<ExecuteCloudScriptResult> ok,
                                       PlayFabFailure failed) {
  post<ExecuteCloudScriptResult>("ExecuteCloudScript", PlayFabCodec::encode(r), true, std::move(ok),
                                 std::move(failed));
}

namespace {

// Forwards to whatever the process-wide transport is at the time of the call,
// so replacing it (tools, tests) never leaves the game's client dangling.
class DefaultHttpProxy final : public platform::HttpTransport {
 public:
  platform::HttpRequestId send(platform::HttpRequest request,
                               platform::HttpCallback done) override {
    return platform::defaultHttp().send(std::move(request), std::move(done));
  }
  void cancel(platform::HttpRequestId id) override { platform::defaultHttp().cancel(id); }
  void poll() override { platform::defaultHttp().poll(); }
  std::size_t pending() const override { return platform::defaultHttp().pending(); }
  // Errors found before sending also pass through here, so they wait for the same transport as
  // real answers.
  void deferToPoll(std::function<void()> fn) override {
    platform::defaultHttp().deferToPoll(std::move(fn));
  }
};

}  // namespace

// The client used by the game's calls and by the start-up sign-in, created on first use.
PlayFabClient& playFab() {
  // Created first so it is destroyed last: the client cancels through it at exit.
  platform::defaultHttp();
  // The proxy is built before the client and so destroyed after it, which the client's destructor
  // relies on when it cancels requests.
  static DefaultHttpProxy proxy;
  static PlayFabClient client(proxy);
  return client;
}

// A second client with its own ticket and player id: a login made through it does not sign in
// playFab(), nor the other way round. The creation order matters for the same reason as above.
PlayFabClient& accountPlayFab() {
  platform::defaultHttp();
  static DefaultHttpProxy proxy;
  static PlayFabClient client(proxy);
  return client;
}

}  // namespace quillo::online
