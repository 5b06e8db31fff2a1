#include "online/device_login.hpp"

#include <random>

#include <spdlog/spdlog.h>

#include "platform/device_id.hpp"
#include "platform/settings.hpp"

namespace quillo::online {

namespace {

int randomAvatar() {
  static std::mt19937 rng{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, 4)(rng);
}

void nameAndIdStep(PlayFabClient& client, const LoginResult& login,
                   const std::function<void(const std::string&)>& name_confirmed) {
  auto& store = platform::Settings::current().obscured();
  if (login.PlayFabId == store.getString(DeviceLogin::kPlayerReferralId)) {
    return;
  }
  std::string name = DeviceLogin::displayNameFromId(login.PlayFabId);
  client.UpdateUserTitleDisplayName(
      UpdateUserTitleDisplayNameRequest{name},
      [name_confirmed](const UpdateUserTitleDisplayNameResult& r) {
        platform::Settings::current().obscured().setString(DeviceLogin::kPlayerDisplayName,
                                                           r.DisplayName);
        if (name_confirmed) {
          name_confirmed(r.DisplayName);
        }
      },
      [](const PlayFabError& e) {
        spdlog::info("online: display name not updated: {}", e.GenerateErrorReport());
      });
  store.setString(DeviceLogin::kPlayerReferralId, login.PlayFabId);
}

void avatarStep(PlayFabClient& client, const std::function<int()>& pick) {
  auto& store = platform::Settings::current().obscured();
  if (store.getInt(DeviceLogin::kUserAvatarNum) != 0) {
    return;
  }
  int avatar = pick ? pick() : randomAvatar();
  if (avatar < 1 || avatar > 4) {
    avatar = randomAvatar();
  }
  store.setInt(DeviceLogin::kUserAvatarNum, avatar);
  client.UpdateAvatarUrl(UpdateAvatarUrlRequest{std::to_string(avatar)}, nullptr, nullptr);
}

}  // namespace

std::string DeviceLogin::displayNameFromId(const std::string& playfab_id) {
  if (playfab_id.size() <= 10) {
    return playfab_id;
  }
  return playfab_id.substr(0, playfab_id.size() - 10);
}

void DeviceLogin::run(PlayFabClient& client, Options options) {
  LoginWithAndroidDeviceIDRequest request;
  request.AndroidDeviceId =
      options.device_id.empty() ? platform::DeviceId::get() : options.device_id;
  request.CreateAccount = true;
  request.OS = "desktop";
  auto failed = std::move(options.failed);
  client.LoginWithAndroidDeviceID(
      request,
      [&client, options = std::move(options)](const LoginResult& login) {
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
