/*
 * Checks the board's letter grid, its undo steps and the search that lists and applies word
 * placements. Boards are drawn as text with the top row first, built by one helper and read back
 * by another, so a failure prints as a picture. The placement scan is compared with hand-written
 * lists and with a slow scan kept here that shares none of its code. Placing a word draws its
 * reading direction from the seed, so those tests gather the boards over many seeds and compare
 * sets.
 */
#include "wordstack/board.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wordstack/board_search.hpp"

namespace {

using quillo::wordstack::Board;
using quillo::wordstack::Cell;
using quillo::wordstack::Placement;
using quillo::wordstack::PlacementType;
using quillo::wordstack::Random;
namespace search = quillo::wordstack::search;

// Builds a board from rows written top row first, '.' for an empty cell.
Board makeBoard(const std::vector<std::string>& top_first, Random& rand) {
  // The width comes from the first string, so there must be at least one row and the others must
  // be at least as wide. Row 0 of the board is the bottom, so with three strings top_first[2]
  // fills row 0 and top_first[0] fills row 2.
  const int rows = static_cast<int>(top_first.size());
  const int cols = static_cast<int>(top_first[0].size());
  Board b(cols, rows, rand);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const char ch =
          top_first[static_cast<std::size_t>(rows - 1 - r)][static_cast<std::size_t>(c)];
      if (ch != '.') {
        b.setLetter(c, r, static_cast<char32_t>(ch));
      }
    }
  }
  return b;
}

// Turns the board back into the form makeBoard takes. It reads only inside the current size,
// because a read past the top would add rows and change the board being compared.
std::vector<std::string> picture(Board& b) {
  std::vector<std::string> out;
  for (int r = b.yCells() - 1; r >= 0; --r) {
    std::string row;
    for (int c = 0; c < b.xCells(); ++c) {
      const char32_t l = b.letter(c, r);
      row.push_back(l == 0 ? '.' : static_cast<char>(l));
    }
    out.push_back(row);
  }
  return out;
}

Placement at(int x, int y, PlacementType t) {
  return {Cell{x, y, 0}, t};
}

// Undo must bring back what a cell held when the step began, not what it held before its last
// change. Cell (0,0) goes from a to b to c in the first step, so undoing that step gives a. The
// second step is undone first and leaves the first one's c, d and flag in place.
TEST(BoardTest, UndoRestoresTheFirstPriorValueOfEachCellAndFlag) {
  Random rand(1);
  Board b = makeBoard({"...", "a.."}, rand);
  b.beginStep();
  b.setLetter(0, 0, U'b');
  b.setLetter(0, 0, U'c');  // a second change of the same cell in the same step
  b.setLetter(1, 0, U'd');
  b.setPlacedVertical(2, true);
  b.setPlacedVertical(2, false);
  b.setPlacedVertical(2, true);
  b.beginStep();
  b.setLetter(1, 0, U'e');
  b.setLetter(2, 1, U'f');

  b.undoStep();
  EXPECT_EQ(picture(b), (std::vector<std::string>{"...", "cd."}));
  EXPECT_TRUE(b.placedVertical(2));
  b.undoStep();
  EXPECT_EQ(picture(b), (std::vector<std::string>{"...", "a.."}));
  EXPECT_FALSE(b.placedVertical(2));
  EXPECT_EQ(b.undoDepth(), 0u);
}

TEST(BoardTest, GrowthOnReadOrWriteIsKeptWhenAStepIsUndone) {
  Random rand(1);
  Board b(2, 2, rand);
  b.beginStep();
  EXPECT_EQ(b.letter(0, 3), 0u);  // reading past the top adds rows
  EXPECT_EQ(b.yCells(), 4);
  // Row 6 needs seven rows. The undo clears the letter but keeps the height, so the later read of
  // (1, 6) is inside the board and grows nothing.
  b.setLetter(1, 6, U'x');
  EXPECT_EQ(b.yCells(), 7);
  b.undoStep();
  EXPECT_EQ(b.yCells(), 7);
  EXPECT_EQ(b.letter(1, 6), 0u);
  EXPECT_EQ(b.xCells(), 2);
}

// The scan order is part of what a seed means: rows from the top, columns from
// the right, vertical and shift candidates in front, horizontal ones behind.
TEST(BoardTest, CandidatesComeInScanOrderWithHorizontalsLast) {
  Random rand(1);
  Board b = makeBoard({"....", ".c..", ".ab."}, rand);
  std::vector<Placement> got;
  search::ScanScratch scratch;
  // Traced for length 2: row 1 gives only the horizontal at (1,1), over c and the free cell on top
  // of b. On the bottom row column 2 has two free cells above b, enough for a vertical, while
  // column 1 has one. Column 2 can shift right into empty column 3, and column 1 left into column
  // 0. The return value counts the horizontals.
  const int h = search::GetPossibleStartingPlacements(b, 2, false, got, scratch);
  const std::vector<Placement> want = {
      at(1, 0, PlacementType::ShiftLeft),  at(2, 0, PlacementType::Vertical),
      at(2, 0, PlacementType::ShiftRight), at(1, 1, PlacementType::Horizontal),
      at(2, 0, PlacementType::Horizontal), at(1, 0, PlacementType::Horizontal),
      at(0, 0, PlacementType::Horizontal),
  };
  EXPECT_EQ(h, 4);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << "candidate " << i << ": got type "
                               << static_cast<int>(got[i].type) << " at " << got[i].cell.x << ","
                               << got[i].cell.y;
  }
}

// The scan as the rules state it, cell by cell over every row, to check the
// game's faster scan against.
std::vector<Placement> referenceScan(Board& b, int length, bool first, int& h) {
  std::vector<Placement> list;
  // Free cells seen so far in each column, the current cell included, since the scan comes down
  // from the top. A push upwards needs this room.
  std::vector<int> empty_above(static_cast<std::size_t>(b.xCells()), 0);
  h = 0;
  int empty_cols = 0;
  int empty_right = 0;
  for (int y = b.yCells() - 1; y >= 0; --y) {
    int hc = 1;
    int run = 0;
    if (y == 0) {
      empty_cols = 0;
      for (int x = 0; x < b.xCells(); ++x) {
        empty_cols += b.letter(x, 0) == 0 ? 1 : 0;
      }
      empty_right = 0;
      hc = -1;
    }
    for (int x = b.xCells() - 1; x >= 0; --x) {
      const bool empty = b.letter(x, y) == 0;
      int& above = empty_above[static_cast<std::size_t>(x)];
      if (empty) {
        ++above;
        if (y == 0) {
          ++empty_right;
        }
      } else if (y == 0 && length <= b.yCells()) {
        // A right shift needs an empty column somewhere to the right to take up the move, and a
        // letter in the column just left, so that the new column opens between two filled ones.
        if (empty_right > 0 && x >= 1 && b.letter(x - 1, 0) != 0) {
          list.insert(list.begin(), at(x, y, PlacementType::ShiftRight));
        }
        // The difference is the number of empty columns to the left. On the board \"....\",
        // \".c..\", \".ab.\" at x = 1, two columns are empty and one of them lies to the right,
        // which leaves one on the left to shift into.
        if (empty_cols - empty_right > 0 && x < b.xCells() - 1 && b.letter(x + 1, 0) != 0) {
          list.insert(list.begin(), at(x, y, PlacementType::ShiftLeft));
        }
      }
      // Counts neighbouring columns, from x to the right, that could each take one letter at this
      // row: there is a free cell at or above it, and it rests on the floor or on a letter.
      run = (above > 0 && (y == 0 || b.letter(x, y - 1) != 0)) ? run + 1 : 0;
      // hc is one more than the distance from x to the nearest letter at or to the right of it, so
      // hc <= length means that a word starting at x covers that letter. On the bottom row -1
      // stands for no letter met yet. The first word has nothing to touch, so hc stays 1.
      if (first || !empty) {
        hc = 1;
      } else if (hc != -1) {
        ++hc;
      }
      if (hc != -1 && hc <= length && run >= length) {
        list.push_back(at(x, y, PlacementType::Horizontal));
        ++h;
      }
      // A vertical word goes in at a letter and pushes it up, so the column needs length free
      // cells. Only the first word may start on an empty cell, and then only on the floor.
      // Inserting at the front reverses the visiting order.
      if (!b.placedVertical(x) && above >= length && (!empty || (y == 0 && first))) {
        list.insert(list.begin(), at(x, y, PlacementType::Vertical));
      }
    }
  }
  return list;
}

TEST(BoardTest, ScanMatchesTheRuleByRuleScanOnRandomBoards) {
  // The seed is fixed, so the trial number in a failure message leads back to the same board. Each
  // board gets a separate generator and cannot disturb this sequence.
  Random pick(2024);
  for (int trial = 0; trial < 3000; ++trial) {
    const int cols = pick.range(1, 9);
    const int rows = pick.range(1, 10);
    Random rand(1);
    Board b(cols, rows, rand);
    for (int x = 0; x < cols; ++x) {
      // Mostly stacked columns, sometimes a hole, as a step in the middle of
      // an insertion can leave.
      const int height = pick.range(0, rows + 1);
      for (int y = 0; y < height; ++y) {
        if (pick.range(0, 12) != 0) {
          b.setLetter(x, y, U'a');
        }
      }
      b.setPlacedVertical(x, pick.range(0, 3) == 0);
    }
    const int length = pick.range(1, 8);
    const bool first = pick.range(0, 4) == 0;
    int want_h = 0;
    const auto want = referenceScan(b, length, first, want_h);
    std::vector<Placement> got;
    search::ScanScratch scratch;
    const int got_h = search::GetPossibleStartingPlacements(b, length, first, got, scratch);
    ASSERT_EQ(got_h, want_h) << "trial " << trial;
    ASSERT_EQ(got, want) << "trial " << trial << " " << cols << "x" << rows << " length " << length;
  }
}

TEST(BoardTest, FirstWordMayStartAnywhereOnTheBottomRow) {
  Random rand(1);
  Board b(3, 3, rand);
  std::vector<Placement> got;
  search::ScanScratch scratch;
  // With three columns and length 2, a horizontal word can start at x = 1 or x = 0 but not at x =
  // 2, where it would run off the right edge.
  const int h = search::GetPossibleStartingPlacements(b, 2, true, got, scratch);
  const std::vector<Placement> want = {
      at(0, 0, PlacementType::Vertical),   at(1, 0, PlacementType::Vertical),
      at(2, 0, PlacementType::Vertical),   at(1, 0, PlacementType::Horizontal),
      at(0, 0, PlacementType::Horizontal),
  };
  EXPECT_EQ(h, 2);
  EXPECT_EQ(got, want);
}

TEST(BoardTest, WordLongerThanTheBoardHeightGetsNoShiftCandidates) {
  struct Case {
    const char* what;
    int length;
    bool shifts_expected;
  };
  const Case cases[] = {
      {"shorter than the height", 2, true},
      {"as long as the height", 3, true},
      {"one longer than the height", 4, false},
  };
  for (const Case& c : cases) {
    Random rand(1);
    // Room on both sides of the block, so only the length can rule shifts out.
    Board b = makeBoard({".....", ".....", ".ab.."}, rand);
    std::vector<Placement> got;
    search::ScanScratch scratch;
    search::GetPossibleStartingPlacements(b, c.length, false, got, scratch);
    bool shifts = false;
    for (const auto& p : got) {
      shifts = shifts || p.type == PlacementType::ShiftLeft || p.type == PlacementType::ShiftRight;
    }
    EXPECT_EQ(shifts, c.shifts_expected) << c.what;
  }
}

// Places "xy" with the given type and returns the boards seen over many seeds,
// which covers both reading directions.
std::set<std::vector<std::string>> placements(const std::vector<std::string>& start, Placement p,
                                              bool* flag_set = nullptr) {
  std::set<std::vector<std::string>> seen;
  for (std::uint64_t seed = 1; seed <= 32; ++seed) {
    Random rand(seed);
    Board b = makeBoard(start, rand);
    if (p.type == PlacementType::ShiftLeft || p.type == PlacementType::ShiftRight) {
      // Flags travel with their columns.
      b.setPlacedVertical(p.type == PlacementType::ShiftRight ? b.xCells() - 2 : 1, true);
    }
    search::PlaceWordAt(b, U"xy", p);
    // Each seed overwrites the flag, so the caller sees the value from the last one.
    if (flag_set) {
      *flag_set = b.placedVertical(p.cell.x);
    }
    seen.insert(picture(b));
  }
  return seen;
}

TEST(BoardTest, PlaceWordAtPushesAndShiftsAsEachTypeSays) {
  struct Case {
    const char* what;
    std::vector<std::string> start;
    Placement placement;
    std::set<std::vector<std::string>> want;
  };
  const Case cases[] = {
      {"horizontal pushes each column up by one",
       {"...", "b..", "ac."},
       at(0, 0, PlacementType::Horizontal),
       {{"b..", "ac.", "yx."}, {"b..", "ac.", "xy."}}},
      {"horizontal on top of a column",
       {"...", "...", "ac."},
       at(0, 1, PlacementType::Horizontal),
       {{"...", "yx.", "ac."}, {"...", "xy.", "ac."}}},
      {"vertical pushes the column up by the word's length",
       {"...", "...", "b..", "a.."},
       at(0, 0, PlacementType::Vertical),
       {{"b..", "a..", "x..", "y.."}, {"b..", "a..", "y..", "x.."}}},
      {"vertical from the middle of a column",
       {"...", "...", "b..", "a.."},
       at(0, 1, PlacementType::Vertical),
       {{"b..", "x..", "y..", "a.."}, {"b..", "y..", "x..", "a.."}}},
  };
  for (const Case& c : cases) {
    bool flag = false;
    // Comparing whole sets demands that both reading directions turn up and that no other board
    // does.
    EXPECT_EQ(placements(c.start, c.placement, &flag), c.want) << c.what;
    // A vertical word marks its column as placed vertically, and a horizontal one leaves the mark
    // clear.
    EXPECT_EQ(flag, c.placement.type != PlacementType::Horizontal) << c.what;
  }
}

TEST(BoardTest, ShiftsMoveColumnsWithTheirFlagsAndOpenColumnX) {
  {
    bool flag = false;
    const auto got =
        placements({"....", ".b..", "ac.."}, at(1, 0, PlacementType::ShiftRight), &flag);
    const std::set<std::vector<std::string>> want = {{"....", ".xb.", "ayc."},
                                                     {"....", ".yb.", "axc."}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(flag);
  }
  {
    Random rand(3);
    Board b = makeBoard({"....", ".b..", "ac.."}, rand);
    // The helper flags column 2 for a right shift, so this block flags column 1 itself, the column
    // that has to move to make room.
    b.setPlacedVertical(1, true);
    search::PlaceWordAt(b, U"xy", at(1, 0, PlacementType::ShiftRight));
    EXPECT_TRUE(b.placedVertical(2)) << "column 1's flag moved with it";
  }
  {
    bool flag = false;
    const auto got =
        placements({"....", "..b.", ".ac."}, at(1, 0, PlacementType::ShiftLeft), &flag);
    const std::set<std::vector<std::string>> want = {{"....", ".xb.", "ayc."},
                                                     {"....", ".yb.", "axc."}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(flag);
  }
}

}  // namespace
