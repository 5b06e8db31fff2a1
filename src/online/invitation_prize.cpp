#include "online/invitation_prize.hpp"

#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>

#include "framework/dialog_controller.hpp"
#include "framework/sound.hpp"
#include "online/playfab_client.hpp"
#include "online/startup_sign_in.hpp"
#include "platform/settings.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"

namespace quillo::online {

std::int32_t InvitationPrize::Settle(std::int32_t invited_friends) {
  auto& store = platform::Settings::current().obscured();
  const std::int32_t paid = std::max(0, store.getInt(kPaidKey));
  if (invited_friends <= paid) {
    return 0;
  }
  const std::int32_t multiplier =
      StartupSignIn::instance ? std::max(0, StartupSignIn::instance->referralMultiplier) : 1;
  const std::int64_t prize = static_cast<std::int64_t>(invited_friends - paid) *
                             std::max(0, CurrencyHandler::GetReferralPrizeMount()) * multiplier;
  const auto coins = static_cast<std::int32_t>(std::min<std::int64_t>(prize, 1'000'000));
  // Counted as paid before the coins move, in its own commit: a game killed in
  // between loses this prize rather than paying it twice.
  store.setInt(kPaidKey, invited_friends);
  platform::Settings::current().commitPending();
  if (coins <= 0) {
    return 0;
  }
  if (!CurrencyController::GrantCoins(coins)) {
    spdlog::warn("invite: the coin check failed; the prize for {} friends is not paid",
                 invited_friends - paid);
    return 0;
  }
  spdlog::info("invite: {} coins for {} new invited friends", coins, invited_friends - paid);
  lastPrize = coins;
  return coins;
}

void InvitationPrizeCheck::awake() {
  token_ = engine::Inspector::shared().addStateProvider([st = state_](nlohmann::json& state) {
    state["invite_prize"] = {
        {"checked", st->answered}, {"friends", st->friends}, {"paid", st->paid}};
  });
}

void InvitationPrizeCheck::update() {
  if (state_->asked || !playFab().IsClientLoggedIn()) {
    return;
  }
  state_->asked = true;
  GetPlayerStatisticsRequest request;
  request.StatisticNames = {InvitationPrize::kInvitedFriendsStat};
  playFab().GetPlayerStatistics(
      request,
      [st = state_](const GetPlayerStatisticsResult& r) {
        std::int32_t friends = 0;
        for (const StatisticValue& v : r.Statistics) {
          if (v.StatisticName == InvitationPrize::kInvitedFriendsStat) {
            friends = v.Value;
          }
        }
        st->answered = true;
        st->friends = friends;
        st->paid = InvitationPrize::Settle(friends);
        if (st->paid > 0 && st->alive && DialogController::instance) {
          Sound::Effect(Sound::Others::prizeCoin);
          DialogController::instance->ShowDialog(DialogType::inviteFriendsPrize, DialogShow::STACK);
        }
      },
      [st = state_](const PlayFabError& e) {
        st->answered = true;
        spdlog::info("invite: invited friends not read: {}", e.GenerateErrorReport());
      });
}

}  // namespace quillo::online
