#pragma once

#include <string>
#include <vector>

#include "wordstack/level_data.hpp"
#include "wordstack/text_asset.hpp"

namespace quillo::wordstack {

// A pack of word-stack levels: its display name, its level files in order, and
// the global level numbers it covers once the packs are numbered.
struct PackInfo {
  std::string displayName;
  std::vector<TextAsset> levelFiles;
  int FromLevelNumber = 0;
  int ToLevelNumber = -1;
  std::vector<LevelData> LevelDatas;
};

// Numbers the packs consecutively from level 1 and makes each pack's LevelDatas
// from its files: a pack of n files covers From .. From + n - 1, the next pack
// starts one after (an empty pack covers nothing and takes no number).
void numberPacks(std::vector<PackInfo>& packs);

}  // namespace quillo::wordstack
