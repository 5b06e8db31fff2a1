#include "levelmap/missing_stars.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "levelmap/level_map.hpp"
#include "levels/level_files.hpp"
#include "platform/settings.hpp"
#include "player/game_data_controller.hpp"
#include "text/utf8.hpp"

namespace quillo {
namespace {

// The letters a level's stars are measured against: its board words and the
// other words it accepts, as the puzzle counts them on a fresh profile.
float levelTotal(const GameLevel& level) {
  const std::vector<std::string> answers = level.AnswerList();
  std::vector<std::string> counted = answers;
  float total = 0.f;
  for (const std::string& w : answers) {
    total += static_cast<float>(text::codePointLength(w));
  }
  // An accepted word counts once, and not at all if it is already a board word.
  for (const std::string& w : level.ValidWordList()) {
    if (std::find(counted.begin(), counted.end(), w) == counted.end()) {
      counted.push_back(w);
      total += static_cast<float>(text::codePointLength(w));
    }
  }
  return total;
}

}  // namespace

int RebuildMissingStars(const GameDataController& game) {
  auto& plain = platform::Settings::current().plain();
  const int frontier = game.LastLevel();
  int rebuilt = 0;
  for (int number = 1; number < frontier; ++number) {
    const auto index = static_cast<std::size_t>(number - 1);
    if (index >= game.levelScore.size() || game.levelScore[index].get() <= 0.f ||
        plain.has(MapProgress::StarsKey(number))) {
      continue;
    }
    const auto level = Utils::Load(0, 0, number - 1);
    // A level that doesn't load gets no stars written and isn't counted.
    if (!level) {
      continue;
    }
    MapProgress::SaveLevelStarsCount(
        number, StarsForScore(game.levelScore[index].get(), levelTotal(*level)));
    ++rebuilt;
  }
  if (rebuilt > 0) {
    spdlog::warn("map: the stars of {} completed level(s) were missing; rebuilt from their scores",
                 rebuilt);
  }
  return rebuilt;
}

}  // namespace quillo
