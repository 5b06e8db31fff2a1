#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "online/online_settings.hpp"
#include "online/playfab_models.hpp"
#include "platform/http_transport.hpp"

namespace quillo::online {

template <typename Result>
using PlayFabSuccess = std::function<void(const Result&)>;
using PlayFabFailure = std::function<void(const PlayFabError&)>;

// The backend's client API. Each call posts its request record and later runs
// exactly one of its two callbacks from the transport's poll() (the main thread):
// success with the result record, or failure with the error, including every
// transport failure, timeout and unreadable answer. Nothing is retried here. The
// session ticket of the last login is kept in memory only.
class PlayFabClient {
 public:
  // Uses `http` for transport and the settings in force at each call (or `fixed`).
  explicit PlayFabClient(platform::HttpTransport& http, const OnlineSettings* fixed = nullptr);
  ~PlayFabClient();
  PlayFabClient(const PlayFabClient&) = delete;
  PlayFabClient& operator=(const PlayFabClient&) = delete;

  void LoginWithAndroidDeviceID(const LoginWithAndroidDeviceIDRequest& request,
                                PlayFabSuccess<LoginResult> ok, PlayFabFailure failed);
  void LoginWithEmailAddress(const LoginWithEmailAddressRequest& request,
                             PlayFabSuccess<LoginResult> ok, PlayFabFailure failed);
  void RegisterPlayFabUser(const RegisterPlayFabUserRequest& request,
                           PlayFabSuccess<RegisterPlayFabUserResult> ok, PlayFabFailure failed);
  void LoginWithCustomID(const LoginWithCustomIDRequest& request, PlayFabSuccess<LoginResult> ok,
                         PlayFabFailure failed);
  void LinkCustomID(const LinkCustomIDRequest& request, PlayFabSuccess<EmptyResult> ok,
                    PlayFabFailure failed);
  void UnlinkCustomID(const UnlinkCustomIDRequest& request, PlayFabSuccess<EmptyResult> ok,
                      PlayFabFailure failed);
  void AddUsernamePassword(const AddUsernamePasswordRequest& request,
                           PlayFabSuccess<AddUsernamePasswordResult> ok, PlayFabFailure failed);
  void UpdateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& request,
                                  PlayFabSuccess<UpdateUserTitleDisplayNameResult> ok,
                                  PlayFabFailure failed);
  void UpdateAvatarUrl(const UpdateAvatarUrlRequest& request, PlayFabSuccess<EmptyResult> ok,
                       PlayFabFailure failed);
  void UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                              PlayFabSuccess<EmptyResult> ok, PlayFabFailure failed);
  void GetPlayerStatistics(const GetPlayerStatisticsRequest& request,
                           PlayFabSuccess<GetPlayerStatisticsResult> ok, PlayFabFailure failed);
  void GetLeaderboard(const GetLeaderboardRequest& request, PlayFabSuccess<GetLeaderboardResult> ok,
                      PlayFabFailure failed);
  void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                  PlayFabSuccess<GetLeaderboardResult> ok, PlayFabFailure failed);
  void GetTitleData(const GetTitleDataRequest& request, PlayFabSuccess<GetTitleDataResult> ok,
                    PlayFabFailure failed);
  void UpdateUserData(const UpdateUserDataRequest& request, PlayFabSuccess<UpdateUserDataResult> ok,
                      PlayFabFailure failed);
  void GetUserData(const GetUserDataRequest& request, PlayFabSuccess<GetUserDataResult> ok,
                   PlayFabFailure failed);
  void GetTime(const GetTimeRequest& request, PlayFabSuccess<GetTimeResult> ok,
               PlayFabFailure failed);
  void ExecuteCloudScript(const ExecuteCloudScriptRequest& request,
                          PlayFabSuccess<ExecuteCloudScriptResult> ok, PlayFabFailure failed);

  // True once a login succeeded in this run.
  bool IsClientLoggedIn() const { return !ticket_.empty(); }
  const std::string& playFabId() const { return playfab_id_; }
  // Forgets the session ticket (the player must log in again).
  void forgetSession();
  // Returns how many calls are waiting for an answer.
  std::size_t inFlight() const { return in_flight_.size(); }

 private:
  template <typename Result>
  void post(const char* call, nlohmann::json body, bool needs_ticket, PlayFabSuccess<Result> ok,
            PlayFabFailure failed);
  template <typename Result>
  void deliver(const char* call, const platform::HttpResponse& response, PlayFabSuccess<Result>& ok,
               PlayFabFailure& failed);
  void failLater(PlayFabError error, PlayFabFailure failed);
  const OnlineSettings& current() const;
  void rememberLogin(const std::string& playfab_id, const std::string& ticket);

  platform::HttpTransport& http_;
  const OnlineSettings* fixed_;
  std::string ticket_;
  std::string playfab_id_;
  std::unordered_set<platform::HttpRequestId> in_flight_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The game's client, over the process-wide transport and settings.
PlayFabClient& playFab();
// The e-mail account's client: its own session, which the device logins of the
// other screens on playFab() never replace.
PlayFabClient& accountPlayFab();

}  // namespace quillo::online
