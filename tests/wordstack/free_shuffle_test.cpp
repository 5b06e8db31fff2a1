#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wordstack/board_creator.hpp"
#include "wordstack/board_ops.hpp"
#include "wordstack/content.hpp"

namespace quillo::wordstack {
namespace {

constexpr int kShufflePrice = 50;

// A careless player always takes the first word it can read. On some boards
// that leaves no readable word; the way on must then be a free shuffle whose
// new board can be read, so that no player is ever stuck, coins or not.
TEST(FreeShuffle, AGreedyPlayerClearsEveryShippedLevelWithoutPayingForADeadBoard) {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  ASSERT_TRUE(dir) << "QUILLO_ASSET_DIR is not set";
  auto packs = loadPacks(dir);
  ASSERT_FALSE(packs.empty());
  int levels = 0;
  int went_dead = 0;
  for (auto& pack : packs) {
    for (auto& level : pack.LevelDatas) {
      SCOPED_TRACE("level " + std::to_string(level.levelNumber));
      std::vector<std::string> unfound = level.Words();
      const BoardSize size = preferredBoardSize(level);
      auto seed = static_cast<std::uint64_t>(level.levelNumber);
      auto board = BoardCreator::Create(unfound, size.rows, size.cols, seed);
      ASSERT_TRUE(board);
      bool dead_once = false;
      for (int shuffles = 0; !unfound.empty();) {
        const auto readable = findSelectableWords(*board, unfound);
        if (readable.empty()) {
          dead_once = true;
          EXPECT_TRUE(isDeadBoard(*board, unfound));
          EXPECT_EQ(shufflePrice(*board, unfound, kShufflePrice), 0) << "a dead board is free";
          ASSERT_LT(++shuffles, 10);
          // What the shuffle makes: the words left, on a board of the same size.
          board = BoardCreator::Create(unfound, board->rows, board->cols, seed * 977 + shuffles);
          ASSERT_TRUE(board);
          ASSERT_FALSE(findSelectableWords(*board, unfound).empty())
              << "a shuffled board can always be read";
          continue;
        }
        EXPECT_EQ(shufflePrice(*board, unfound, kShufflePrice), kShufflePrice)
            << "a board that can be read pays for its shuffle";
        const SelectableWord& take = readable.front();
        removeWord(*board, take.cells());
        std::erase(unfound, take.word);
      }
      went_dead += dead_once ? 1 : 0;
      ++levels;
    }
  }
  EXPECT_GE(levels, 200);
  // The careless order does kill boards; otherwise this test shows nothing.
  EXPECT_GT(went_dead, 0);
  RecordProperty("dead_levels", went_dead);
  std::printf("a greedy player met a dead board on %d of %d levels\n", went_dead, levels);
}

}  // namespace
}  // namespace quillo::wordstack
