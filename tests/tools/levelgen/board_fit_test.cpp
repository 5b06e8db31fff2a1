/*
 * Checks how a board's words are arranged in rows and columns of letter cells, and whether the
 * result is large enough to read and stays inside the board. The tests pass in word lengths only,
 * compare the computed layout with numbers worked out by hand, and then hand layouts to the fit
 * check. They share no state, so each can run alone.
 */
#include "board_fit.hpp"

#include <gtest/gtest.h>

namespace bf = quillo::levelgen::board_fit;

namespace {

std::vector<std::size_t> lengths(std::initializer_list<std::size_t> l) {
  return l;
}

TEST(BoardFit, ColumnsAndRowsFollowTheWordCount) {
  struct Case {
    const char* what;
    std::size_t words;
    int cols;
    int rows;
  } cases[] = {
      {"one word", 1, 1, 1},
      {"seven words stay in one column", 7, 1, 7},
      {"eight words make two columns of four", 8, 2, 4},
      {"nine words: five rows on the right", 9, 2, 5},
      {"ten words", 10, 2, 5},
  };
  for (const auto& c : cases) {
    // The words are all four letters long, so only their number can change the columns and rows.
    const auto layout = bf::layout(std::vector<std::size_t>(c.words, 4), 1000, 700);
    EXPECT_EQ(layout.numCol, c.cols) << c.what;
    EXPECT_EQ(layout.numRow, c.rows) << c.what;
    ASSERT_EQ(layout.rows.size(), c.words) << c.what;
  }
}

TEST(BoardFit, NineWordsPutFiveOnTheRightAndFourOnTheLeft) {
  const auto layout = bf::layout(std::vector<std::size_t>(9, 3), 1000, 700);
  for (std::size_t k = 0; k < 9; ++k) {
    // The first five rows fill column 0 and the last four column 1, so the odd word goes to the
    // right-hand column.
    EXPECT_EQ(layout.rows[k].column, k < 5 ? 0 : 1) << "row " << k;
  }
  // Column 0 stands on the right.
  EXPECT_GT(layout.rows[0].x, layout.rows[5].x);
}

TEST(BoardFit, TwoColumnCellSizeComesFromTheLastWordOfEachColumn) {
  // T = 4 + 5 = 9, units = 9 + 7 * 0.08 + 0.4 = 9.96.
  const auto layout = bf::layout(lengths({3, 3, 3, 4, 4, 4, 5, 5}), 1000, 500);
  // Eight words split four and four, so the last words are rows 3 and 7, with 4 and 5 letters.
  // They have 3 + 4 = 7 gaps of 0.08 cells, and the cell comes out at about 100.4.
  EXPECT_NEAR(layout.cellSize, 1000 / 9.96, 1e-9);
  EXPECT_FALSE(layout.hasLongLine);
}

TEST(BoardFit, LongSingleColumnWordIsLimitedByTheWidth) {
  const auto layout = bf::layout(lengths({3, 12}), 1000, 700);
  EXPECT_TRUE(layout.hasLongLine);
  // Twelve cells and eleven gaps make 12.88 units, so the cell is about 77.6.
  EXPECT_NEAR(layout.cellSize, 1000 / (12 + 11 * 0.08), 1e-9);
  // The rows spread over the height instead of hugging the bottom.
  EXPECT_GT(layout.rows[1].y, 0.4 * layout.cellSize);
}

TEST(BoardFit, RowWidthCountsTheGapsBetweenCells) {
  // Four cells of 100 and three gaps of 8; a single cell has no gap.
  EXPECT_DOUBLE_EQ(bf::lineWidth(4, 100), 424);
  EXPECT_DOUBLE_EQ(bf::lineWidth(1, 100), 100);
}

TEST(BoardFit, SingleColumnRowsAreCentredTopRowFirst) {
  const auto layout = bf::layout(lengths({2, 3, 4}), 1000, 700);
  for (const auto& row : layout.rows) {
    EXPECT_NEAR(row.x + row.width / 2, 500, 1e-9);
  }
  // y grows upwards, so the first word has the largest value.
  EXPECT_GT(layout.rows[0].y, layout.rows[1].y);
  EXPECT_GT(layout.rows[1].y, layout.rows[2].y);
}

TEST(BoardFit, FitRejectsUnreadableCellsAndAcceptsGameSizes) {
  struct Case {
    const char* what;
    std::vector<std::size_t> lengths;
    bool fits;
  } cases[] = {
      {"a first level", {2, 3}, true},
      {"seven long words in one column", {5, 5, 6, 6, 7, 7, 7}, true},
      {"ten words up to seven letters", {3, 3, 3, 4, 4, 4, 5, 5, 6, 7}, true},
      {"two columns ending in twelve-letter words are too small to read",
       {3, 3, 3, 12, 4, 4, 4, 12},
       false},
      {"no words", {}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bf::fitsPuzzleBoard(c.lengths), c.fits) << c.what;
  }
}

TEST(BoardFit, FitRejectsRowsOutsideTheBoard) {
  auto layout = bf::layout(lengths({3, 4}), 1000, 700);
  ASSERT_TRUE(bf::fits(layout, 1000, 700, 10));
  // Only the position changes: the row now runs past the right edge at 1000 while the cell size
  // stays readable, so the refusal must come from the bounds.
  layout.rows[0].x = 900;
  EXPECT_FALSE(bf::fits(layout, 1000, 700, 10));
}

}  // namespace
