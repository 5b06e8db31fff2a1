#pragma once

#include <cstdint>
#include <vector>

#include "wordstack/random.hpp"

namespace quillo::wordstack {

// A cell of the generator's board; letter 0 is empty.
struct Cell {
  int x = 0;
  int y = 0;
  char32_t letter = 0;

  bool operator==(const Cell&) const = default;
};

enum class PlacementType { Horizontal = 0, Vertical = 1, ShiftLeft = 2, ShiftRight = 3 };

// Where and how a word may be inserted: the cell of its first placed letter.
struct Placement {
  Cell cell;
  PlacementType type = PlacementType::Horizontal;

  bool operator==(const Placement&) const = default;
};

// The generator's working board: xCells columns of yCells cells (row 0 at the
// bottom), a flag per column once a vertical word went in, and a stack of undo
// records, one per placement step. A record keeps only the first prior value of
// each cell and flag the step changed, so taking a step back costs as much as
// the step touched. Touching a row at or above yCells adds empty rows on top;
// that growth is kept when steps are undone. Columns never grow.
//
// Letters live column by column in one array; a column has room for more rows
// than yCells so that growth rarely moves anything.
class Board {
 public:
  Board(int x_cells, int y_cells, Random& rand);

  int xCells() const { return x_cells_; }
  int yCells() const { return y_cells_; }
  Random& rand() { return *rand_; }

  // Returns the letter at (x, y), growing the board when y is past the top.
  char32_t letter(int x, int y) {
    ensureRow(y);
    return cells_[index(x, y)];
  }
  // Writes a letter, recording the cell's first prior value in the current step.
  void setLetter(int x, int y, char32_t letter);
  bool placedVertical(int x) const { return placed_verticals_[static_cast<std::size_t>(x)] != 0; }
  // Sets a column's flag, recording its first prior value in the current step.
  void setPlacedVertical(int x, bool placed);

  // Returns a row at or above which no cell holds a letter (not always the
  // lowest such row after a column moved, but never below a letter).
  int occupiedTop() const { return top_; }

  // Opens a new, empty undo record.
  void beginStep();
  // Restores every cell and flag of the top record and drops it.
  void undoStep();
  std::size_t undoDepth() const { return undos_.size(); }

 private:
  struct CellUndo {
    Cell cell;  // position and the letter before the step
  };
  struct PVUndo {
    int column = 0;
    bool placedVertical = false;
  };
  struct UndoRecord {
    std::size_t cells_begin = 0;
    std::size_t flags_begin = 0;
    int top = 0;
    std::uint64_t serial = 0;
  };

  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(row_capacity_) +
           static_cast<std::size_t>(y);
  }
  void ensureRow(int y) {
    if (y >= y_cells_) {
      grow(y + 1);
    }
  }
  void grow(int rows);

  int x_cells_;
  int y_cells_;
  int row_capacity_;
  Random* rand_;
  std::vector<char32_t> cells_;
  // The serial of the record that last saved each cell or flag; a record saves
  // a thing only once, and serials are never reused, so nothing needs clearing.
  std::vector<std::uint64_t> cell_saved_in_;
  std::vector<char> placed_verticals_;
  std::vector<std::uint64_t> flag_saved_in_;
  std::vector<CellUndo> cell_undos_;
  std::vector<PVUndo> pv_undos_;
  std::vector<UndoRecord> undos_;
  std::uint64_t serial_ = 0;
  std::uint64_t next_serial_ = 1;
  int top_ = 0;
};

}  // namespace quillo::wordstack
