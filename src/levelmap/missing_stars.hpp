#pragma once

#include "player/level_stars.hpp"

namespace quillo {

class GameDataController;

// Writes the star count of every level before the frontier that has a score in
// the record but no stored stars (settings lost while the save file survived),
// computed from the score as the puzzle would. Returns how many were written.
int RebuildMissingStars(const GameDataController& game);

}  // namespace quillo
