/*
 * Tests the board operations used during play: removing a word, selecting cells by a drag, finding
 * readable words and choosing a hint. Boards are written as text with the top row first; board()
 * turns such a drawing into cells and picture() turns cells back, so expectations can be read as
 * drawings. Cell positions are row then column, with row 0 at the bottom, which means the last
 * string of a drawing is row 0.
 */
#include "wordstack/board_ops.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/utf8.hpp"

namespace quillo::wordstack {
namespace {

// Boards drawn top row first, one character a cell, '.' for a blank.
BoardData board(std::vector<std::string> top_first) {
  // The width is taken from the top line in code points, so all lines of a drawing must have the
  // same number of letters. Walking the lines from last to first puts the bottom line at index 0.
  BoardData b;
  b.rows = static_cast<int>(top_first.size());
  b.cols = b.rows ? static_cast<int>(text::toCodePoints(top_first[0]).size()) : 0;
  for (auto it = top_first.rbegin(); it != top_first.rend(); ++it) {
    std::vector<char32_t> row;
    for (char32_t c : text::toCodePoints(*it)) {
      row.push_back(c == U'.' ? 0 : c);
    }
    b.board.push_back(row);
  }
  return b;
}

// The inverse of board(). Blanks become dots again, so a result can be compared with a drawing
// line by line.
std::vector<std::string> picture(const BoardData& b) {
  std::vector<std::string> out;
  for (auto it = b.board.rbegin(); it != b.board.rend(); ++it) {
    std::string s;
    for (char32_t c : *it) {
      s += c == 0 ? std::string(".") : text::toUtf8(c);
    }
    out.push_back(s);
  }
  return out;
}

// word lists the cells to remove, and shifts is how many columns must move sideways afterwards,
// not how many tiles fall.
struct RemovalCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<CellPos> word;
  std::vector<std::string> after;
  int shifts;
};

TEST(BoardOps, RemovalLetsTilesFallAndClosesEmptyColumns) {
  // In the case that closes leftwards, column 1 empties with first 0 and last 3 of 4 columns. 4 -
  // 3 > 0 + 1 is false, so the columns right of the gap move left: 2 goes to 1 and 3 goes to 2,
  // two shifts. Only a word that touches row 0 can cause shifts; the others just let the tiles
  // above fall.
  const std::vector<RemovalCase> cases = {
      {"horizontal word on row 0",
       {"x...", "ya..", "cat."},
       {{0, 0}, {0, 1}, {0, 2}},
       {"....", "x...", "ya.."},
       0},
      {"vertical word, the stack above falls its length",
       {"q.", "d.", "o.", "g.", "zk"},
       {{1, 0}, {2, 0}, {3, 0}},
       {"..", "..", "..", "q.", "zk"},
       0},
      {"word touching neither edge leaves the bottom alone",
       {".p..", ".abc", "wxyz"},
       {{1, 1}, {1, 2}, {1, 3}},
       {"....", ".p..", "wxyz"},
       0},
      {"a column emptied near the left closes leftwards",
       {"a...", "ab.c", "xbcd"},
       // the vertical b-b in column 1 reaches row 0
       {{0, 1}, {1, 1}},
       {"a...", "a.c.", "xcd."},
       2},
      {"a column emptied near the right closes rightwards",
       // first 0, last 3 of 6 columns: 6 - 3 > 0 + 1, so the scan runs down
       // from the last column and the columns left of the gap move right
       {"a.....", "abxc.."},
       {{0, 2}},
       {".a....", ".abc.."},
       2},
      {"no gap before the last occupied column: nothing closes",
       {"....", "ab..", "abc."},
       {{0, 2}},
       {"....", "ab..", "ab.."},
       0},
      {"blank columns at the edges stay", {"..ab"}, {{0, 3}}, {"..a."}, 0},
  };
  for (const RemovalCase& c : cases) {
    BoardData b = board(c.before);
    // The board is changed in place, and the returned value records the column moves.
    Removal r = removeWord(b, c.word);
    EXPECT_EQ(picture(b), c.after) << c.name;
    EXPECT_EQ(static_cast<int>(r.shifts.size()), c.shifts) << c.name;
  }
}

TEST(BoardOps, SelectionSnapsToARowOrAColumnAndStopsAtABlank) {
  const BoardData b = board({"ab..", "cdef", "ghij"});
  struct Case {
    const char* name;
    CellPos start, end;
    std::string word;
  };
  // The longer side of the drag picks the line and a tie picks the row. From (0,1) to (2,2) is two
  // rows and one column, so column 1 is read upwards: h, d, b. Cells keep the direction of the
  // drag, which is why the backwards case gives jihg.
  const std::vector<Case> cases = {
      {"along the row", {0, 0}, {0, 3}, "ghij"},
      {"backwards along the row", {0, 3}, {0, 0}, "jihg"},
      {"up the column", {0, 0}, {2, 0}, "gca"},
      {"more rows than columns snaps to the column", {0, 1}, {2, 2}, "hdb"},
      {"more columns than rows snaps to the row", {0, 0}, {1, 3}, "ghij"},
      {"an exact diagonal snaps to the row", {0, 0}, {2, 2}, "ghi"},
      {"a blank ends the selection", {2, 0}, {2, 3}, "ab"},
      {"up through a blank stops before it", {0, 2}, {2, 2}, "ie"},
      {"one cell", {1, 1}, {1, 1}, "d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wordAt(b, selectionCells(b, c.start, c.end)), c.word) << c.name;
  }
  EXPECT_TRUE(selectionCells(b, {2, 3}, {0, 3}).empty()) << "a drag from a blank selects nothing";
}

TEST(BoardOps, SelectableWordsAreFoundOnceAtTheirFirstReading) {
  // Row 0 reads "cat", column 3 reads "god" upwards; row 1 reads "cat"
  // backwards too, but each word is recorded once, at its first reading.
  const BoardData b = board({"...d", "taco", "catg"});
  const auto words = findSelectableWords(b, {"cat", "god", "xyz"});
  // Must hold before the entries are indexed. xyz is not on the board and adds no entry.
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].word, "cat");
  EXPECT_EQ(words[0].startRow, 0);
  EXPECT_FALSE(words[0].isReversed);
  EXPECT_FALSE(words[0].isVertical);
  EXPECT_EQ(words[1].word, "god");
  EXPECT_TRUE(words[1].isVertical);
  EXPECT_FALSE(words[1].isReversed);
  // A vertical word that is not reversed reads upwards, so its first letter is in the lowest cell.
  EXPECT_EQ(words[1].cellOfLetter(0), (CellPos{0, 3}));
  // A reversed reading: the word's first letter is at the far end.
  const BoardData r = board({"tac"});
  const auto rev = findSelectableWords(r, {"cat"});
  ASSERT_EQ(rev.size(), 1u);
  EXPECT_TRUE(rev[0].isReversed);
  // The row reads tac, so c, letter 0 of the word, is in the last of three columns: 3 - 1 = 2.
  EXPECT_EQ(rev[0].cellOfLetter(0), (CellPos{0, 2}));
  // cells() follows the order of the word's letters and not the board, so the text comes back as
  // cat.
  EXPECT_EQ(wordAt(r, rev[0].cells()), "cat");
}

TEST(BoardOps, PersianWordsCountLettersNotBytes) {
  const BoardData b = board({"کتاب"});
  const auto words = findSelectableWords(b, {"کتاب"});
  ASSERT_EQ(words.size(), 1u);
  // These four letters take two bytes each in UTF-8, so a length in bytes would be 8 and run off
  // the board.
  EXPECT_EQ(words[0].length, 4);
  EXPECT_EQ(wordAt(b, selectionCells(b, {0, 0}, {0, 3})), "کتاب");
}

TEST(BoardOps, AHintGoesToTheWordWithTheFewestLettersShown) {
  std::vector<SelectableWord> sel = {{"abc", 0, 0, false, false, 3}, {"de", 1, 0, false, false, 2}};
  auto pick = selectHint(sel, {});
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->word, "abc") << "ties go to the earlier word";
  EXPECT_EQ(pick->index, 0);
  // The number in a given hint is the index of the last letter shown, so abc now has one letter
  // shown and de none.
  pick = selectHint(sel, {{"abc", 0}});
  EXPECT_EQ(pick->word, "de");
  // Index 1 means two letters of abc are shown, against one of de. The hint goes to de, and its
  // next letter is index 1.
  pick = selectHint(sel, {{"abc", 1}, {"de", 0}});
  EXPECT_EQ(pick->word, "de");
  EXPECT_EQ(pick->index, 1);
  // Index 2 completes the three letters of abc and index 1 the two of de.
  EXPECT_FALSE(selectHint(sel, {{"abc", 2}, {"de", 1}})) << "every letter shown: nothing to give";
  EXPECT_FALSE(selectHint({}, {})) << "no readable word";
}

}  // namespace
}  // namespace quillo::wordstack
