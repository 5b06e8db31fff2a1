#include "puzzle/board_layout.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "levels/level_files.hpp"
#include "text/utf8.hpp"

namespace quillo {
namespace {

// A row may reach a tenth of a cell past the board by the layout's own rule
// (one column sizes for 0.3 cells of margin but starts 0.4 up; two columns
// size for a 0.4 gap but stand half a cell apart).
constexpr float kOverhangCells = 0.1f;

void expectFits(const BoardLayout& l, float w, float h, const std::string& what) {
  ASSERT_EQ(l.rows.size(), static_cast<std::size_t>(l.numWords)) << what;
  const float slack = kOverhangCells * l.cellSize + 1e-3f;
  for (std::size_t i = 0; i < l.rows.size(); ++i) {
    const auto& r = l.rows[i];
    EXPECT_GE(r.x, -1e-3f) << what << " row " << i;
    EXPECT_LE(r.x + r.width, w + slack) << what << " row " << i;
    EXPECT_GE(r.y, -1e-3f) << what << " row " << i;
    EXPECT_LE(r.y + l.cellSize, h + slack) << what << " row " << i;
    for (std::size_t j = i + 1; j < l.rows.size(); ++j) {
      const auto& o = l.rows[j];
      const bool apart_x = r.x + r.width <= o.x + 1e-3f || o.x + o.width <= r.x + 1e-3f;
      const bool apart_y = r.y + l.cellSize <= o.y + 1e-3f || o.y + l.cellSize <= r.y + 1e-3f;
      EXPECT_TRUE(apart_x || apart_y) << what << " rows " << i << " and " << j << " overlap";
    }
  }
}

TEST(BoardLayout, WordCountsTwoToTwelveAndLengthsThreeToEightFitTheBoard) {
  constexpr float kW = 1000.f;
  constexpr float kH = 720.f;
  for (int words = 2; words <= 12; ++words) {
    for (int shortest = 3; shortest <= 8; ++shortest) {
      for (int longest = shortest; longest <= 8; ++longest) {
        // Lengths grow from shortest to longest, as the levels are ordered.
        std::vector<int> lengths;
        for (int k = 0; k < words; ++k) {
          lengths.push_back(shortest + (longest - shortest) * k / std::max(1, words - 1));
        }
        const std::string what = std::to_string(words) + " words of " + std::to_string(shortest) +
                                 ".." + std::to_string(longest) + " letters";
        const BoardLayout l = BoardLayout::Compute(lengths, kW, kH);
        EXPECT_EQ(l.numCol, words < 8 ? 1 : 2) << what;
        EXPECT_EQ(l.numRow, (words + l.numCol - 1) / l.numCol) << what;
        EXPECT_GT(l.cellSize, 0.f) << what;
        // The cell is as large as the tighter of the two limits allows.
        const float rows = static_cast<float>(l.numRow);
        const float t = static_cast<float>(l.rowLetters);
        if (l.numCol == 1) {
          const float by_height = kH / (rows + (rows - 1) * 0.08f + 0.3f);
          const float by_width = kW / (t + (t - 1) * 0.08f);
          EXPECT_NEAR(l.cellSize, std::min(by_height, by_width), 1e-3f) << what;
          EXPECT_EQ(l.hasLongLine, by_width < by_height) << what;
        } else {
          const float by_width = kW / (t + (t - 2) * 0.08f + 0.4f);
          const float by_height = kH / (rows + (rows + 1) * 0.08f);
          const float f = 0.65f + 0.25f * std::clamp((rows - 4.f) / 3.f, 0.f, 1.f);
          const float by_pitch = kH / ((rows + 1) * (1.08f - f) + rows);
          EXPECT_NEAR(l.cellSize, std::min({by_height, by_width, by_pitch}), 1e-3f) << what;
        }
        expectFits(l, kW, kH, what);
      }
    }
  }
}

TEST(BoardLayout, ColumnsSplitWithTheFirstWordsOnTheRight) {
  struct Case {
    int words;
    int col0_rows;
    int col1_rows;
  };
  for (const Case c : {Case{7, 7, 0}, Case{8, 4, 4}, Case{9, 5, 4}, Case{12, 6, 6}}) {
    const std::vector<int> lengths(static_cast<std::size_t>(c.words), 4);
    const BoardLayout l = BoardLayout::Compute(lengths, 1000.f, 720.f);
    int col0 = 0, col1 = 0;
    for (int k = 0; k < c.words; ++k) {
      const auto& row = l.rows[static_cast<std::size_t>(k)];
      (row.column == 0 ? col0 : col1) += 1;
      EXPECT_EQ(row.column, k < c.col0_rows ? 0 : 1) << c.words << " words, row " << k;
    }
    EXPECT_EQ(col0, c.col0_rows) << c.words << " words";
    EXPECT_EQ(col1, c.col1_rows) << c.words << " words";
    if (c.col1_rows > 0) {
      EXPECT_GT(l.rows[0].x, l.rows.back().x + l.rows.back().width)
          << "column 0 stands right of column 1";
      // Within a column the first word is the top row.
      EXPECT_GT(l.rows[0].y, l.rows[1].y);
    }
  }
}

TEST(BoardLayout, TwoColumnExampleKeepsTheWidthLimitedCell) {
  const std::vector<int> lengths{3, 3, 3, 4, 4, 4, 5, 5};
  const BoardLayout tall = BoardLayout::Compute(lengths, 1000.f, 720.f);
  EXPECT_EQ(tall.numCol, 2);
  EXPECT_EQ(tall.numRow, 4);
  EXPECT_EQ(tall.rowLetters, 9);
  EXPECT_NEAR(tall.cellSize, 1000.f / 9.96f, 1e-3f) << "the width limit is the smallest";
  expectFits(tall, 1000.f, 720.f, "1000 x 720");

  // On a board only 500 high the width-limited 100.4 (height limit 113.6)
  // would let the squeezed rows of a column overlap by 15 units; the rows'
  // own limit shrinks the cell until they stand a cell gap apart.
  const BoardLayout flat = BoardLayout::Compute(lengths, 1000.f, 500.f);
  EXPECT_NEAR(flat.cellSize, 500.f / (5 * (1.08f - 0.65f) + 4), 1e-3f);
  expectFits(flat, 1000.f, 500.f, "1000 x 500");
  const float pitch = flat.rows[0].y - flat.rows[1].y;
  EXPECT_NEAR(pitch, flat.cellSize * 1.08f, 1e-2f);
}

TEST(BoardLayout, LongSingleColumnTakesTheWidthLimitAndSpreadsRows) {
  const std::vector<int> lengths{3, 12};
  const BoardLayout l = BoardLayout::Compute(lengths, 1000.f, 720.f);
  EXPECT_TRUE(l.hasLongLine);
  EXPECT_NEAR(l.cellSize, 1000.f / (12.f + 11.f * 0.08f), 1e-3f);
  expectFits(l, 1000.f, 720.f, "3 and 12 letters");
}

TEST(BoardLayout, RowWidthAndCellCentres) {
  EXPECT_FLOAT_EQ(BoardLayout::LineWidth(4, 100.f), 424.f);
  const float expected[] = {50.f, 158.f, 266.f, 374.f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(BoardLayout::CellCentreX(i, 100.f), expected[i], 1e-3f) << "cell " << i;
  }
}

TEST(BoardLayout, UnsortedWordsStillFit) {
  // The widest word first in each column: counting only each column's last
  // word would size the cells for 3 + 3 letters and overrun the board.
  const std::vector<int> lengths{8, 3, 3, 3, 8, 3, 3, 3};
  const BoardLayout l = BoardLayout::Compute(lengths, 1000.f, 720.f);
  EXPECT_EQ(l.rowLetters, 16);
  expectFits(l, 1000.f, 720.f, "widest words first");
}

TEST(BoardLayout, NoWordsGiveAnEmptyLayout) {
  const BoardLayout l = BoardLayout::Compute({}, 1000.f, 720.f);
  EXPECT_EQ(l.numCol, 0);
  EXPECT_TRUE(l.rows.empty());
}

TEST(BoardLayout, EveryShippedLevelFitsThePuzzleBoard) {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  ASSERT_NE(dir, nullptr);
  float largest_words = 0;
  for (int level = 0; level < Utils::GetNumLevels(0, 0); ++level) {
    auto lvl = Utils::LoadFrom(dir, 0, 0, level);
    ASSERT_TRUE(lvl.has_value()) << "level " << level + 1;
    std::vector<int> lengths;
    for (const auto& a : lvl->AnswerList()) {
      lengths.push_back(static_cast<int>(text::codePointLength(a)));
    }
    largest_words = std::max(largest_words, static_cast<float>(lengths.size()));
    const BoardLayout l = BoardLayout::Compute(lengths, 1000.f, 720.f);
    expectFits(l, 1000.f, 720.f, "level " + std::to_string(level + 1));
    EXPECT_GE(l.cellSize, 56.f) << "level " << level + 1 << ": letters too small to read";
  }
  EXPECT_GE(largest_words, 8.f) << "some level uses two columns";
}

}  // namespace
}  // namespace quillo
