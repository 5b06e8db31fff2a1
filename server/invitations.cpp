/*
 * Redeems an invitation code, which is the playfab_id of the player who invited. The request is
 * checked step by step, and each refusal returns early with its reason in both FunctionResult and
 * Logs. When the checks pass, the caller's own statistic is marked as redeemed, then the inviter's
 * is written.
 */
#include <string>

#include <nlohmann/json.hpp>

#include "backend.hpp"

namespace quillo::devserver {

using nlohmann::json;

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
  for (const StatValue& v : store_.statistics(s.row, {kInvitationRedeemedStat})) {
    if (v.value > 0) {
      return refuse("already_redeemed");
    }
  }
  if (store_.updateStatistics(s.row, {{kInvitationRedeemedStat, 1, std::nullopt}}) !=
      Store::StatResult::Ok) {
    return refuse("not_saved");
  }
  // Writes the value 1, not a new total: under the 'Sum' aggregation 4 becomes 5, while the
  // default 'Last' would leave 1.
  if (store_.updateStatistics(inviter->row, {{kInvitedFriendsStat, 1, std::nullopt}}) !=
      Store::StatResult::Ok) {
    return refuse("not_saved");
  }
  result["FunctionResult"] = {{"redeemed", true}};
  return result;
}

}  // namespace quillo::devserver
