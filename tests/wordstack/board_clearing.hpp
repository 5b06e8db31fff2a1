#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wordstack/board_data.hpp"

namespace wordstacktest {

// Plays a generated board the way the play screen removes found words: the
// word's tiles go, the tiles above fall, and when the word touched the bottom
// row the empty columns in between close up. Used to check that removing the
// words in the reverse of insertion order empties the board.
using Grid = std::vector<std::vector<char32_t>>;  // [row][col], row 0 at the bottom

struct Occurrence {
  int row = 0;
  int col = 0;
  bool vertical = false;
};

inline bool isEmpty(const Grid& g) {
  for (const auto& row : g) {
    for (char32_t c : row) {
      if (c != 0) {
        return false;
      }
    }
  }
  return true;
}

// Every straight run of cells that reads the word forwards or backwards.
inline std::vector<Occurrence> findWord(const Grid& g, const std::u32string& word) {
  std::vector<Occurrence> out;
  const int rows = static_cast<int>(g.size());
  const int cols = rows ? static_cast<int>(g[0].size()) : 0;
  const int n = static_cast<int>(word.size());
  const std::u32string reversed(word.rbegin(), word.rend());
  auto at = [&](int r, int c) {
    return g[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      for (bool vertical : {false, true}) {
        if ((vertical && r + n > rows) || (!vertical && c + n > cols)) {
          continue;
        }
        std::u32string run;
        for (int i = 0; i < n; ++i) {
          run.push_back(vertical ? at(r + i, c) : at(r, c + i));
        }
        if (run == word || run == reversed) {
          out.push_back({r, c, vertical});
        }
      }
      if (n == 1) {
        // A one-letter word reads the same both ways.
        std::erase_if(out,
                      [&](const Occurrence& o) { return o.vertical && o.row == r && o.col == c; });
      }
    }
  }
  return out;
}

// Removes a word as play does: blank its cells, let the tiles above fall, close
// empty columns when the word touched row 0.
inline void removeWord(Grid& g, const Occurrence& o, int length) {
  const int rows = static_cast<int>(g.size());
  const int cols = rows ? static_cast<int>(g[0].size()) : 0;
  auto cell = [&](int r, int c) -> char32_t& {
    return g[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  };
  const int r0 = o.row;
  const int r1 = o.vertical ? o.row + length - 1 : o.row;
  const int c0 = o.col;
  const int c1 = o.vertical ? o.col : o.col + length - 1;
  for (int i = 0; i < length; ++i) {
    cell(o.vertical ? r0 + i : r0, o.vertical ? c0 : c0 + i) = 0;
  }
  const int drop = r1 - r0 + 1;
  for (int c = c0; c <= c1; ++c) {
    for (int r = r1 + 1; r < rows && cell(r, c) != 0; ++r) {
      cell(r - drop, c) = cell(r, c);
      cell(r, c) = 0;
    }
  }
  if (r0 != 0) {
    return;
  }
  int first = -1;
  int last = -1;
  for (int c = 0; c < cols; ++c) {
    if (cell(0, c) != 0) {
      if (first < 0) {
        first = c;
      }
      last = c;
    }
  }
  if (first < 0) {
    return;
  }
  int gap = -1;
  for (int c = first + 1; c < cols; ++c) {
    if (cell(0, c) == 0) {
      gap = c;
      break;
    }
  }
  if (gap < 0 || gap >= last) {
    return;
  }
  auto moveColumn = [&](int from, int to) {
    for (int r = 0; r < rows; ++r) {
      cell(r, to) = cell(r, from);
      cell(r, from) = 0;
    }
  };
  int blanks = 0;
  if (cols - last > first + 1) {
    for (int c = last; c >= first; --c) {
      if (cell(0, c) == 0) {
        ++blanks;
      } else if (blanks > 0) {
        moveColumn(c, c + blanks);
      }
    }
  } else {
    for (int c = first; c <= last; ++c) {
      if (cell(0, c) == 0) {
        ++blanks;
      } else if (blanks > 0) {
        moveColumn(c, c - blanks);
      }
    }
  }
}

// True when removing words[n-1], ..., words[0] in turn, each wherever it can
// be read, empties the board.
inline bool clearsInReverse(const Grid& g, const std::vector<std::u32string>& words, int i) {
  if (i < 0) {
    return isEmpty(g);
  }
  const auto& word = words[static_cast<std::size_t>(i)];
  for (const Occurrence& o : findWord(g, word)) {
    Grid next = g;
    removeWord(next, o, static_cast<int>(word.size()));
    if (clearsInReverse(next, words, i - 1)) {
      return true;
    }
  }
  return false;
}

inline bool clearsInReverse(const quillo::wordstack::BoardData& data,
                            const std::vector<std::u32string>& words) {
  return clearsInReverse(data.board, words, static_cast<int>(words.size()) - 1);
}

}  // namespace wordstacktest
