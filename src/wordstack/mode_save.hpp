#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "wordstack/board_data.hpp"

namespace quillo::wordstack {

// What the mode keeps of one level it has opened.
struct LevelSaveData {
  int levelNumber = 0;
  std::set<std::string> foundLevelWords;
  std::set<std::string> foundExtraWords;
  std::map<std::string, int> letterHints;  // word -> letters shown in the list, minus one
  std::map<std::string, int> tileHints;    // word -> tiles marked on the board, minus one
  std::optional<BoardData> boardData;

  bool operator==(const LevelSaveData&) const = default;
};

// The mode's whole state, saved as one JSON text under "WordStackLevel".
struct ModeSave {
  int numCoins = 0;  // kept for the format; coins are the shared balance
  int extraWordsCounter = 0;
  int lastLevelCompleted = 0;
  std::map<std::string, int> hintAmounts;
  std::map<int, LevelSaveData> levels;

  bool operator==(const ModeSave&) const = default;
};

inline constexpr const char* kSaveId = "game_manager";

// The saved text: {"game_manager": {...}} with the fields the mode has always
// written, boards as {"rows", "cols", "grid"} rows bottom first.
nlohmann::json modeSaveToJson(const ModeSave& save);

// Answers what the loader needs to know of a level: its words, or nothing when
// no pack has that level.
using LevelWordsLookup = std::function<const std::vector<std::string>*(int levelNumber)>;

struct ModeSaveLoad {
  std::optional<ModeSave> save;       // nothing when the text cannot be used at all
  std::vector<std::string> problems;  // what was wrong (dropped parts included)
};

// Reads a saved text and checks every field: types, level numbers, words
// against their level, and each board against its level (size, one letter a
// cell, exactly the letters of the words still to find). Only a text that is
// not the mode's object gives no save; a field that does not read is reset on
// its own (a bad hint entry or level entry dropped, a bad board made again)
// and every problem is listed.
ModeSaveLoad parseModeSave(std::string_view text, const LevelWordsLookup& lookup);

}  // namespace quillo::wordstack
