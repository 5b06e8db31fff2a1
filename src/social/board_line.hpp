#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online/playfab_models.hpp"

namespace quillo::social {

// One line of a board as the game shows it.
struct BoardLine {
  std::string playfabId;
  int rank = 0;      // 1-based
  std::string name;  // logical text, shaped when shown
  std::int32_t score = 0;
  int avatar = 0;  // 1-4, or 0 when the entry carries no usable one
  int medal = 0;   // 1-3 for the top three, else 0
};

// Reads an avatar number: "1" to "4" are that picture; anything else (absent,
// not a number, out of range) is 0. Never throws.
int parseAvatar(std::string_view text);

// Turns a backend entry into a line: the profile's name before the entry's,
// a medal for ranks 1-3. A bad avatar is logged (once per call site's list).
BoardLine boardLineOf(const online::PlayerLeaderboardEntry& entry);
std::vector<BoardLine> boardLinesOf(const std::vector<online::PlayerLeaderboardEntry>& entries);

// The overall score both the board and the profile show: the level scores and
// the word-stack score, rounded up once before it is posted.
std::int32_t OverallScore(float level_scores, std::int32_t word_stack_score);
// The same for the running game's record.
std::int32_t OverallScore();

}  // namespace quillo::social
