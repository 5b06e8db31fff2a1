#include "wordstack_bot.hpp"

#include <fstream>
#include <thread>

#include "wordstack/board_ops.hpp"

namespace e2e {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Turns UTF-8 into one element per code point, so that an index into a grid row is a column. The
// lead byte gives the length: D8 B4 starts with 110, so n is 2, and 18 shifted by six with 34
// added makes 634 (all in hex). A sequence cut off by the end of the string stops there.
std::u32string decode(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n && i + k < s.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// Inverse of decode for code points up to FFFF: hex 634 becomes D8 B4 again. Words built from
// tiles must match the word list byte for byte.
std::string encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// An id other than letter or tile falls through to the shuffle button.
const char* hintButton(const std::string& id) {
  return id == "letter" ? "Canvas/Game/Hints/LetterHint"
         : id == "tile" ? "Canvas/Game/Hints/TileHint"
                        : "Canvas/Game/Hints/Shuffle";
}

using quillo::wordstack::BoardData;

BoardData boardFrom(const json& board) {
  BoardData b{board["rows"].get<int>(), board["cols"].get<int>(), {}};
  for (const auto& r : board["grid"]) {
    std::vector<char32_t> row;
    for (char32_t c : decode(r.get<std::string>())) {
      // The state writes an empty cell as a middle dot, while the board operations expect 0.
      row.push_back(c == U'·' ? 0 : c);
    }
    b.board.push_back(std::move(row));
  }
  return b;
}

// True when removing the words in some order clears them all.
bool clearable(const BoardData& board, const std::vector<std::string>& words, int depth = 0) {
  // No words left is success. Depth grows by one per removed word, and past 12 the search gives up
  // with false rather than go on.
  if (words.empty() || depth > 12) {
    return words.empty();
  }
  // Depth-first with backtracking: each candidate is removed from its own copy of the board, so a
  // dead end leaves the board intact for the next one.
  for (const auto& w : quillo::wordstack::findSelectableWords(board, words)) {
    BoardData next = board;
    quillo::wordstack::removeWord(next, w.cells());
    std::vector<std::string> rest;
    for (const auto& x : words) {
      if (x != w.word) {
        rest.push_back(x);
      }
    }
    if (clearable(next, rest, depth + 1)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The session is kept by pointer and must outlive the bot. Trailing carriage returns and spaces
// are cut so that the words compare equal to encoded tiles. If the file cannot be read the set
// stays empty, and tryExtraWord then finds nothing to try.
WordStackBot::WordStackBot(DriverSession& session) : session_(&session) {
  std::ifstream in(std::string(QUILLO_SOURCE_DIR) + "/assets/wordstack/extra_words.txt");
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
      line.pop_back();
    }
    if (!line.empty()) {
      extra_words_.insert(line);
    }
  }
}

// The first balance seen is just the baseline. Going from 200 to 150 adds 50 to spent and to
// charges, and then going to 170 adds 20 to earned. Changes between two states are seen as one net
// sum.
void WordStackBot::noteCoins(int coins) {
  if (last_coins_ && coins != *last_coins_) {
    const int delta = coins - *last_coins_;
    if (delta < 0) {
      spent -= delta;
      charges.push_back(-delta);
    } else {
      earned += delta;
    }
  }
  last_coins_ = coins;
}

std::optional<std::string> WordStackBot::send(const json& command, json* answer) {
  // Counted before the checks below, so a killAt of 1 hits the first command.
  ++commands_;
  if (killed_) {
    return "killed";
  }
  // The random delay varies how far the game gets with the command before it dies. From then on
  // each call returns at once with the same text, which unwinds the callers.
  if (killAt && commands_ == *killAt) {
    std::uniform_int_distribution<int> delay(0, 4000);
    session_->sendAndKill(command, delay(rng));
    killed_ = true;
    return "killed";
  }
  json a = session_->send(command);
  if (a.is_null()) {
    return "the game died during " + command.dump();
  }
  // An answer without an ok field counts as refused.
  if (!a.value("ok", false)) {
    return "the game refused " + command.dump() + ": " + a.dump();
  }
  if (a.contains("wordstack") || a.contains("scene")) {
    last_state_ = a;
  }
  if (a.contains("wordstack") && a["wordstack"].contains("coins")) {
    noteCoins(a["wordstack"]["coins"].get<int>());
  }
  // Moved out last, once the state and the coins have been read from it.
  if (answer) {
    *answer = std::move(a);
  }
  return std::nullopt;
}

// An error becomes a null value and its text is lost, so code that has to report the reason calls
// send directly.
json WordStackBot::state() {
  json s;
  if (send({{"cmd", "state"}}, &s)) {
    return nullptr;
  }
  return s;
}

std::optional<std::string> WordStackBot::waitFor(const std::string& what,
                                                 const std::function<bool(const json&)>& pred,
                                                 std::chrono::milliseconds limit) {
  // The board is made on a thread: wait on the wall clock, not on game time.
  const auto deadline = Clock::now() + limit;
  while (true) {
    json s;
    if (auto err = send({{"cmd", "state"}}, &s)) {
      return err;
    }
    if (pred(s)) {
      return std::nullopt;
    }
    // Checked after the predicate, so at least one state is tested however short the limit, and
    // the message can show the latest one.
    if (Clock::now() > deadline) {
      return "timed out waiting for " + what + "; last state: " + s["wordstack"].dump();
    }
    if (auto err = send({{"cmd", "wait"}, {"seconds", 0.05}})) {
      return err;
    }
  }
}

std::optional<std::string> WordStackBot::enter() {
  if (auto err = send({{"cmd", "wait"}, {"seconds", 0.3}})) {
    return err;
  }
  if (auto err = send({{"cmd", "press"}, {"node", "Canvas/WordStack"}})) {
    return err;
  }
  auto home = [](const json& s) {
    // The default of -1 keeps a state without an index from matching, and the section is looked up
    // only after contains has found it.
    return s["scene"].value("index", -1) == 3 && s.contains("wordstack") &&
           s["wordstack"]["screen"] == "home";
  };
  if (auto err = waitFor("the mode's home", home, std::chrono::seconds(10))) {
    return err;
  }
  // The fader lifts before a tap reaches the home.
  if (auto err = send({{"cmd", "wait"}, {"seconds", 0.5}})) {
    return err;
  }
  if (auto err = send({{"cmd", "press"}, {"node", "Canvas/Home/Continue"}})) {
    return err;
  }
  return waitFor(
      "the level", [](const json& s) { return s["wordstack"]["screen"] == "game"; },
      std::chrono::seconds(5));
}

std::optional<std::string> WordStackBot::useHint(const std::string& id, const json& before) {
  const int coins = before["coins"].get<int>();
  // A board with no readable word is shuffled for free.
  const bool free = id == "shuffle" && before.value("free_shuffle", false);
  const int price = free ? 0 : before["hints"][id]["price"].get<int>();
  // Pressed once, used once, even when the game dies before it answers.
  hintsUsed.insert(id);
  if (auto err = send({{"cmd", "press"}, {"node", hintButton(id)}})) {
    return err;
  }
  auto settled = [](const json& s) {
    return !s["wordstack"]["shuffling"].get<bool>() && !s["wordstack"]["moving"].get<bool>();
  };
  if (auto err = waitFor("the shuffled board", settled, std::chrono::seconds(20))) {
    return err;
  }
  const json after = ws();
  if (!after.is_object()) {
    return "no state after the " + id + " hint";
  }
  const int paid = coins - after["coins"].get<int>();
  if (paid != price) {
    return "the " + id + " hint took " + std::to_string(paid) + " coins, not " +
           std::to_string(price) + "; before: " + before.dump() + "; after: " + after.dump();
  }
  return std::nullopt;
}

// Success does not mean that a word was found: the result is also empty when the board has none,
// and usedExtra tells the two apart.
std::optional<std::string> WordStackBot::tryExtraWord(const json& w) {
  const json& grid = w["board"]["grid"];
  std::set<std::string> level_words;
  for (const auto& e : w["words"]) {
    level_words.insert(e["word"].get<std::string>());
  }
  std::vector<std::u32string> rows;
  for (const auto& r : grid) {
    rows.push_back(decode(r.get<std::string>()));
  }
  const int nr = static_cast<int>(rows.size());
  const int nc = nr > 0 ? static_cast<int>(rows[0].size()) : 0;
  auto at = [&](int r, int c) {
    return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  };
  for (int r = 0; r < nr; ++r) {
    for (int c = 0; c < nc; ++c) {
      for (auto [dr, dc] : {std::pair{0, 1}, std::pair{0, -1}, std::pair{1, 0}, std::pair{-1, 0}}) {
        std::u32string run;
        // The run grows by one cell and is tested at each length from 3 to 8, so the shortest
        // match in a direction is taken. An edge or an empty cell ends it.
        for (int k = 0; k < 8; ++k) {
          const int rr = r + dr * k, cc = c + dc * k;
          // The bounds come first because at() does no checking of its own.
          if (rr < 0 || cc < 0 || rr >= nr || cc >= nc || at(rr, cc) == U'·') {
            break;
          }
          run.push_back(at(rr, cc));
          const std::string word = encode(run);
          // Words of the level itself are left out, as selecting one should be judged found, not
          // extra.
          if (run.size() >= 3 && extra_words_.count(word) && !level_words.count(word)) {
            json a;
            if (auto err = send({{"cmd", "select"}, {"from", {r, c}}, {"to", {rr, cc}}}, &a)) {
              return err;
            }
            if (a["judgement"] != "extra") {
              return "the extra word " + word + " was judged " + a.dump();
            }
            usedExtra = true;
            return std::nullopt;
          }
        }
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> WordStackBot::playLevel(bool press_next) {
  auto ready = [](const json& s) {
    const json& w = s["wordstack"];
    return w.is_object() && w["screen"] == "game" && w["board"].is_object() &&
           !w["making_board"].get<bool>();
  };
  if (auto err = waitFor("the level's board", ready, std::chrono::seconds(20))) {
    return err;
  }
  // Each step reads the state afresh and makes at most one move before starting over, since a move
  // can shift tiles and make earlier cells stale.
  for (int step = 0; step < 200; ++step) {
    json s = ws();
    if (s.is_null()) {
      return "no state";
    }
    if (s["panel"]["shown"].get<bool>()) {
      break;
    }
    if (s["found"].size() == s["words"].size()) {
      // The panel comes once the last tiles settle.
      if (auto err = waitFor(
              "the level-complete panel",
              [](const json& st) { return st["wordstack"]["panel"]["shown"].get<bool>(); },
              std::chrono::seconds(10))) {
        return err;
      }
      break;
    }
    const int level = s["level"].get<int>();
    if (!usedInvalid) {
      // One tile alone is never a word.
      const json& grid = s["board"]["grid"];
      // Searched in the decoded row so that the position is a column: with two empty cells in
      // front it is 2, whereas in bytes each dot would count twice.
      const int col = static_cast<int>(decode(grid[0].get<std::string>()).find_first_not_of(U'·'));
      json a;
      if (auto err = send({{"cmd", "select"}, {"from", {0, col}}, {"to", {0, col}}}, &a)) {
        return err;
      }
      if (a["judgement"] != "invalid") {
        return "a one-tile selection was judged " + a.dump();
      }
      usedInvalid = true;
      continue;
    }
    if (!usedExtra) {
      if (auto err = tryExtraWord(s)) {
        return err;
      }
      if (usedExtra) {
        continue;
      }
    }
    // One hint per step, and once each by this rule, as hintsUsed spans the levels. At level 4
    // with none used, three steps take shuffle, tile and letter in that order; at level 2 only the
    // letter hint is due.
    const char* wanted = level >= 4 && !hintsUsed.count("shuffle")  ? "shuffle"
                         : level >= 3 && !hintsUsed.count("tile")   ? "tile"
                         : level >= 2 && !hintsUsed.count("letter") ? "letter"
                                                                    : nullptr;
    // This overrides the plan even if shuffle was used before, and it keeps the access to the
    // first selectable word below valid.
    if (s["selectable"].empty()) {
      wanted = "shuffle";  // no word can be read: mix the tiles
    }
    if (wanted) {
      if (auto err = useHint(wanted, s)) {
        return err;
      }
      continue;
    }
    // Like a careful player, take a word that leaves the rest clearable (a
    // chance reading can otherwise bury a word); the longest when none does.
    const BoardData board = boardFrom(s["board"]);
    std::vector<std::string> unfound;
    for (const auto& e : s["words"]) {
      if (!e["found"].get<bool>()) {
        unfound.push_back(e["word"].get<std::string>());
      }
    }
    // The fallback: only a strictly longer word replaces the pick, so the earlier one wins a tie.
    // The pointer refers into s, which must stay unchanged until the selection is sent.
    const json* pick = &s["selectable"][0];
    for (const auto& w : s["selectable"]) {
      if (w["cells"].size() > (*pick)["cells"].size()) {
        pick = &w;
      }
    }
    // The first word in list order that leaves the rest clearable replaces the fallback, whatever
    // its length. The last unfound word passes at once, because an empty rest counts as cleared.
    for (const auto& w : s["selectable"]) {
      BoardData next = board;
      std::vector<quillo::wordstack::CellPos> cells;
      for (const auto& c : w["cells"]) {
        cells.push_back({c[0].get<int>(), c[1].get<int>()});
      }
      quillo::wordstack::removeWord(next, cells);
      std::vector<std::string> rest;
      for (const auto& x : unfound) {
        if (x != w["word"].get<std::string>()) {
          rest.push_back(x);
        }
      }
      if (clearable(next, rest)) {
        pick = &w;
        break;
      }
    }
    const json& cells = (*pick)["cells"];
    json a;
    if (auto err = send({{"cmd", "select"}, {"from", cells.front()}, {"to", cells.back()}}, &a)) {
      return err;
    }
    // The word came from the game's own selectable list, so another judgement means that the list
    // and the judging disagree.
    if (a["judgement"] != "found") {
      return "the readable word " + pick->dump() + " was judged " + a.dump();
    }
  }
  // Without the press the panel stays open, and the caller can go on with next() later.
  if (!press_next) {
    return std::nullopt;
  }
  return next();
}

std::optional<std::string> WordStackBot::next() {
  const json now = ws();
  if (!now.is_object()) {
    return "no state before the next level";
  }
  const int level = now["level"].get<int>();
  if (auto err = send({{"cmd", "press"}, {"node", "Canvas/Game/LevelComplete/Panel/Next"}})) {
    return err;
  }
  // An interstitial between levels is skipped, as a player would.
  const json after = state();
  if (after.contains("ads") && after["ads"].value("showing", false)) {
    if (auto err = send({{"cmd", "ad"}, {"action", "close"}})) {
      return err;
    }
  }
  return waitFor(
      "the next level",
      [level](const json& st) { return st["wordstack"].value("level", 0) == level + 1; },
      std::chrono::seconds(5));
}

}  // namespace e2e
