#pragma once

#include <string>

namespace quillo::wordstack {

// One kind of hint of the mode, as the scene configures it: which hint, how many
// a new player has, and what it costs.
struct HintInfo {
  static constexpr const char* kShuffle = "shuffle";
  static constexpr const char* kLetter = "letter";
  static constexpr const char* kTile = "tile";

  std::string id;
  int startAmount = 0;
  int cost = 0;
};

}  // namespace quillo::wordstack
