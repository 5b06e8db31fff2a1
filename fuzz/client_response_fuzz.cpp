// Feeds arbitrary bytes to the client's answer parser as the body of every call's
// answer: it must return a result or an error, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "online/playfab_codec.hpp"
#include "player/server_time.hpp"

using namespace quillo::online;

namespace {

template <typename R>
void decodeAs(const nlohmann::json& data) {
  auto out = PlayFabCodec::decode<R>("Fuzz", data);
  if (auto* e = std::get_if<PlayFabError>(&out)) {
    (void)e->GenerateErrorReport();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  // The first byte picks the HTTP status the answer came with.
  static constexpr long kStatus[] = {200, 200, 400, 401, 500};
  long status = kStatus[data[0] % 5];
  std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  (void)quillo::ServerTime::parseIsoUtcMs(body);
  auto envelope = PlayFabCodec::parseEnvelope("Fuzz", status, body);
  if (auto* e = std::get_if<PlayFabError>(&envelope)) {
    (void)e->GenerateErrorReport();
    return 0;
  }
  const auto& json = std::get<nlohmann::json>(envelope);
  decodeAs<LoginResult>(json);
  decodeAs<RegisterPlayFabUserResult>(json);
  decodeAs<AddUsernamePasswordResult>(json);
  decodeAs<UpdateUserTitleDisplayNameResult>(json);
  decodeAs<EmptyResult>(json);
  decodeAs<GetPlayerStatisticsResult>(json);
  decodeAs<GetLeaderboardResult>(json);
  decodeAs<GetTitleDataResult>(json);
  decodeAs<GetTimeResult>(json);
  decodeAs<ExecuteCloudScriptResult>(json);
  return 0;
}
