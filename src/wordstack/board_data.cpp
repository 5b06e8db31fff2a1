/*
 * Turns a board into JSON for storage and into a text drawing for reading. The JSON follows the
 * nested vectors themselves, while the drawing indexes them by `rows` and `cols`, so those counts
 * must not exceed the vectors' real sizes.
 */
#include "wordstack/board_data.hpp"

#include <algorithm>

#include <spdlog/fmt/fmt.h>

#include "text/utf8.hpp"

namespace quillo::wordstack {

nlohmann::json boardDataToJson(const BoardData& data) {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& row : data.board) {
    nlohmann::json cells = nlohmann::json::array();
    for (char32_t letter : row) {
      cells.push_back(letter == 0 ? std::string() : text::toUtf8(letter));
    }
    rows.push_back(std::move(cells));
  }
  return {{"rows", data.rows}, {"cols", data.cols}, {"board", std::move(rows)}};
}

std::string boardPicture(const BoardData& data) {
  static constexpr const char* kLrm = "\u200E";
  // Width of the largest row number: 11 rows end at "10", giving 2. The clamp to 0 keeps a board
  // without rows at width 1.
  const int label_width = static_cast<int>(std::to_string(std::max(data.rows - 1, 0)).size());
  std::string out;
  for (int r = data.rows - 1; r >= 0; --r) {
    out += fmt::format("{:>{}} |", r, label_width);
    for (int c = 0; c < data.cols; ++c) {
      const char32_t letter = data.board[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      out += ' ';
      out += kLrm;
      out += letter == 0 ? std::string("·") : text::toUtf8(letter);
    }
    out += '\n';
  }
  out += std::string(static_cast<std::size_t>(label_width), ' ') + " +";
  for (int c = 0; c < data.cols; ++c) {
    out += "--";
  }
  out += '\n';
  out += std::string(static_cast<std::size_t>(label_width), ' ') + "  ";
  for (int c = 0; c < data.cols; ++c) {
    // Only the last digit is drawn, so column 12 shows as 2 and stays aligned.
    out += fmt::format(" {}", c % 10);
  }
  out += '\n';
  return out;
}

}  // namespace quillo::wordstack
