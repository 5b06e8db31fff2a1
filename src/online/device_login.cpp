#include "online/device_login.hpp"

#include <random>

#include <spdlog/spdlog.h>

#include "platform/device_id.hpp"
#include "player/currency_handler.hpp"
#include "text/digits.hpp"

namespace quillo::online {

namespace {

int randomAvatar() {
  static std::mt19937 rng{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, 4)(rng);
}

void nameAndIdStep(PlayFabClient& client, const LoginResult& login,
                   const std::function<void(const std::string&)>& name_confirmed) {
  // The stored id marks this account as already handled, so the name is sent only when a different
  // id logs in.
  if (login.PlayFabId == CurrencyHandler::GetPlayerReferral()) {
    return;
  }
  std::string name = DeviceLogin::displayNameFromId(login.PlayFabId);
  client.UpdateUserTitleDisplayName(
      UpdateUserTitleDisplayNameRequest{name},
      [name_confirmed](const UpdateUserTitleDisplayNameResult& r) {
        CurrencyHandler::SetPlayerDisplayName(r.DisplayName);
        if (name_confirmed) {
          name_confirmed(r.DisplayName);
        }
      },
      [](const PlayFabError& e) {
        spdlog::info("online: display name not updated: {}", e.GenerateErrorReport());
      });
  CurrencyHandler::SetPlayerReferral(login.PlayFabId);
}

void avatarStep(PlayFabClient& client, const std::function<int()>& pick) {
  // Zero means no avatar has been chosen yet.
  if (CurrencyHandler::GetUserAvatarNum() != 0) {
    return;
  }
  int avatar = pick ? pick() : randomAvatar();
  // A caller's pick outside 1 to 4 is replaced by a random one, so the stored number stays in
  // range.
  if (avatar < 1 || avatar > 4) {
    avatar = randomAvatar();
  }
  CurrencyHandler::SetUserAvatarNum(avatar);
  client.UpdateAvatarUrl(UpdateAvatarUrlRequest{std::to_string(avatar)}, nullptr, nullptr);
}

}  // namespace

std::string DeviceLogin::displayNameFromId(const std::string& playfab_id) {
  if (playfab_id.empty()) {
    return {};
  }
  // FNV-1a: stable across builds and machines, unlike std::hash.
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : playfab_id) {
    h = (h ^ c) * 1099511628211ull;
  }
  return "بازیکن " + text::displayNumber(static_cast<std::int64_t>(100000 + h % 900000));
}

std::string DeviceLogin::shownName(const std::string& chosen, const std::string& playfab_id) {
  if (!chosen.empty()) {
    return chosen;
  }
  std::string fallback = displayNameFromId(playfab_id);
  return fallback.empty() ? std::string("بازیکن") : fallback;
}

void DeviceLogin::run(PlayFabClient& client, Options options) {
  LoginWithAndroidDeviceIDRequest request;
  request.AndroidDeviceId =
      options.device_id.empty() ? platform::DeviceId::get() : options.device_id;
  request.CreateAccount = true;
  request.OS = "desktop";
  // Taken out first, because `options` is moved into the success callback below.
  auto failed = std::move(options.failed);
  // The callback holds the client by reference, so the client must outlive the login call.
  client.LoginWithAndroidDeviceID(
      request,
      [&client, options = std::move(options)](const LoginResult& login) {
        // Steps run in the order the caller listed them.
        for (LoginStep step : options.steps) {
          if (step == LoginStep::NameAndId) {
            nameAndIdStep(client, login, options.name_confirmed);
          } else {
            avatarStep(client, options.pick_avatar);
          }
        }
        if (options.next) {
          options.next(login);
        }
      },
      std::move(failed));
}

}  // namespace quillo::online
