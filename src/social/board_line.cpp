/*
 * Turns backend leaderboard entries into the lines a board draws, and works out the overall score
 * that is posted. Odd input ends in a fallback value, not an error.
 */
#include "social/board_line.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"

namespace quillo::social {

// The whole text must be one number: "3" gives 3, while "3x" stops before the end, "+2" does not
// parse and "12" is out of range, so all three give 0.
int parseAvatar(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > 4) {
    return 0;
  }
  return value;
}

BoardLine boardLineOf(const online::PlayerLeaderboardEntry& entry) {
  BoardLine line;
  line.playfabId = entry.PlayFabId;
  // Position 0 becomes rank 1 with medal 1; position 3 becomes rank 4 without a medal.
  line.rank = entry.Position + 1;
  line.name = entry.DisplayName;
  if (entry.Profile && !entry.Profile->DisplayName.empty()) {
    line.name = entry.Profile->DisplayName;
  }
  line.score = entry.StatValue;
  if (entry.Profile) {
    line.avatar = parseAvatar(entry.Profile->AvatarUrl);
  }
  line.medal = line.rank >= 1 && line.rank <= 3 ? line.rank : 0;
  return line;
}

std::vector<BoardLine> boardLinesOf(const std::vector<online::PlayerLeaderboardEntry>& entries) {
  std::vector<BoardLine> lines;
  lines.reserve(entries.size());
  int bad = 0;
  for (const auto& e : entries) {
    lines.push_back(boardLineOf(e));
    // An absent avatar is normal and is not counted; only text that parsed to 0 is.
    if (lines.back().avatar == 0 && e.Profile && !e.Profile->AvatarUrl.empty()) {
      ++bad;
    }
  }
  if (bad > 0) {
    spdlog::warn("online: {} board entries carry an avatar that is not 1-4; a random one is shown",
                 bad);
  }
  return lines;
}

// The sum is made in double so that it cannot overflow an int: 12.25 and 40 give 13 + 40 = 53.
// NaN, infinity and negative totals give 0, and larger totals stop at the int32 maximum, since
// casting them would be undefined.
std::int32_t OverallScore(float level_scores, std::int32_t word_stack_score) {
  double total = std::ceil(static_cast<double>(level_scores)) + word_stack_score;
  if (!std::isfinite(total) || total < 0) {
    return 0;
  }
  return static_cast<std::int32_t>(
      std::min<double>(total, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t OverallScore() {
  float levels = GameDataController::instance ? GameDataController::instance->UserTotalScore() : 0;
  return OverallScore(levels, CurrencyHandler::GetUserWordStackScore());
}

}  // namespace quillo::social
