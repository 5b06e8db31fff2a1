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

// Where the game's store page is: the address of the store's details page and
// the game's package id after it. Build settings; the defaults are the game's.
struct StoreLinkSettings {
  static inline std::string storePageAddress = "https://cafebazaar.ir/app/";
  static inline std::string androidPackageID = "ir.quillo.wordgame";
  // Returns the store page of the game.
  static std::string GamePage() { return storePageAddress + androidPackageID; }
};

namespace CUtils {

inline constexpr const char* kRateGameKey = "rate_game";

// Opens the game's store page for a rating and records that the player rated.
void RateGame();
// True once the player has rated (wrapper key "rate_game" holds 1).
bool IsGameRated();
void SetRateGame();

}  // namespace CUtils
}  // namespace quillo
