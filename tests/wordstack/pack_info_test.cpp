/*
 * Checks that levels get consecutive numbers across packs, including a pack with no levels.
 */
#include "wordstack/pack_info.hpp"

#include <gtest/gtest.h>

namespace {

using quillo::wordstack::numberPacks;
using quillo::wordstack::PackInfo;
using quillo::wordstack::TextAsset;

TEST(PackInfoTest, PacksAreNumberedConsecutivelyFromOne) {
  std::vector<PackInfo> packs(4);
  const int sizes[] = {3, 0, 1, 2};
  for (std::size_t p = 0; p < packs.size(); ++p) {
    for (int i = 0; i < sizes[p]; ++i) {
      packs[p].levelFiles.push_back(TextAsset::fromText("l", "h\nw"));
    }
  }
  numberPacks(packs);
  // Sizes 3, 0, 1 and 2 give these ranges. The empty pack ends one below its start, 4 to 3, so it
  // uses no number and the next pack starts at 4 too.
  const int want[][2] = {{1, 3}, {4, 3}, {4, 4}, {5, 6}};
  for (std::size_t p = 0; p < packs.size(); ++p) {
    EXPECT_EQ(packs[p].FromLevelNumber, want[p][0]) << "pack " << p;
    EXPECT_EQ(packs[p].ToLevelNumber, want[p][1]) << "pack " << p;
    ASSERT_EQ(packs[p].LevelDatas.size(), static_cast<std::size_t>(sizes[p]));
    for (int i = 0; i < sizes[p]; ++i) {
      EXPECT_EQ(packs[p].LevelDatas[static_cast<std::size_t>(i)].levelNumber, want[p][0] + i);
    }
  }
}

}  // namespace
