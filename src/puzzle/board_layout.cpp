#include "puzzle/board_layout.hpp"

#include <algorithm>
#include <cmath>

#include "puzzle/const.hpp"

namespace quillo {
namespace {

// How close the rows of a two-column board stand, in cells: 0.65 for 4 rows
// or fewer, 0.9 for 7 or more.
double RowSqueeze(int rows) {
  return 0.65 + (0.9 - 0.65) * std::clamp((rows - 4.0) / 3.0, 0.0, 1.0);
}

}  // namespace

float BoardLayout::LineWidth(int letters, float cell) {
  const float l = static_cast<float>(letters);
  return cell * (l - 1.f) * Const::CELL_GAP_COEF + cell * l;
}

float BoardLayout::CellCentreX(int index, float cell) {
  return cell / 2.f + (cell + Const::CELL_GAP_COEF * cell) * static_cast<float>(index);
}

BoardLayout BoardLayout::Compute(std::span<const int> lengths, float width, float height) {
  BoardLayout out;
  const int n = static_cast<int>(lengths.size());
  out.numWords = n;
  if (n == 0) {
    return out;
  }
  out.numCol = n < 8 ? 1 : (n <= 122 ? 2 : 3);
  out.numRow = static_cast<int>(std::ceil(static_cast<double>(n) / out.numCol));

  // The row letter count takes the widest word of each column. The original
  // rule added the last word of each column, which is the widest only when the
  // words come sorted by length; an unsorted level would then overrun the board.
  int t = 0;
  for (int col = 0; col * out.numRow < n; ++col) {
    int widest = 0;
    for (int k = col * out.numRow; k < std::min(n, (col + 1) * out.numRow); ++k) {
      widest = std::max(widest, lengths[static_cast<std::size_t>(k)]);
    }
    t += widest;
  }
  out.rowLetters = t;

  const double gap = Const::CELL_GAP_COEF;
  const double rows = out.numRow;
  const double td = t;
  double c = 0.0;
  if (out.numCol >= 2) {
    const double cols = out.numCol;
    const double units = td + (td - cols) * gap + (cols - 1) * double{Const::COL_GAP_COEF};
    c = width / units;
    c = std::min(c, height / (rows + (rows + 1) * gap));
    // The placement below squeezes the rows by f; with large cells the rows of
    // a column would then overlap. Cap the cell so neighbours keep a cell gap.
    c = std::min(c, height / ((rows + 1) * (1 + gap - RowSqueeze(out.numRow)) + rows));
  } else {
    c = height / (rows + (rows - 1) * gap + 0.3);
    const double width_limit = width / (td + (td - 1) * gap);
    if (width_limit < c) {
      c = width_limit;
      out.hasLongLine = true;
    }
  }
  const float cell = static_cast<float>(c);
  out.cellSize = cell;

  out.rows.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    auto& row = out.rows[static_cast<std::size_t>(k)];
    row.letters = lengths[static_cast<std::size_t>(k)];
    row.width = LineWidth(row.letters, cell);
    row.column = out.numCol <= 1 ? 0 : k / out.numRow;
  }

  if (out.numCol <= 1) {
    const double g = (height - c * rows) / rows;
    for (int k = 0; k < n; ++k) {
      auto& row = out.rows[static_cast<std::size_t>(k)];
      row.x = width / 2.f - row.width / 2.f;
      double y = 0.0;
      if (!out.hasLongLine) {
        y = (c + gap * c) * (rows - 1 - k) + 0.4 * c;
      } else {
        y = g + (c + 0.15 * g) * (rows - k - 0.6);
      }
      row.y = static_cast<float>(y);
    }
    return out;
  }

  for (const auto& row : out.rows) {
    if (row.column == 0) {
      out.maxXLine0 = std::max(out.maxXLine0, row.width);
    } else {
      out.maxXLine1 = std::max(out.maxXLine1, row.width);
    }
  }
  const double f = RowSqueeze(out.numRow);
  for (int k = 0; k < n; ++k) {
    auto& row = out.rows[static_cast<std::size_t>(k)];
    const int r = out.numRow - 1 - (k % out.numRow);
    const float centre =
        row.column == 1 ? out.maxXLine1 / 2.f : out.maxXLine1 + cell / 2.f + out.maxXLine0 / 2.f;
    row.x = centre - row.width / 2.f;
    row.y = static_cast<float>(c * r * f + (r + 2.5) * (height - c * rows) / (rows + 1));
  }
  return out;
}

}  // namespace quillo
