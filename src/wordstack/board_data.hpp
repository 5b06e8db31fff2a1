#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillo::wordstack {

// A generated word-stack board: `rows` rows of `cols` letters, row 0 at the
// bottom; the letter 0 marks an empty cell. This is what play uses and saves.
struct BoardData {
  int rows = 0;
  int cols = 0;
  std::vector<std::vector<char32_t>> board;

  bool operator==(const BoardData&) const = default;
};

// Returns {"rows", "cols", "board"}: the rows bottom first, each a list of
// one-letter texts, "" for an empty cell.
nlohmann::json boardDataToJson(const BoardData& data);

// Draws the board as text, top row first: one cell a column, "·" for an empty
// cell, row numbers on the left and column numbers below. Every cell is led by
// a left-to-right mark so that terminals which reorder Persian text keep the
// columns in place.
std::string boardPicture(const BoardData& data);

}  // namespace quillo::wordstack
