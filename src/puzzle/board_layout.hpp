#pragma once

#include <span>
#include <vector>

namespace quillo {

// The board's geometry for a list of board words, computed from their lengths
// alone: column and row counts, the cell size that makes the board fit its
// rectangle, and each row's place. Coordinates are the board's own: origin at
// its lower-left corner, x to the right, y upwards; a row's position is its
// lower-left corner. Column 0 stands on the right.
struct BoardLayout {
  struct Row {
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    int letters = 0;
    int column = 0;
  };

  int numWords = 0;
  int numCol = 0;
  int numRow = 0;
  // Sum of the widest word of every column, in letters.
  int rowLetters = 0;
  float cellSize = 0.f;
  bool hasLongLine = false;
  float maxXLine0 = 0.f;
  float maxXLine1 = 0.f;
  std::vector<Row> rows;

  // Lays out words of the given lengths (board order) on a width x height board.
  // An empty list gives an empty layout (such a level is invalid).
  static BoardLayout Compute(std::span<const int> lengths, float width, float height);

  // Returns the width of a row of `letters` cells of side `cell`.
  static float LineWidth(int letters, float cell);
  // Returns the centre x of cell i from the row's left end, in character order.
  static float CellCentreX(int index, float cell);
};

}  // namespace quillo
