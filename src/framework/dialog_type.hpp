#pragma once

#include <optional>
#include <string_view>

namespace quillo {

// Every type the game opens has a template (registered by its feature); the
// ones marked unused are opened by nothing and have none.
// Every modal dialog of the game. The value is the index of the dialog's object
// template, so the numbers are fixed.
enum class DialogType {
  PromoteQuit = 0,
  UserLevel = 1,
  LeaderBoard = 2,
  Pause = 3,
  Settings = 4,
  YesNo = 5,
  Ok = 6,
  Shop = 7,
  InviteFriends = 8,
  HowtoPlay = 9,
  ExtraWord = 10,
  Win = 11,
  RewardedVideoPrize = 12,
  RateGame = 13,
  DailyReward = 14,
  EditProfile = 15,
  Account = 16,
  NoInternet = 17,
  adsProcessError = 18,
  noAdsReady = 19,
  levelInfo = 20,
  updateMenu = 21,
  updatePrize = 22,
  aboutUs = 23,
  levelExtraWord = 24,
  inviteFriendsPrize = 25,
  dataSaved = 26,
  meaningWord = 27,
  LeagueLeaderBoard = 28,
  levelLocked = 29,
  quitStory = 30,
  leagueLocked = 31,             // unused: nothing in the game opens it
  oldIran = 32,                  // unused: nothing in the game opens it
  UpdateGameToStartLeague = 33,  // unused: nothing in the game opens it
  RewardedVideoPrize30 = 34,     // unused: nothing in the game opens it
  SpinWheel = 35,
  Privacy = 36,   // what is kept where, and deleting this device's data
  Licences = 37,  // the notices of the font and the libraries the game ships
};

inline constexpr int kDialogTypeCount = 38;

// How a dialog being shown treats the one that is up.
enum class DialogShow {
  DONT_SHOW_IF_OTHERS_SHOWING = 0,
  REPLACE_CURRENT = 1,
  STACK = 2,
  SHOW_PREVIOUS = 3,
  OVER_CURRENT = 4,
};

// Returns the type's name as written in the enum ("Pause", "aboutUs").
std::string_view dialogTypeName(DialogType type);
// Returns the type with that name or value, or nothing.
std::optional<DialogType> dialogTypeFromName(std::string_view name);
std::optional<DialogType> dialogTypeFromValue(int value);

std::string_view dialogShowName(DialogShow option);

}  // namespace quillo
