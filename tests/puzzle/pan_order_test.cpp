/*
 * Tests the order in which a level's letters stand on the wheel, held as a permutation of slot
 * indexes. An order starts from a seed that depends on the level, is changed by a reshuffle, and
 * is stored per level so that it can be restored later. Restore is given the letter count and
 * returns an empty list when what was stored does not fit it.
 */
#include "puzzle/pan_order.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/random.hpp"
#include "player/prefs.hpp"
#include "support/log_capture.hpp"
#include "support/temp_data_dir.hpp"

namespace quillo {
namespace {

std::vector<std::string> letters(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(std::string(1, static_cast<char>('a' + i)));
  }
  return out;
}

TEST(PanOrder, SeededOrderIsAPermutationAndTheSameEveryTime) {
  std::set<std::vector<int>> distinct;
  for (int level = 0; level < 40; ++level) {
    for (int n = 1; n <= 7; ++n) {
      const auto order = PanOrder::Seeded(n, level);
      EXPECT_TRUE(PanOrder::IsPermutation(order, n)) << "level " << level << ", " << n;
      EXPECT_EQ(order, PanOrder::Seeded(n, level)) << "level " << level << ", " << n;
      // Only one length is collected, so that the orders differ by level and not by size. Five
      // letters have 120 possible orders.
      if (n == 5) {
        distinct.insert(order);
      }
    }
  }
  EXPECT_GT(distinct.size(), 10u) << "levels do not all share one order";
}

TEST(PanOrder, ReshuffleAlwaysChangesWhatThePlayerSees) {
  engine::Random rng;
  // A fixed seed makes the 300 rounds of each case the same on every run.
  rng.seed(11);
  struct Case {
    const char* what;
    std::vector<std::string> letters;
  };
  const Case cases[] = {
      {"two letters", letters(2)},
      {"seven letters", letters(7)},
      {"a repeated letter", {"ا", "ب", "ا"}},
      {"two pairs", {"ن", "ن", "م", "م"}},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.letters.size());
    std::vector<int> order = PanOrder::Seeded(n, 3);
    for (int i = 0; i < 300; ++i) {
      const std::vector<int> before = order;
      PanOrder::Reshuffle(order, c.letters, rng);
      ASSERT_TRUE(PanOrder::IsPermutation(order, n)) << c.what;
      ASSERT_NE(order, before) << c.what << ", round " << i;
      // Stricter than comparing the orders: with ا ب ا, swapping the first and last index gives a
      // new order but the same visible word.
      ASSERT_NE(PanOrder::PanWord(c.letters, order), PanOrder::PanWord(c.letters, before))
          << c.what << ", round " << i;
    }
  }
  // Nothing to shuffle: it returns at once.
  std::vector<int> one{0};
  PanOrder::Reshuffle(one, letters(1), rng);
  EXPECT_EQ(one, std::vector<int>{0});
  // No order can change the visible word here, so Reshuffle must settle for a new order instead of
  // trying for a new word.
  std::vector<int> same{0, 1};
  PanOrder::Reshuffle(same, {"ب", "ب"}, rng);
  EXPECT_EQ(same, (std::vector<int>{1, 0})) << "equal letters: the order still moves";
}

TEST(PanOrder, StoredOrderSurvivesARestart) {
  testsupport::TempDataDir data;
  PanOrder::Store(0, 0, 12, {2, 0, 3, 1});
  EXPECT_EQ(PanOrder::Restore(0, 0, 12, 4), (std::vector<int>{2, 0, 3, 1}));
  // Reading again after reopening shows that the order was kept in the data directory and not only
  // in memory.
  data.reopen();
  EXPECT_EQ(PanOrder::Restore(0, 0, 12, 4), (std::vector<int>{2, 0, 3, 1}));
  EXPECT_TRUE(PanOrder::Restore(0, 0, 13, 4).empty()) << "other levels keep their own";
}

TEST(PanOrder, AStoredOrderThatDoesNotFitIsIgnored) {
  testsupport::TempDataDir data;
  struct Case {
    const char* what;
    std::vector<int> stored;
  };
  const Case cases[] = {
      {"too short", {0, 1}},
      {"a repeated slot", {0, 0, 1, 2}},
      {"out of range", {0, 1, 2, 7}},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture log;
    // Written through Prefs and not through Store, so that an unusable order is what Restore
    // finds. Each one is wrong for four letters.
    Prefs::SetPanWordIndexes(0, 0, 30, c.stored);
    EXPECT_TRUE(PanOrder::Restore(0, 0, 30, 4).empty()) << c.what;
    // The message counts levels from one, so index 30 appears as 31.
    EXPECT_TRUE(log.contains("stored wheel order of level 31")) << c.what;
  }
}

}  // namespace
}  // namespace quillo
