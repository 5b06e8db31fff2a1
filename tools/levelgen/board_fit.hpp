#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The puzzle board's layout, reduced to what decides whether a level fits:
// column and row counts, the cell size and every row's rectangle, computed
// with the same formulas the game's board uses. Levelgen rejects word sets
// that do not fit and the content test checks the committed levels with it.
namespace quillo::levelgen::board_fit {

inline constexpr double kCellGapCoef = 0.08;
inline constexpr double kColGapCoef = 0.4;

// The board region of the puzzle scene on the 1080x1920 canvas: the full
// width less the side margins, and the height left between the top bar and
// the letter wheel.
inline constexpr double kBoardWidth = 1000.0;
inline constexpr double kBoardHeight = 720.0;
// Below this cell side (canvas units) a letter is too small to read at a
// glance on a phone.
inline constexpr double kMinReadableCell = 56.0;

// One row's rectangle in board units, lower-left corner, y upwards.
struct RowRect {
  double x = 0;
  double y = 0;
  double width = 0;
  int column = 0;
};

struct Layout {
  int numCol = 0;
  int numRow = 0;
  double cellSize = 0;
  bool hasLongLine = false;
  std::vector<RowRect> rows;
};

// Width of a row of `letters` cells of side c.
inline double lineWidth(std::size_t letters, double c) {
  const auto l = static_cast<double>(letters);
  return c * (l - 1) * kCellGapCoef + c * l;
}

// Lays out words of the given lengths, in board order, on a w x h board.
inline Layout layout(const std::vector<std::size_t>& lengths, double w, double h) {
  Layout out;
  const auto n = static_cast<int>(lengths.size());
  if (n == 0) {
    return out;
  }
  out.numCol = n < 8 ? 1 : (n <= 122 ? 2 : 3);
  out.numRow = static_cast<int>(std::ceil(static_cast<double>(n) / out.numCol));

  // The last word of each full column, plus the last word of a shorter last
  // column: with words sorted by length these are the widest rows.
  double t = 0;
  for (int j = 1; j * out.numRow <= n; ++j) {
    t += static_cast<double>(lengths[static_cast<std::size_t>(j * out.numRow - 1)]);
  }
  if (n % out.numCol != 0) {
    t += static_cast<double>(lengths.back());
  }

  const double rowsD = out.numRow;
  double c = 0;
  if (out.numCol >= 2) {
    const double units = t + (t - out.numCol) * kCellGapCoef + (out.numCol - 1) * kColGapCoef;
    c = w / units;
    c = std::min(c, h / (rowsD + (rowsD + 1) * kCellGapCoef));
  } else {
    c = h / (rowsD + (rowsD - 1) * kCellGapCoef + 0.3);
    const double widthLimit = w / (t + (t - 1) * kCellGapCoef);
    if (widthLimit < c) {
      c = widthLimit;
      out.hasLongLine = true;
    }
  }
  out.cellSize = c;

  std::vector<double> widths;
  for (const auto len : lengths) {
    widths.push_back(lineWidth(len, c));
  }
  if (out.numCol <= 1) {
    for (int k = 0; k < n; ++k) {
      const double lw = widths[static_cast<std::size_t>(k)];
      double y = 0;
      if (!out.hasLongLine) {
        y = (c + kCellGapCoef * c) * (rowsD - 1 - k) + 0.4 * c;
      } else {
        const double g = (h - c * rowsD) / rowsD;
        y = g + (c + 0.15 * g) * (rowsD - k - 0.6);
      }
      out.rows.push_back(RowRect{w / 2 - lw / 2, y, lw, 0});
    }
    return out;
  }

  double maxX0 = 0;
  double maxX1 = 0;
  for (int k = 0; k < n; ++k) {
    const double lw = widths[static_cast<std::size_t>(k)];
    if (k / out.numRow == 0) {
      maxX0 = std::max(maxX0, lw);
    } else {
      maxX1 = std::max(maxX1, lw);
    }
  }
  const double f = 0.65 + (0.9 - 0.65) * std::clamp((rowsD - 4) / 3, 0.0, 1.0);
  for (int k = 0; k < n; ++k) {
    const int col = k / out.numRow;
    const int r = out.numRow - 1 - (k % out.numRow);
    const double centre = col == 1 ? maxX1 / 2 : maxX1 + c / 2 + maxX0 / 2;
    const double lw = widths[static_cast<std::size_t>(k)];
    const double y = c * r * f + (r + 2.5) * (h - c * rowsD) / (rowsD + 1);
    out.rows.push_back(RowRect{centre - lw / 2, y, lw, col});
  }
  return out;
}

// The layout rules overrun the board by a tenth of a cell by design: one
// column sizes cells for 0.3 cells of margin but starts the bottom row 0.4
// cells up, so the top row ends 0.1 cells above the board; two columns size
// cells for a 0.4-cell column gap but place the columns half a cell apart, so
// a width-limited board ends 0.1 cells right of the board. That much is allowed.
inline constexpr double kOverhangCells = 0.1;

// Says whether every row lies inside the board (but for the overhang),
// rows of one column do not overlap, and the cells are at least `minCell` wide.
inline bool fits(const Layout& l, double w, double h, double minCell) {
  if (l.rows.empty() || l.cellSize + 1e-9 < minCell) {
    return false;
  }
  constexpr double kEps = 1e-6;
  const double top = h + kOverhangCells * l.cellSize + kEps;
  const double right = w + kOverhangCells * l.cellSize + kEps;
  for (std::size_t i = 0; i < l.rows.size(); ++i) {
    const auto& r = l.rows[i];
    if (r.x < -kEps || r.x + r.width > right || r.y < -kEps || r.y + l.cellSize > top) {
      return false;
    }
    for (std::size_t j = i + 1; j < l.rows.size(); ++j) {
      const auto& o = l.rows[j];
      const bool sideBySide = r.x + r.width <= o.x + kEps || o.x + o.width <= r.x + kEps;
      const bool stacked = r.y + l.cellSize <= o.y + kEps || o.y + l.cellSize <= r.y + kEps;
      if (!sideBySide && !stacked) {
        return false;
      }
    }
  }
  return true;
}

// Says whether words of these lengths fit the puzzle scene's board.
inline bool fitsPuzzleBoard(const std::vector<std::size_t>& lengths) {
  return fits(layout(lengths, kBoardWidth, kBoardHeight), kBoardWidth, kBoardHeight,
              kMinReadableCell);
}

}  // namespace quillo::levelgen::board_fit
