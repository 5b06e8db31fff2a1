#include <string>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "backend.hpp"
#include "title_day.hpp"

namespace quillo::devserver {

using nlohmann::json;

namespace {
// More levels than the game has is not a report of play.
constexpr std::int64_t kMaxLevelsPlayed = 100000;
}  // namespace

void Backend::creditInvitations(std::int64_t inviter_row) {
  const std::int64_t today = localDayNumber(nowUtcSec(), zoneOffsetMinutes());
  auto credited =
      store_.creditInvitations(inviter_row, kLevelsPlayedStat, options_.invitation_levels, today,
                               options_.invitation_daily_limit, kInvitedFriendsStat);
  if (!credited) {
    spdlog::warn("devserver: invitations of a player not counted; tried again at their next look");
  } else if (*credited > 0) {
    spdlog::info("devserver: {} invited friends counted for a player", *credited);
  }
}

json Backend::redeemInvitation(const json& req, const Session& s, json result) {
  // Like every script's own failure, a refusal comes back in a successful envelope.
  auto refuse = [&result](const std::string& why) {
    result["FunctionResult"] = {{"redeemed", false}, {"reason", why}};
    result["Logs"].push_back({{"Level", "Info"}, {"Message", why}});
    return result;
  };
  auto param = req.find("FunctionParameter");
  if (param == req.end() || !param->is_object() || !param->contains("code") ||
      !(*param)["code"].is_string()) {
    return refuse("bad_request");
  }
  const std::string code = (*param)["code"].get<std::string>();
  if (code.empty() || code.size() > 64) {
    return refuse("unknown_code");
  }
  auto inviter = store_.playerById(code);
  if (!inviter) {
    return refuse("unknown_code");
  }
  if (inviter->row == s.row) {
    return refuse("own_code");
  }
  // The game sends the levels played so far, so a friend who already played
  // enough counts at once.
  if (auto levels = param->find("levels"); levels != param->end() && levels->is_number_integer() &&
                                           levels->get<std::int64_t>() > 0 &&
                                           levels->get<std::int64_t>() <= kMaxLevelsPlayed) {
    store_.updateStatistics(
        s.row, {{kLevelsPlayedStat, static_cast<std::int32_t>(levels->get<std::int64_t>()),
                 std::nullopt}});
  }
  // One row per friend: the database's key decides, whatever number of calls
  // race on however many instances.
  switch (store_.redeemInvitation(s.row, inviter->row, static_cast<std::int64_t>(nowUtcSec()))) {
    case Store::RedeemResult::Redeemed:
      break;
    case Store::RedeemResult::AlreadyRedeemed:
      return refuse("already_redeemed");
    case Store::RedeemResult::Failed:
      return refuse("not_saved");
  }
  // The friend may have played enough already.
  creditInvitations(inviter->row);
  result["FunctionResult"] = {{"redeemed", true}, {"levelsNeeded", options_.invitation_levels}};
  return result;
}

json Backend::reportLevelsPlayed(const json& req, const Session& s, json result) {
  auto param = req.find("FunctionParameter");
  const json* levels = nullptr;
  if (param != req.end() && param->is_object()) {
    if (auto it = param->find("levels"); it != param->end() && it->is_number_integer()) {
      levels = &*it;
    }
  }
  if (levels == nullptr || levels->get<std::int64_t>() < 0 ||
      levels->get<std::int64_t>() > kMaxLevelsPlayed) {
    result["FunctionResult"] = {{"stored", false}, {"reason", "bad_request"}};
    return result;
  }
  const auto value = static_cast<std::int32_t>(levels->get<std::int64_t>());
  if (store_.updateStatistics(s.row, {{kLevelsPlayedStat, value, std::nullopt}}) !=
      Store::StatResult::Ok) {
    result["FunctionResult"] = {{"stored", false}, {"reason", "not_saved"}};
    return result;
  }
  if (value >= options_.invitation_levels) {
    if (auto inviter = store_.inviterOf(s.row)) {
      creditInvitations(*inviter);
    }
  }
  result["FunctionResult"] = {{"stored", true}};
  return result;
}

}  // namespace quillo::devserver
