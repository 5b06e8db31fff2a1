#include "wordstack/board_ops.hpp"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "text/utf8.hpp"

namespace quillo::wordstack {

bool inBoard(const BoardData& board, CellPos p) {
  // The column is checked against its own row's length, which is read only after the row index has
  // passed.
  return p.row >= 0 && p.col >= 0 && p.row < static_cast<int>(board.board.size()) &&
         p.col < static_cast<int>(board.board[static_cast<std::size_t>(p.row)].size());
}

char32_t letterAt(const BoardData& board, CellPos p) {
  return inBoard(board, p)
             ? board.board[static_cast<std::size_t>(p.row)][static_cast<std::size_t>(p.col)]
             : 0;
}

namespace {

// Does no bounds check, unlike letterAt, so callers must have established that the cell exists.
char32_t& cellRef(BoardData& board, int row, int col) {
  return board.board[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

}  // namespace

CellPos snapSelectionEnd(CellPos start, CellPos end) {
  if (end.row == start.row || end.col == start.col) {
    return end;
  }
  // A drag from row 0, column 0 to row 3, column 2 has 2 < 3 and becomes row 3, column 0.
  if (std::abs(end.col - start.col) < std::abs(end.row - start.row)) {
    return {end.row, start.col};
  }
  return {start.row, end.col};
}

std::vector<CellPos> selectionCells(const BoardData& board, CellPos start, CellPos end) {
  std::vector<CellPos> cells;
  if (letterAt(board, start) == 0) {
    return cells;
  }
  end = snapSelectionEnd(start, end);
  // Each difference of comparisons gives -1, 0 or 1. After the snap at least one is 0, so the walk
  // is straight; when start and end coincide, steps is 0 and the single start cell is selected.
  const int dr = (end.row > start.row) - (end.row < start.row);
  const int dc = (end.col > start.col) - (end.col < start.col);
  const int steps = std::max(std::abs(end.row - start.row), std::abs(end.col - start.col));
  for (int i = 0; i <= steps; ++i) {
    const CellPos p{start.row + dr * i, start.col + dc * i};
    if (letterAt(board, p) == 0) {
      break;
    }
    cells.push_back(p);
  }
  return cells;
}

std::string wordAt(const BoardData& board, const std::vector<CellPos>& cells) {
  std::string out;
  for (CellPos p : cells) {
    // Blank and outside cells add nothing, so the text can have fewer letters than there are
    // cells.
    if (char32_t c = letterAt(board, p)) {
      text::appendUtf8(out, c);
    }
  }
  return out;
}

// Works in three stages: check and measure the cells, drop the tiles above, then close empty
// columns. Falls and shifts are recorded in the order they are applied, and a replay must keep
// that order because a later move may land where an earlier one left.
Removal removeWord(BoardData& board, const std::vector<CellPos>& cells) {
  Removal out;
  if (cells.empty()) {
    return out;
  }
  int r0 = cells.front().row, r1 = r0, c0 = cells.front().col, c1 = c0;
  for (CellPos p : cells) {
    if (!inBoard(board, p)) {
      // Nothing has been cleared yet, so a list with one outside cell leaves the board untouched.
      return out;
    }
    r0 = std::min(r0, p.row);
    r1 = std::max(r1, p.row);
    c0 = std::min(c0, p.col);
    c1 = std::max(c1, p.col);
  }
  for (CellPos p : cells) {
    cellRef(board, p.row, p.col) = 0;
  }
  // Gravity: the stack above the gap drops by the gap's height.
  const int drop = r1 - r0 + 1;
  // Going upwards means each target is already vacant. For a vertical word in rows 1 to 3 the drop
  // is 3, so the tile in row 4 lands in row 1; a horizontal word gives a drop of 1 in each of its
  // columns.
  for (int c = c0; c <= c1; ++c) {
    for (int r = r1 + 1; r < board.rows && letterAt(board, {r, c}) != 0; ++r) {
      cellRef(board, r - drop, c) = cellRef(board, r, c);
      cellRef(board, r, c) = 0;
      out.falls.push_back({c, r, r - drop});
    }
  }
  if (r0 != 0 || board.rows == 0) {
    return out;
  }
  // Closing empty columns, seen on the bottom row.
  const int cols = board.cols;
  int first = -1, last = -1, gap = -1;
  for (int c = 0; c < cols; ++c) {
    if (letterAt(board, {0, c}) != 0) {
      if (first < 0) {
        first = c;
      }
      last = c;
    } else if (first >= 0 && gap < 0) {
      gap = c;
    }
  }
  // Blank columns outside first..last are margins and stay; only a gap between two filled columns
  // needs closing.
  if (first < 0 || gap < 0 || gap >= last) {
    return out;
  }
  // Compares the empty margins: cols - 1 - last on the right against first on the left. The side
  // with the wider margin keeps its outermost column and the others move towards it; a tie keeps
  // the left one. With 7 columns, letters in 0, 1, 3 and 4 give 2 > 0, so 3 and 4 stay while 1
  // moves to 2 and then 0 to 1.
  const bool from_right = (cols - last) > first + 1;
  const int step = from_right ? -1 : 1;
  const int begin = from_right ? last : first;
  const int end = from_right ? first - 1 : last + 1;
  int blanks = 0;
  for (int c = begin; c != end; c += step) {
    if (letterAt(board, {0, c}) == 0) {
      ++blanks;
      continue;
    }
    if (blanks == 0) {
      continue;
    }
    // Towards the scan's start: right when scanning down from the last column.
    const int to = from_right ? c + blanks : c - blanks;
    for (int r = 0; r < board.rows; ++r) {
      cellRef(board, r, to) = cellRef(board, r, c);
      cellRef(board, r, c) = 0;
    }
    out.shifts.push_back({c, to});
  }
  return out;
}

CellPos SelectableWord::cellOfLetter(int index) const {
  // The start cell is the leftmost or lowest one, so a reversed word counts from the far end: with
  // length 4, letter 0 lies 3 cells along. The index is not range checked.
  const int along = isReversed ? length - 1 - index : index;
  return isVertical ? CellPos{startRow + along, startCol} : CellPos{startRow, startCol + along};
}

std::vector<CellPos> SelectableWord::cells() const {
  std::vector<CellPos> out;
  for (int i = 0; i < length; ++i) {
    out.push_back(cellOfLetter(i));
  }
  return out;
}

namespace {

struct Candidate {
  std::u32string letters;
  std::size_t order = 0;  // position in the given word list
  bool taken = false;
};

// True when the run from `start` in direction (dr, dc) spells `letters`
// (read backwards when `reversed`).
bool matches(const BoardData& board, CellPos start, int dr, int dc, const std::u32string& letters,
             bool reversed) {
  const int n = static_cast<int>(letters.size());
  for (int i = 0; i < n; ++i) {
    const char32_t want = letters[static_cast<std::size_t>(reversed ? n - 1 - i : i)];
    if (letterAt(board, {start.row + dr * i, start.col + dc * i}) != want) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<SelectableWord> findSelectableWords(const BoardData& board,
                                                const std::vector<std::string>& words) {
  std::vector<Candidate> candidates;
  // Both maps hold indexes into `candidates`, not pointers, since that vector still grows while
  // they are filled.
  std::unordered_multimap<char32_t, std::size_t> by_first, by_last;
  for (std::size_t i = 0; i < words.size(); ++i) {
    Candidate c{text::toCodePoints(words[i]), i, false};
    if (c.letters.empty()) {
      continue;
    }
    by_first.emplace(c.letters.front(), candidates.size());
    by_last.emplace(c.letters.back(), candidates.size());
    candidates.push_back(std::move(c));
  }
  std::vector<SelectableWord> out;
  // Marks the candidate so later cells skip it. A word listed twice has two candidates and can be
  // reported twice.
  auto record = [&](Candidate& c, CellPos at, bool vertical, bool reversed) {
    c.taken = true;
    out.push_back(
        {words[c.order], at.row, at.col, vertical, reversed, static_cast<int>(c.letters.size())});
  };
  for (int r = 0; r < board.rows; ++r) {
    for (int col = 0; col < board.cols; ++col) {
      const char32_t here = letterAt(board, {r, col});
      if (here == 0) {
        continue;
      }
      for (bool reversed : {false, true}) {
        // A backwards run begins with the word's last letter, hence the second map. Forward
        // reading is tried first, so a palindrome is never reported as reversed.
        auto [lo, hi] = (reversed ? by_last : by_first).equal_range(here);
        // Multimap order is unspecified: try the list's earlier words first.
        std::vector<std::size_t> ids;
        for (auto it = lo; it != hi; ++it) {
          ids.push_back(it->second);
        }
        std::sort(ids.begin(), ids.end());
        for (std::size_t id : ids) {
          Candidate& c = candidates[id];
          if (c.taken) {
            continue;
          }
          if (matches(board, {r, col}, 0, 1, c.letters, reversed)) {
            record(c, {r, col}, false, reversed);
          } else if (matches(board, {r, col}, 1, 0, c.letters, reversed)) {
            record(c, {r, col}, true, reversed);
          }
        }
      }
    }
  }
  return out;
}

std::optional<HintPick> selectHint(const std::vector<SelectableWord>& selectable,
                                   const std::map<std::string, int>& counts) {
  std::optional<HintPick> best;
  for (const SelectableWord& w : selectable) {
    auto it = counts.find(w.word);
    // The stored count acts as the last index given: no entry yields 0, a stored 0 yields 1. For a
    // 3-letter word a stored 2 yields 3, and the word is skipped.
    const int next = it == counts.end() ? 0 : it->second + 1;
    if (next >= w.length) {
      continue;
    }
    // The strict comparison keeps the earlier word on a tie.
    if (!best || next < best->index) {
      best = HintPick{w.word, next};
    }
  }
  return best;
}

bool isDeadBoard(const BoardData& board, const std::vector<std::string>& unfound) {
  return !unfound.empty() && findSelectableWords(board, unfound).empty();
}

int shufflePrice(const BoardData& board, const std::vector<std::string>& unfound, int price) {
  return isDeadBoard(board, unfound) ? 0 : price;
}

}  // namespace quillo::wordstack
