#include "framework/dialog_type.hpp"

#include <array>

namespace quillo {
namespace {

constexpr std::array<std::string_view, kDialogTypeCount> kNames = {
    "PromoteQuit",
    "UserLevel",
    "LeaderBoard",
    "Pause",
    "Settings",
    "YesNo",
    "Ok",
    "Shop",
    "InviteFriends",
    "HowtoPlay",
    "ExtraWord",
    "Win",
    "RewardedVideoPrize",
    "RateGame",
    "DailyReward",
    "EditProfile",
    "Account",
    "NoInternet",
    "adsProcessError",
    "noAdsReady",
    "levelInfo",
    "updateMenu",
    "updatePrize",
    "aboutUs",
    "levelExtraWord",
    "inviteFriendsPrize",
    "dataSaved",
    "meaningWord",
    "LeagueLeaderBoard",
    "levelLocked",
    "quitStory",
    "leagueLocked",
    "oldIran",
    "UpdateGameToStartLeague",
    "RewardedVideoPrize30",
    "SpinWheel",
    "Privacy",
    "Licences",
};

}  // namespace

std::string_view dialogTypeName(DialogType type) {
  auto i = static_cast<int>(type);
  return i >= 0 && i < kDialogTypeCount ? kNames[static_cast<std::size_t>(i)] : "Unknown";
}

std::optional<DialogType> dialogTypeFromValue(int value) {
  if (value < 0 || value >= kDialogTypeCount) {
    return std::nullopt;
  }
  return static_cast<DialogType>(value);
}

// An exact, case-sensitive search: "Pause" is found at index 3 and gives that type, while "pause"
// gives nothing.
std::optional<DialogType> dialogTypeFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) {
      return static_cast<DialogType>(i);
    }
  }
  return std::nullopt;
}

std::string_view dialogShowName(DialogShow option) {
  switch (option) {
    case DialogShow::DONT_SHOW_IF_OTHERS_SHOWING:
      return "DONT_SHOW_IF_OTHERS_SHOWING";
    case DialogShow::REPLACE_CURRENT:
      return "REPLACE_CURRENT";
    case DialogShow::STACK:
      return "STACK";
    case DialogShow::SHOW_PREVIOUS:
      return "SHOW_PREVIOUS";
    case DialogShow::OVER_CURRENT:
      return "OVER_CURRENT";
  }
  return "Unknown";
}

}  // namespace quillo
