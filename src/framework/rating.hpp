#pragma once

#include <functional>
#include <string>

namespace quillo {

// Work the game hands to the platform around store links; its hook runs before
// the store page opens, when one is set.
struct JobWorker {
  static inline JobWorker* instance = nullptr;
  std::function<void()> onLink2Store;
};

// Where the market pages are: the address of an app's details page (the
// package id follows it), of a maker's page (the maker's id follows it), and
// the other store's details page (query key "id"). Settings: the online
// settings file may replace every one at start-up; these are the defaults.
struct StoreLinkSettings {
  static inline std::string storePageAddress = "https://cafebazaar.ir/app/";
  static inline std::string developerPageAddress = "https://cafebazaar.ir/developer/";
  static inline std::string googlePlayAddress = "https://play.google.com/store/apps/details?id=";
  static inline std::string androidPackageID = "ir.quillo.wordgame";
  static inline std::string developerID = "quillo";
  // Returns the store page of the game.
  static std::string GamePage() { return storePageAddress + androidPackageID; }
};

// The market buttons. On a phone each starts the market app; here each opens
// the page's address through the URL opener (a headless run only logs it).
namespace CafeIntent {
// The app's page (plays the button sound).
void OpenAPP(const std::string& packageName);
// The app's page to leave a rating (plays the button sound).
void Like(const std::string& packageName);
// The maker's page.
void OpenDeveloperWeb(const std::string& developerName);
// The app's page in the other store.
void RateGameGooglePlay(const std::string& packageName);
}  // namespace CafeIntent

namespace CUtils {

inline constexpr const char* kRateGameKey = "rate_game";

// Opens the game's store page for a rating and records that the player rated.
void RateGame();
// True once the player has rated (wrapper key "rate_game" holds 1).
bool IsGameRated();
void SetRateGame();

}  // namespace CUtils
}  // namespace quillo
