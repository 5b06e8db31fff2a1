#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/stop_token.hpp"
#include "text/utf8.hpp"
#include "wordstack/board.hpp"
#include "wordstack/board_data.hpp"
#include "wordstack/random.hpp"

// The board generator's search, written once for any board type with Board's
// interface (letter, setLetter, placedVertical, setPlacedVertical, occupiedTop,
// beginStep, undoStep, rand, xCells, yCells). The game uses Board; the
// benchmark runs the same search on a board that copies itself per trial.
namespace quillo::wordstack::search {

inline constexpr int kMaxAttempts = 1000;

// Reusable buffers of the candidate scan.
struct ScanScratch {
  std::vector<int> empty_above;
  std::vector<Placement> front;
  std::vector<unsigned char> occupied;  // rows 0..top, row by row
  std::vector<unsigned char> placed;
};

// Collects the candidate placements of a word of `length` letters into `out`
// and returns h, the number of Horizontal candidates, which are the last h
// entries. Rows are scanned from the top down, each from the right edge to the
// left; Vertical and shift candidates go to the front of the list as they are
// found, Horizontal ones to the back.
template <class B>
int GetPossibleStartingPlacements(B& board, int length, bool first_word,
                                  std::vector<Placement>& out, ScanScratch& scratch) {
  const int x_cells = board.xCells();
  const int y_cells = board.yCells();
  out.clear();
  scratch.front.clear();
  if (x_cells == 0 || y_cells == 0) {
    return 0;
  }
  const auto cols = static_cast<std::size_t>(x_cells);

  // Rows above the top letter row plus one are empty over empty cells: they
  // add to every column's empty count and yield no candidate.
  const int top = std::min(board.occupiedTop(), y_cells - 1);
  auto& empty_above = scratch.empty_above;
  empty_above.assign(cols, y_cells - 1 - top);

  // The search calls this for every trial, so it reads the board once into a
  // small local array and works there.
  auto& occupied = scratch.occupied;
  occupied.resize(static_cast<std::size_t>(top + 1) * cols);
  for (int x = 0; x < x_cells; ++x) {
    for (int y = 0; y <= top; ++y) {
      occupied[static_cast<std::size_t>(y) * cols + static_cast<std::size_t>(x)] =
          board.letter(x, y) != 0 ? 1 : 0;
    }
  }
  auto& placed = scratch.placed;
  placed.resize(cols);
  for (int x = 0; x < x_cells; ++x) {
    placed[static_cast<std::size_t>(x)] = board.placedVertical(x) ? 1 : 0;
  }

  int h = 0;
  for (int y = top; y >= 1; --y) {
    const unsigned char* row = occupied.data() + static_cast<std::size_t>(y) * cols;
    const unsigned char* below = row - cols;
    // Above row 0 the counter starts at 1 and so never reaches -1.
    int hc = 1;
    int run = 0;
    for (int x = x_cells - 1; x >= 0; --x) {
      const auto i = static_cast<std::size_t>(x);
      const bool occ = row[i] != 0;
      int& above = empty_above[i];
      above += occ ? 0 : 1;
      run = (above > 0 && below[i] != 0) ? run + 1 : 0;
      hc = (first_word || occ) ? 1 : hc + 1;
      if (hc <= length && run >= length) {
        out.push_back({Cell{x, y, 0}, PlacementType::Horizontal});
        ++h;
      }
      if (occ && placed[i] == 0 && above >= length) {
        scratch.front.push_back({Cell{x, y, 0}, PlacementType::Vertical});
      }
    }
  }

  // Row 0, where columns may also be shifted aside.
  {
    const unsigned char* row = occupied.data();
    int empty_cols = 0;
    for (std::size_t i = 0; i < cols; ++i) {
      empty_cols += row[i] != 0 ? 0 : 1;
    }
    int empty_right = 0;
    int hc = -1;
    int run = 0;
    const bool may_shift = length <= y_cells;
    for (int x = x_cells - 1; x >= 0; --x) {
      const auto i = static_cast<std::size_t>(x);
      const bool occ = row[i] != 0;
      int& above = empty_above[i];
      if (!occ) {
        ++above;
        ++empty_right;
      } else if (may_shift) {
        if (empty_right > 0 && x >= 1 && row[i - 1] != 0) {
          scratch.front.push_back({Cell{x, 0, 0}, PlacementType::ShiftRight});
        }
        if (empty_cols - empty_right > 0 && x < x_cells - 1 && row[i + 1] != 0) {
          scratch.front.push_back({Cell{x, 0, 0}, PlacementType::ShiftLeft});
        }
      }
      run = above > 0 ? run + 1 : 0;
      if (first_word || occ) {
        hc = 1;
      } else if (hc != -1) {
        ++hc;
      }
      if (hc != -1 && hc <= length && run >= length) {
        out.push_back({Cell{x, 0, 0}, PlacementType::Horizontal});
        ++h;
      }
      if (placed[i] == 0 && above >= length && (occ || first_word)) {
        scratch.front.push_back({Cell{x, 0, 0}, PlacementType::Vertical});
      }
    }
  }
  // Each front insertion went before the previous one.
  out.insert(out.begin(), scratch.front.rbegin(), scratch.front.rend());
  return h;
}

// Pushes the letters of column x from row y upward by n; the source cells keep
// their letters until a word overwrites them.
template <class B>
void PushLettersUp(B& board, int x, int y, int n) {
  int end = y;
  while (board.letter(x, end) != 0) {
    ++end;
  }
  for (int r = end - 1; r >= y; --r) {
    board.setLetter(x, r + n, board.letter(x, r));
  }
}

template <class B>
void moveColumn(B& board, int from, int to, int rows) {
  for (int y = 0; y < rows; ++y) {
    board.setLetter(to, y, board.letter(from, y));
  }
  board.setPlacedVertical(to, board.placedVertical(from));
}

// Inserts the word at the placement: columns move aside for the shift types,
// letters are pushed up, and the word is written forwards or backwards.
template <class B>
void PlaceWordAt(B& board, std::u32string_view word, const Placement& placement) {
  const int length = static_cast<int>(word.size());
  const int x = placement.cell.x;
  const int y = placement.cell.y;
  const int x_cells = board.xCells();
  // Nothing above this row can change when columns move.
  const int rows = std::min(board.occupiedTop(), board.yCells());
  switch (placement.type) {
    case PlacementType::ShiftRight:
      for (int c = x_cells - 2; c >= x; --c) {
        moveColumn(board, c, c + 1, rows);
      }
      for (int r = 0; r < rows; ++r) {
        board.setLetter(x, r, 0);
      }
      break;
    case PlacementType::ShiftLeft:
      for (int c = 1; c <= x; ++c) {
        moveColumn(board, c, c - 1, rows);
      }
      for (int r = 0; r < rows; ++r) {
        board.setLetter(x, r, 0);
      }
      break;
    case PlacementType::Vertical:
      PushLettersUp(board, x, y, length);
      break;
    case PlacementType::Horizontal:
      break;
  }

  const bool reverse = board.rand().range(0, 2) == 1;
  for (int i = 0; i < length; ++i) {
    const char32_t letter = word[static_cast<std::size_t>(reverse ? i : length - 1 - i)];
    if (placement.type == PlacementType::Horizontal) {
      PushLettersUp(board, x + i, y, 1);
      board.setLetter(x + i, y, letter);
    } else {
      board.setLetter(x, y + i, letter);
    }
  }
  if (placement.type != PlacementType::Horizontal) {
    board.setPlacedVertical(x, true);
  }
}

enum class Outcome { kPlaced, kFailed, kCancelled };

// The depth-first search that inserts words[i..] one after another, undoing a
// placement whose continuation fails. One placer serves every attempt of a
// Create, so its candidate lists keep their memory.
template <class B>
class WordPlacer {
 public:
  WordPlacer(const std::vector<std::u32string>& words, engine::StopToken stop)
      : words_(words), stop_(std::move(stop)), candidates_(words.size()) {}

  Outcome place(B& board) {
    board_ = &board;
    return PlaceWords(0);
  }

 private:
  Outcome PlaceWords(std::size_t i) {
    if (stop_.stop_requested()) {
      return Outcome::kCancelled;
    }
    if (i == words_.size()) {
      return Outcome::kPlaced;
    }
    B& board = *board_;
    auto& candidates = candidates_[i];
    int h = GetPossibleStartingPlacements(board, static_cast<int>(words_[i].size()), i == 0,
                                          candidates, scratch_);
    const int count = static_cast<int>(candidates.size());
    Random& rand = board.rand();
    for (int t = 0; t < count; ++t) {
      int j = 0;
      if (h == 0) {
        j = rand.range(t, count);
      } else if (i % 2 == 0) {
        j = rand.range(count - h, count);
        --h;
      } else {
        j = rand.range(0, h);
      }
      std::swap(candidates[static_cast<std::size_t>(j)], candidates[static_cast<std::size_t>(t)]);

      board.beginStep();
      PlaceWordAt(board, words_[i], candidates[static_cast<std::size_t>(t)]);
      const Outcome rest = PlaceWords(i + 1);
      if (rest != Outcome::kFailed) {
        return rest;
      }
      board.undoStep();
    }
    return Outcome::kFailed;
  }

  B* board_ = nullptr;
  const std::vector<std::u32string>& words_;
  engine::StopToken stop_;
  std::vector<std::vector<Placement>> candidates_;
  ScanScratch scratch_;
};

// Copies the board into BoardData, then drops empty columns on the right and
// empty rows on top.
template <class B>
BoardData toBoardData(B& board) {
  BoardData data;
  data.rows = board.yCells();
  data.cols = board.xCells();
  data.board.assign(static_cast<std::size_t>(data.rows),
                    std::vector<char32_t>(static_cast<std::size_t>(data.cols), 0));
  for (int y = 0; y < data.rows; ++y) {
    for (int x = 0; x < data.cols; ++x) {
      data.board[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = board.letter(x, y);
    }
  }
  while (data.cols > 0 &&
         (data.rows == 0 || data.board[0][static_cast<std::size_t>(data.cols - 1)] == 0)) {
    --data.cols;
  }
  for (auto& row : data.board) {
    row.resize(static_cast<std::size_t>(data.cols));
  }
  while (data.rows > 0) {
    const auto& row = data.board[static_cast<std::size_t>(data.rows - 1)];
    if (std::any_of(row.begin(), row.end(), [](char32_t c) { return c != 0; })) {
      break;
    }
    --data.rows;
    data.board.pop_back();
  }
  return data;
}

// Decodes the words for the board; empty words have no tiles and are left out.
inline std::vector<std::u32string> boardWords(const std::vector<std::string>& words) {
  std::vector<std::u32string> out;
  out.reserve(words.size());
  for (const auto& w : words) {
    std::u32string letters = text::decodeUtf8(w).code_points;
    if (letters.empty()) {
      spdlog::warn("[BoardCreator] Leaving out an empty word");
      continue;
    }
    out.push_back(std::move(letters));
  }
  return out;
}

// Makes boards of growing size until the words fit; see BoardCreator::Create.
template <class B>
std::optional<BoardData> createWith(const std::vector<std::string>& words, int preferred_rows,
                                    int preferred_cols, std::uint64_t seed,
                                    const engine::StopToken& stop) {
  Random rand = seed == 0 ? Random::timeSeeded() : Random(seed);
  const std::vector<std::u32string> letters = boardWords(words);
  WordPlacer<B> placer(letters, stop);
  for (int k = 0; k < kMaxAttempts; ++k) {
    const int rows = std::max(preferred_rows + k, 0);
    const int cols = std::max(preferred_cols + k, 0);
    if (k > 0) {
      spdlog::warn(
          "[BoardCreator] Could not create valid board with rows:{} cols:{}... Trying again with "
          "rows:{} cols{}",
          std::max(preferred_rows + k - 1, 0), std::max(preferred_cols + k - 1, 0), rows, cols);
    }
    B board(cols, rows, rand);
    switch (placer.place(board)) {
      case Outcome::kPlaced:
        return toBoardData(board);
      case Outcome::kCancelled:
        return std::nullopt;
      case Outcome::kFailed:
        break;
    }
  }
  spdlog::error("[BoardCreator] Failed creating a board with teh given input");
  return std::nullopt;
}

}  // namespace quillo::wordstack::search
