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
#include "player/game_data_controller.hpp"

namespace quillo::online {

std::int32_t InvitationPrize::LevelsPlayed() {
  return GameDataController::instance
             ? std::max(0, GameDataController::instance->lastLevelCompletedNumber.get())
             : 0;
}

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
    state["invite_prize"] = {{"checked", st->answered},
                             {"friends", st->friends},
                             {"paid", st->paid},
                             {"levels_reported", st->levels_reported}};
  });
}

void InvitationPrizeCheck::update() {
  if (state_->asked || !playFab().IsClientLoggedIn()) {
    return;
  }
  state_->asked = true;
  const std::int32_t levels = InvitationPrize::LevelsPlayed();
  if (levels <= 0) {
    askFriends(state_);
    return;
  }
  ExecuteCloudScriptRequest report;
  report.FunctionName = "ReportLevelsPlayed";
  report.FunctionParameter = {{"levels", levels}};
  playFab().ExecuteCloudScript(
      report,
      [st = state_, levels](const ExecuteCloudScriptResult& r) {
        if (r.FunctionResult.is_object() && r.FunctionResult.value("stored", false)) {
          st->levels_reported = levels;
        } else {
          spdlog::info("invite: levels played not stored: {}", r.FunctionResult.dump());
        }
        askFriends(st);
      },
      [st = state_](const PlayFabError& e) {
        spdlog::info("invite: levels played not sent: {}", e.GenerateErrorReport());
        askFriends(st);
      });
}

void InvitationPrizeCheck::askFriends(const std::shared_ptr<Shared>& st_in) {
  GetPlayerStatisticsRequest request;
  request.StatisticNames = {InvitationPrize::kInvitedFriendsStat};
  playFab().GetPlayerStatistics(
      request,
      [st = st_in](const GetPlayerStatisticsResult& r) {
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
      [st = st_in](const PlayFabError& e) {
        st->answered = true;
        spdlog::info("invite: invited friends not read: {}", e.GenerateErrorReport());
      });
}

}  // namespace quillo::online
