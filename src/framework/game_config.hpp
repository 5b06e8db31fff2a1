#pragma once

namespace quillo {

// Scene-set values of the game configuration.
struct GameConfig {
  // Font size of a board cell's letter before the cell's own scale (size / 80).
  int fontSizeInCellMainScene = 60;
  // Font size of the map's small wheel letters.
  int fontSizeInDiskSelectLevel = 40;
};

// Holds the game configuration.
struct ConfigController {
  static inline GameConfig Config;
};

}  // namespace quillo
