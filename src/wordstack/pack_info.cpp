/*
 * Gives packs consecutive global level numbers and rebuilds their level data from scratch, so
 * numbering them again leaves no entries from an earlier run.
 */
#include "wordstack/pack_info.hpp"

namespace quillo::wordstack {

void numberPacks(std::vector<PackInfo>& packs) {
  int next = 1;
  for (auto& pack : packs) {
    pack.FromLevelNumber = next;
    pack.ToLevelNumber = next + static_cast<int>(pack.levelFiles.size()) - 1;
    pack.LevelDatas.clear();
    pack.LevelDatas.reserve(pack.levelFiles.size());
    for (const auto& file : pack.levelFiles) {
      pack.LevelDatas.emplace_back(file, next);
      ++next;
    }
  }
}

}  // namespace quillo::wordstack
