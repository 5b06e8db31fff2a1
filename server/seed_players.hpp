#pragma once

#include <cstdint>
#include <string>

#include "store.hpp"

namespace quillo::devserver {

// Overall and league statistics of the game's boards.
inline constexpr const char* kOverallStat = "PlayerHighScore";
inline constexpr const char* kLeagueStat = "PlayerLeagueScore";

// Adds `count` made-up players with Persian names, one of the four avatars and
// scores on both boards, so boards can be looked at without real players. The
// same seed makes the same players; a name already taken gets a number added.
// Returns how many were created.
int seedPlayers(Store& store, int count, std::uint32_t seed);

}  // namespace quillo::devserver
