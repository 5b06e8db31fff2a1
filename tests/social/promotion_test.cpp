/*
 * Pins the score-to-level table of PromotionLevel and the ten level nicknames of
 * PromotionNickname, including inputs outside both ranges.
 */
#include "social/promotion.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

using quillo::social::PromotionLevel;
using quillo::social::PromotionNickname;

TEST(PromotionTest, EachThresholdStartsTheNextLevel) {
  // Scores sit on both sides of each threshold: 99 is still level 1 and 100 is level 2. Negative
  // scores stay at level 1, and two billion stays at 10.
  const std::pair<std::int32_t, int> cases[] = {
      {-5, 1},   {0, 1},    {99, 1},    {100, 2},   {299, 2},   {300, 3},    {799, 3},
      {800, 4},  {1499, 4}, {1500, 5},  {2999, 5},  {3000, 6},  {4999, 6},   {5000, 7},
      {8999, 7}, {9000, 8}, {12999, 8}, {13000, 9}, {16999, 9}, {17000, 10}, {2000000000, 10},
  };
  for (auto [score, level] : cases) {
    EXPECT_EQ(PromotionLevel(score), level) << score;
  }
}

TEST(PromotionTest, TenDistinctNicknamesAndOutOfRangeLevelsClamp) {
  // The set drops duplicates, so its size reaches 10 only if no two levels share a nickname.
  std::set<std::string> seen;
  for (int level = 1; level <= 10; ++level) {
    EXPECT_FALSE(PromotionNickname(level).empty());
    seen.emplace(PromotionNickname(level));
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(PromotionNickname(0), PromotionNickname(1));
  EXPECT_EQ(PromotionNickname(11), PromotionNickname(10));
}

}  // namespace
