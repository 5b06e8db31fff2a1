#pragma once

#include <vector>

#include "wordstack/board.hpp"
#include "wordstack/random.hpp"

namespace wordstackbench {

// The straightforward board the benchmark compares against: one list of cells
// per column, every row scanned for candidates, and a whole copy of the grid
// and flags taken before each trial and put back when it fails.
class CopyBoard {
 public:
  CopyBoard(int x_cells, int y_cells, quillo::wordstack::Random& rand)
      : x_cells_(x_cells < 0 ? 0 : x_cells), y_cells_(y_cells < 0 ? 0 : y_cells), rand_(&rand) {
    grid_.resize(static_cast<std::size_t>(x_cells_));
    for (int x = 0; x < x_cells_; ++x) {
      for (int y = 0; y < y_cells_; ++y) {
        grid_[static_cast<std::size_t>(x)].push_back({x, y, 0});
      }
    }
    placed_verticals_.assign(static_cast<std::size_t>(x_cells_), false);
  }

  int xCells() const { return x_cells_; }
  int yCells() const { return y_cells_; }
  quillo::wordstack::Random& rand() { return *rand_; }

  char32_t letter(int x, int y) {
    grow(y);
    return grid_[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].letter;
  }
  void setLetter(int x, int y, char32_t letter) {
    grow(y);
    grid_[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].letter = letter;
  }
  bool placedVertical(int x) const { return placed_verticals_[static_cast<std::size_t>(x)]; }
  void setPlacedVertical(int x, bool on) { placed_verticals_[static_cast<std::size_t>(x)] = on; }
  // Every row may hold letters as far as this board knows.
  int occupiedTop() const { return y_cells_; }

  void beginStep() { saved_.push_back({grid_, placed_verticals_}); }
  void undoStep() {
    grid_ = std::move(saved_.back().grid);
    placed_verticals_ = std::move(saved_.back().placed_verticals);
    saved_.pop_back();
    // Growth stays, as on the real board.
    const int rows = y_cells_;
    y_cells_ = static_cast<int>(grid_.empty() ? rows : grid_[0].size());
    if (rows > y_cells_) {
      grow(rows - 1);
    }
  }

 private:
  struct Saved {
    std::vector<std::vector<quillo::wordstack::Cell>> grid;
    std::vector<bool> placed_verticals;
  };
  void grow(int y) {
    while (y >= y_cells_) {
      for (int x = 0; x < x_cells_; ++x) {
        grid_[static_cast<std::size_t>(x)].push_back({x, y_cells_, 0});
      }
      ++y_cells_;
    }
  }

  int x_cells_;
  int y_cells_;
  quillo::wordstack::Random* rand_;
  std::vector<std::vector<quillo::wordstack::Cell>> grid_;
  std::vector<bool> placed_verticals_;
  std::vector<Saved> saved_;
};

}  // namespace wordstackbench
