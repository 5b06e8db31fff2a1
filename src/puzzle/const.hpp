#pragma once

namespace quillo {

// The board layout's fixed proportions, as fractions of the cell size.
struct Const {
  // Gap between two cells of a word.
  static constexpr float CELL_GAP_COEF = 0.08f;
  // Gap reserved between two columns of words.
  static constexpr float COL_GAP_COEF = 0.4f;
};

}  // namespace quillo
