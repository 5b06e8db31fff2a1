#include "wordstack/mode_save.hpp"

#include <algorithm>

#include "text/utf8.hpp"

namespace quillo::wordstack {
namespace {

using nlohmann::json;

// Words come out in the set's sorted order, with a comma only between them. wordList splits on the
// same comma, so a word that itself held one would come back as two.
std::string joinWords(const std::set<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) {
      out += ',';
    }
    out += w;
  }
  return out;
}

json pairs(const std::map<std::string, int>& m) {
  json out = json::array();
  for (const auto& [k, v] : m) {
    out.push_back({{"key", k}, {"value", v}});
  }
  return out;
}

json boardJson(const BoardData& b) {
  json grid = json::array();
  for (const auto& row : b.board) {
    json cells = json::array();
    for (char32_t c : row) {
      // A cell of 0 holds no letter and is written as "", which checkBoard reads back as 0.
      cells.push_back(c == 0 ? std::string() : text::toUtf8(c));
    }
    grid.push_back(std::move(cells));
  }
  return {{"rows", b.rows}, {"cols", b.cols}, {"grid", std::move(grid)}};
}

// A reading that fails with a message naming the field.
struct Reader {
  // Refers to the caller's list, which must outlive the reader.
  std::vector<std::string>& problems;

  bool intField(const json& obj, const char* key, int& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number_integer()) {
      problems.push_back(where + "." + key + " is not a whole number");
      return false;
    }
    // An unsigned value too large for int64 turns negative here, so the range check still refuses
    // it. The upper limit of 1,000,000,000 fits a 32-bit int, which keeps the later cast exact.
    const auto v = it->get<std::int64_t>();
    if (v < 0 || v > 1'000'000'000) {
      problems.push_back(where + "." + key + " is out of range");
      return false;
    }
    out = static_cast<int>(v);
    return true;
  }

  // Keeps every {key, value} entry that reads; says so when one does not.
  bool pairList(const json& obj, const char* key, std::map<std::string, int>& out,
                const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) {
      problems.push_back(where + "." + key + " is not a list; reset");
      return false;
    }
    bool all = true;
    for (const auto& p : *it) {
      if (!p.is_object() || !p.contains("key") || !p["key"].is_string() || !p.contains("value") ||
          !p["value"].is_number_integer() || p["value"].get<std::int64_t>() < 0 ||
          p["value"].get<std::int64_t>() > 1'000'000) {
        problems.push_back(where + "." + key + " holds an entry that is not {key, value}; dropped");
        all = false;
        continue;
      }
      out[p["key"].get<std::string>()] = p["value"].get<int>();
    }
    return all;
  }

  bool wordList(const json& obj, const char* key, std::set<std::string>& out,
                const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) {
      problems.push_back(where + "." + key + " is not a text");
      return false;
    }
    const std::string& s = it->get_ref<const std::string&>();
    std::size_t from = 0;
    // For "ab,cd" the first pass takes 0 to 2 and the second 3 to 5; from then becomes 6, past the
    // size of 5, and the loop ends. Doubled or trailing commas give empty pieces, which are
    // skipped.
    while (from <= s.size()) {
      std::size_t to = s.find(',', from);
      if (to == std::string::npos) {
        to = s.size();
      }
      // "" splits into no words.
      if (to > from) {
        out.insert(s.substr(from, to - from));
      }
      from = to + 1;
    }
    return true;
  }
};

// A multiset ignores order but keeps counts: with AB and BC both still to find, B must be on the
// board twice. Letters of found words are left out, as those tiles are gone from the board.
std::multiset<char32_t> lettersOf(const std::vector<std::string>& words,
                                  const std::set<std::string>& found) {
  std::multiset<char32_t> out;
  for (const auto& w : words) {
    if (found.count(w) == 0) {
      for (char32_t c : text::toCodePoints(w)) {
        out.insert(c);
      }
    }
  }
  return out;
}

// Checks a saved board against its level; an empty text means it is sound.
std::string checkBoard(const json& j, const std::vector<std::string>& words,
                       const std::set<std::string>& found, BoardData& out) {
  if (!j.is_object() || !j.contains("rows") || !j.contains("cols") || !j.contains("grid") ||
      !j["rows"].is_number_integer() || !j["cols"].is_number_integer() || !j["grid"].is_array()) {
    return "is not {rows, cols, grid}";
  }
  const auto rows = j["rows"].get<std::int64_t>();
  const auto cols = j["cols"].get<std::int64_t>();
  // Found words count too, so the limit is that of the full level: words of 3 and 4 letters allow
  // at most 7 rows and 7 columns.
  std::int64_t letters = 0;
  for (const auto& w : words) {
    letters += static_cast<std::int64_t>(text::codePointLength(w));
  }
  // A new board has a letter in its top row and in its rightmost column.
  if (rows < 1 || cols < 1 || rows > letters || cols > letters) {
    return "is " + std::to_string(rows) + "x" + std::to_string(cols) + ", larger than the level";
  }
  const json& grid = j["grid"];
  if (static_cast<std::int64_t>(grid.size()) != rows) {
    return "has " + std::to_string(grid.size()) + " rows, not " + std::to_string(rows);
  }
  // The sizes are cast only now, when they are known to be no larger than the letter count. out is
  // filled while the grid is still being checked, so it is a usable board only when the answer is
  // empty.
  out = BoardData{static_cast<int>(rows), static_cast<int>(cols), {}};
  std::multiset<char32_t> on_board;
  for (const auto& row : grid) {
    if (!row.is_array() || static_cast<std::int64_t>(row.size()) != cols) {
      return "has a row that is not " + std::to_string(cols) + " cells";
    }
    std::vector<char32_t> cells;
    for (const auto& cell : row) {
      if (!cell.is_string()) {
        return "has a cell that is not a text";
      }
      const std::u32string cp = text::toCodePoints(cell.get_ref<const std::string&>());
      if (cp.size() > 1) {
        return "has a cell of more than one letter";
      }
      cells.push_back(cp.empty() ? 0 : cp[0]);
      if (!cp.empty()) {
        on_board.insert(cp[0]);
      }
    }
    out.board.push_back(std::move(cells));
  }
  if (on_board != lettersOf(words, found)) {
    return "does not hold the letters of the words still to find";
  }
  return {};
}

}  // namespace

json modeSaveToJson(const ModeSave& save) {
  json levels = json::array();
  for (const auto& [n, l] : save.levels) {
    json e = {{"level_number", n},
              {"found_words", joinWords(l.foundLevelWords)},
              {"found_extra_words", joinWords(l.foundExtraWords)},
              {"letter_hints", pairs(l.letterHints)},
              {"tile_hints", pairs(l.tileHints)}};
    // A level without a board gets no board_data key at all, and parseModeSave accepts its
    // absence.
    if (l.boardData) {
      e["board_data"] = boardJson(*l.boardData);
    }
    levels.push_back(std::move(e));
  }
  return {{kSaveId,
           {{"num_coins", save.numCoins},
            {"extra_letters", save.extraWordsCounter},
            {"last_level_completed", save.lastLevelCompleted},
            {"hint_amounts", pairs(save.hintAmounts)},
            {"level_save_data", std::move(levels)}}}};
}

ModeSaveLoad parseModeSave(std::string_view text, const LevelWordsLookup& lookup) {
  ModeSaveLoad result;
  Reader read{result.problems};
  const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    result.problems.push_back("the text is not JSON");
    return result;
  }
  if (!root.is_object() || !root.contains(kSaveId) || !root[kSaveId].is_object()) {
    result.problems.push_back(std::string("there is no \"") + kSaveId + "\" object");
    return result;
  }
  const json& gm = root[kSaveId];
  ModeSave save;
  const std::string where = kSaveId;
  // Each field stands alone: a bad one is reset (and said), the rest are kept.
  auto reset = [&](const char* key) { result.problems.push_back(where + "." + key + " is reset"); };
  if (!read.intField(gm, "num_coins", save.numCoins, where)) {
    save.numCoins = 0;
    reset("num_coins");
  }
  if (!read.intField(gm, "extra_letters", save.extraWordsCounter, where)) {
    save.extraWordsCounter = 0;
    reset("extra_letters");
  }
  if (!read.intField(gm, "last_level_completed", save.lastLevelCompleted, where)) {
    save.lastLevelCompleted = 0;
    reset("last_level_completed");
  }
  // Bought hints are kept entry by entry.
  read.pairList(gm, "hint_amounts", save.hintAmounts, where);
  auto levels_it = gm.find("level_save_data");
  if (levels_it == gm.end() || !levels_it->is_array()) {
    result.problems.push_back(where + ".level_save_data is not a list; no level is kept");
    result.save = std::move(save);
    return result;
  }
  std::size_t index = 0;
  for (const json& e : *levels_it) {
    const std::string at = where + ".level_save_data[" + std::to_string(index++) + "]";
    LevelSaveData l;
    if (!e.is_object()) {
      result.problems.push_back(at + " is not an object; dropped");
      continue;
    }
    if (!read.intField(e, "level_number", l.levelNumber, at)) {
      result.problems.push_back(at + " has no level number; dropped");
      continue;
    }
    // A level's found words or hints that do not read are reset, the rest kept.
    if (!read.wordList(e, "found_words", l.foundLevelWords, at)) {
      l.foundLevelWords.clear();
    }
    if (!read.wordList(e, "found_extra_words", l.foundExtraWords, at)) {
      l.foundExtraWords.clear();
    }
    read.pairList(e, "letter_hints", l.letterHints, at);
    read.pairList(e, "tile_hints", l.tileHints, at);
    const std::vector<std::string>* words = lookup ? lookup(l.levelNumber) : nullptr;
    if (words == nullptr) {
      result.problems.push_back("level " + std::to_string(l.levelNumber) +
                                " is in no pack; its entry is dropped");
      continue;
    }
    auto in_level = [words](const std::string& w) {
      return std::find(words->begin(), words->end(), w) != words->end();
    };
    for (auto it = l.foundLevelWords.begin(); it != l.foundLevelWords.end();) {
      if (!in_level(*it)) {
        result.problems.push_back("level " + std::to_string(l.levelNumber) + ": \"" + *it +
                                  "\" is not one of its words; dropped");
        it = l.foundLevelWords.erase(it);
      } else {
        ++it;
      }
    }
    for (auto* hints : {&l.letterHints, &l.tileHints}) {
      for (auto it = hints->begin(); it != hints->end();) {
        const bool bad = !in_level(it->first) ||
                         it->second >= static_cast<int>(text::codePointLength(it->first));
        it = bad ? hints->erase(it) : std::next(it);
      }
    }
    if (auto b = e.find("board_data"); b != e.end()) {
      BoardData board;
      const std::string fault = checkBoard(*b, *words, l.foundLevelWords, board);
      if (fault.empty()) {
        l.boardData = std::move(board);
      } else {
        result.problems.push_back("level " + std::to_string(l.levelNumber) + ": the board " +
                                  fault + "; a new one will be made");
      }
    }
    save.levels[l.levelNumber] = std::move(l);
  }
  result.save = std::move(save);
  return result;
}

}  // namespace quillo::wordstack
