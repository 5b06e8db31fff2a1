// Feeds arbitrary bytes to the dev server's request handling (JSON parsing,
// field checks, the calls themselves on an in-memory database): every answer
// must be a JSON envelope, and nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "backend.hpp"
#include "store.hpp"

using namespace quillo::devserver;

namespace {

const char* const kCalls[] = {
    "LoginWithAndroidDeviceID",
    "LoginWithCustomID",
    "LoginWithEmailAddress",
    "RegisterPlayFabUser",
    "AddUsernamePassword",
    "UpdateUserTitleDisplayName",
    "UpdateAvatarUrl",
    "UpdatePlayerStatistics",
    "GetPlayerStatistics",
    "GetLeaderboard",
    "GetLeaderboardAroundPlayer",
    "GetTitleData",
    "GetTime",
    "ExecuteCloudScript",
    "NoSuchCall",
};

struct World {
  std::unique_ptr<Store> store;
  std::unique_ptr<Backend> backend;
  std::string ticket;

  World() {
    spdlog::set_level(spdlog::level::off);
    std::string error;
    store = Store::open(":memory:", error);
    if (!store) {
      std::abort();
    }
    BackendOptions options;
    options.password_iterations = 1;  // hashing cost is not what is fuzzed
    options.title_data = {{"A", "1"}};
    backend = std::make_unique<Backend>(*store, options);
    auto login = backend->handle("LoginWithAndroidDeviceID",
                                 R"({"AndroidDeviceId":"fuzz","CreateAccount":true})",
                                 "application/json", "", false);
    ticket = nlohmann::json::parse(login.body)["data"]["SessionTicket"];
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  if (size < 1) {
    return 0;
  }
  std::uint8_t selector = data[0];
  const char* call = kCalls[(selector & 0x0f) % (sizeof kCalls / sizeof kCalls[0])];
  bool with_ticket = (selector & 0x10) == 0;
  bool as_success = (selector & 0x20) != 0;
  const char* type = (selector & 0x40) ? "text/plain" : "application/json";
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  auto reply = world.backend->handle(call, body, type, with_ticket ? world.ticket : "", as_success);
  auto envelope = nlohmann::json::parse(reply.body, nullptr, false);
  if (envelope.is_discarded() || !envelope.is_object() || !envelope.contains("code")) {
    std::abort();  // every answer must be the backend's envelope
  }
  return 0;
}
