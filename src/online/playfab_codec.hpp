#pragma once

#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "online/playfab_models.hpp"

namespace quillo::online {

// Turns request records into request bodies and answers into result records.
// Decoding never throws: anything that is not the documented shape becomes a
// PlayFabError ("JsonParseError" when the answer cannot be read at all).
class PlayFabCodec {
 public:
  static nlohmann::json encode(const LoginWithAndroidDeviceIDRequest& r,
                               const std::string& title_id);
  static nlohmann::json encode(const LoginWithEmailAddressRequest& r, const std::string& title_id);
  static nlohmann::json encode(const LoginWithCustomIDRequest& r, const std::string& title_id);
  static nlohmann::json encode(const LinkCustomIDRequest& r);
  static nlohmann::json encode(const UnlinkCustomIDRequest& r);
  static nlohmann::json encode(const RegisterPlayFabUserRequest& r, const std::string& title_id);
  static nlohmann::json encode(const AddUsernamePasswordRequest& r);
  static nlohmann::json encode(const UpdateUserTitleDisplayNameRequest& r);
  static nlohmann::json encode(const UpdateAvatarUrlRequest& r);
  static nlohmann::json encode(const UpdatePlayerStatisticsRequest& r);
  static nlohmann::json encode(const GetPlayerStatisticsRequest& r);
  static nlohmann::json encode(const GetLeaderboardRequest& r);
  static nlohmann::json encode(const GetLeaderboardAroundPlayerRequest& r);
  static nlohmann::json encode(const GetTitleDataRequest& r);
  static nlohmann::json encode(const GetTimeRequest& r);
  static nlohmann::json encode(const UpdateUserDataRequest& r);
  static nlohmann::json encode(const GetUserDataRequest& r);
  static nlohmann::json encode(const ExecuteCloudScriptRequest& r);

  // Reads the envelope: its "data" on success, otherwise the error it reports.
  // The envelope's code wins over the HTTP status (errors may come as HTTP 200).
  static std::variant<nlohmann::json, PlayFabError> parseEnvelope(std::string_view call,
                                                                  long http_status,
                                                                  std::string_view body);

  // Decodes a call's data into its result record.
  template <typename Result>
  static std::variant<Result, PlayFabError> decode(std::string_view call,
                                                   const nlohmann::json& data);

  // Makes a local error (no usable answer).
  static PlayFabError localError(std::string_view call, LocalError kind, std::string message,
                                 int http_code = 0);
};

}  // namespace quillo::online
