/*
 * Stores the generator's letters and column flags, and logs prior values so that placement steps
 * can be taken back in last-in, first-out order. Writes made while a step is open append to two
 * logs shared by all steps, and an undo record marks where its part of each log begins. Undoing
 * copies that part back and cuts the logs to the marks.
 */
#include "wordstack/board.hpp"

#include <algorithm>

namespace quillo::wordstack {

Board::Board(int x_cells, int y_cells, Random& rand)
    : x_cells_(std::max(x_cells, 0)),
      y_cells_(std::max(y_cells, 0)),
      row_capacity_(std::max(y_cells_, 1)),
      rand_(&rand) {
  // Capacity is at least one even for a board of no rows, so the doubling in grow() starts from a
  // nonzero value.
  const auto cells = static_cast<std::size_t>(x_cells_) * static_cast<std::size_t>(row_capacity_);
  cells_.assign(cells, 0);
  cell_saved_in_.assign(cells, 0);
  placed_verticals_.assign(static_cast<std::size_t>(x_cells_), 0);
  flag_saved_in_.assign(static_cast<std::size_t>(x_cells_), 0);
}

// A column's start depends on the capacity, so a larger capacity means moving each column
// separately. Going from capacity 4 to 5 rows allocates 8, and cell (2, 1) moves from index 9 to
// 17. The old `y_cells_` sets how much is copied, so it is updated last.
void Board::grow(int rows) {
  if (rows > row_capacity_) {
    const int capacity = std::max(rows, row_capacity_ * 2);
    const auto size = static_cast<std::size_t>(x_cells_) * static_cast<std::size_t>(capacity);
    std::vector<char32_t> cells(size, 0);
    std::vector<std::uint64_t> saved(size, 0);
    for (int x = 0; x < x_cells_; ++x) {
      const auto from = index(x, 0);
      const auto to = static_cast<std::size_t>(x) * static_cast<std::size_t>(capacity);
      std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(from), y_cells_,
                  cells.begin() + static_cast<std::ptrdiff_t>(to));
      std::copy_n(cell_saved_in_.begin() + static_cast<std::ptrdiff_t>(from), y_cells_,
                  saved.begin() + static_cast<std::ptrdiff_t>(to));
    }
    cells_ = std::move(cells);
    cell_saved_in_ = std::move(saved);
    row_capacity_ = capacity;
  }
  y_cells_ = rows;
}

void Board::setLetter(int x, int y, char32_t letter) {
  ensureRow(y);
  const auto i = index(x, y);
  char32_t& cell = cells_[i];
  if (cell == letter) {
    return;
  }
  // Serial 0 means no step is open; such writes leave nothing to undo.
  if (serial_ != 0 && cell_saved_in_[i] != serial_) {
    cell_saved_in_[i] = serial_;
    cell_undos_.push_back({Cell{x, y, cell}});
  }
  cell = letter;
  if (letter != 0 && y >= top_) {
    top_ = y + 1;
  }
}

void Board::setPlacedVertical(int x, bool placed) {
  const auto i = static_cast<std::size_t>(x);
  const char value = placed ? 1 : 0;
  if (placed_verticals_[i] == value) {
    return;
  }
  if (serial_ != 0 && flag_saved_in_[i] != serial_) {
    flag_saved_in_[i] = serial_;
    pv_undos_.push_back({x, placed_verticals_[i] != 0});
  }
  placed_verticals_[i] = value;
}

void Board::beginStep() {
  serial_ = next_serial_++;
  // The log lengths at this moment are the start marks of the new step.
  undos_.push_back({cell_undos_.size(), pv_undos_.size(), top_, serial_});
}

void Board::undoStep() {
  if (undos_.empty()) {
    return;
  }
  const UndoRecord record = undos_.back();
  undos_.pop_back();
  for (std::size_t k = record.cells_begin; k < cell_undos_.size(); ++k) {
    const Cell& c = cell_undos_[k].cell;
    // The log keeps coordinates, not an index, because growth during the step may have changed the
    // column stride.
    cells_[index(c.x, c.y)] = c.letter;
  }
  cell_undos_.resize(record.cells_begin);
  for (std::size_t k = record.flags_begin; k < pv_undos_.size(); ++k) {
    placed_verticals_[static_cast<std::size_t>(pv_undos_[k].column)] =
        pv_undos_[k].placedVertical ? 1 : 0;
  }
  pv_undos_.resize(record.flags_begin);
  // Before the step no letter stood at or above the top it had then.
  top_ = record.top;
  serial_ = undos_.empty() ? 0 : undos_.back().serial;
}

}  // namespace quillo::wordstack
