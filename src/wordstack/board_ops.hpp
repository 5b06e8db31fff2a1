#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wordstack/board_data.hpp"

namespace quillo::wordstack {

// A cell of the board: row 0 is the bottom row, columns count from the left.
struct CellPos {
  int row = 0;
  int col = 0;
  bool operator==(const CellPos&) const = default;
};

bool inBoard(const BoardData& board, CellPos p);
char32_t letterAt(const BoardData& board, CellPos p);

// Moves a drag's end onto the start's row or column: with |Δcol| < |Δrow| onto
// the column, otherwise (ties too) onto the row.
CellPos snapSelectionEnd(CellPos start, CellPos end);

// The cells a drag from `start` to `end` selects: the snapped straight line,
// stopping before the first blank cell. Empty when the start is blank.
std::vector<CellPos> selectionCells(const BoardData& board, CellPos start, CellPos end);

// The letters of the cells, joined in order, as UTF-8.
std::string wordAt(const BoardData& board, const std::vector<CellPos>& cells);

// What a removal did, for the screen to replay: tiles that fell (all in one
// column each) and then whole columns that closed up.
struct TileFall {
  int col = 0;
  int fromRow = 0;
  int toRow = 0;
};
struct ColumnShift {
  int fromCol = 0;
  int toCol = 0;
};
struct Removal {
  std::vector<TileFall> falls;
  std::vector<ColumnShift> shifts;
};

// Removes a found word's cells from the board: the tiles above fall into the
// gap, and when the word touched the bottom row the emptied columns close up.
Removal removeWord(BoardData& board, const std::vector<CellPos>& cells);

// A level word that can be read on the board now, in a straight line from its
// start cell to the right or upwards; reversed when it reads backwards there.
struct SelectableWord {
  std::string word;
  int startRow = 0;
  int startCol = 0;
  bool isVertical = false;
  bool isReversed = false;
  int length = 0;  // in letters

  // The board cell of the word's letter `index` (0 = its first letter).
  CellPos cellOfLetter(int index) const;
  // The cells in the word's own reading order.
  std::vector<CellPos> cells() const;
};

// Finds every given word that can be read on the board, each at its first
// match: cells row 0 first, columns left to right; from each, the run to the
// right, then the run upwards.
std::vector<SelectableWord> findSelectableWords(const BoardData& board,
                                                const std::vector<std::string>& words);

// A board is dead when words are left but none can be read on it. Then the
// shuffle is the only way on, and it is free: a dead board never asks for coins.
bool isDeadBoard(const BoardData& board, const std::vector<std::string>& unfound);
int shufflePrice(const BoardData& board, const std::vector<std::string>& unfound, int price);

// Picks the word a letter or tile hint helps next: the selectable word whose
// next hint index (its count + 1, or 0 without one) is the smallest still
// inside the word, the earlier on ties. Returns the word and that index.
struct HintPick {
  std::string word;
  int index = 0;
};
std::optional<HintPick> selectHint(const std::vector<SelectableWord>& selectable,
                                   const std::map<std::string, int>& counts);

}  // namespace quillo::wordstack
