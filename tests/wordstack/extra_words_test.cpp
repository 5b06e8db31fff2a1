/*
 * Checks that an extra-word list becomes a set of trimmed words, and that a missing list gives an
 * empty set.
 */
#include "wordstack/extra_words.hpp"

#include <gtest/gtest.h>

namespace {

using quillo::wordstack::loadExtraWords;
using quillo::wordstack::parseExtraWords;
using quillo::wordstack::TextAsset;

TEST(ExtraWordsTest, OneTrimmedWordPerLineDuplicatesCollapse) {
  // Five lines hold text and میز fills two, leaving four words.
  const auto words = parseExtraWords("خانه\r\nمیز\nمیز\n  در \n\nآب");
  EXPECT_EQ(words, (std::unordered_set<std::string>{"خانه", "میز", "در", "آب"}));
}

TEST(ExtraWordsTest, AbsentListIsEmpty) {
  EXPECT_TRUE(loadExtraWords(std::nullopt).empty());
  EXPECT_TRUE(loadExtraWords(TextAsset::fromFile("/nonexistent/extra_words.txt")).empty());
}

}  // namespace
