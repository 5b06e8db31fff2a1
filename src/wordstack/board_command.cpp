/*
 * Registers the board-printing subcommand and runs it once its arguments are parsed. Words come
 * either from the command line, where they are trimmed, checked, deduplicated and sorted, or from
 * a level found in the asset packs. Both paths then share the size defaults, seed choice,
 * generation and printing. Errors go through one function that prints a message and throws, so
 * code after a failed check can rely on the condition it tested.
 */
#include "wordstack/board_command.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "text/utf8.hpp"
#include "wordstack/board_creator.hpp"
#include "wordstack/board_data.hpp"
#include "wordstack/content.hpp"

namespace quillo::wordstack {

namespace {

// Filled by the parser and read by runBoard(). Rows and columns are optional so that an absent
// option can fall back to the preferred size.
struct BoardArgs {
  WordstackCommandOptions options;
  std::uint64_t seed = 0;
  std::optional<int> rows;
  std::optional<int> cols;
  std::string level;
  std::string assets;
  std::vector<std::string> words;
};

// Accepts only text that is a number from end to end: "12" gives 12, while "12a", "+3", "0", an
// empty text and a value too large for int give nothing.
std::optional<int> parsePositive(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) {
    return std::nullopt;
  }
  return value;
}

// Being noreturn matters to the callers: they dereference optionals and pointers right after a
// check that ends here.
[[noreturn]] void fail(const BoardArgs& args, const std::string& message) {
  *args.options.err << "wordstack board: " << message << '\n';
  throw CLI::RuntimeError(1);
}

// The first nonempty source wins: the --assets option, the folder given by the embedding program,
// the environment variable, then the relative default. A variable set to an empty string counts as
// unset.
std::filesystem::path assetRoot(const BoardArgs& args) {
  if (!args.assets.empty()) {
    return args.assets;
  }
  if (!args.options.asset_dir.empty()) {
    return args.options.asset_dir;
  }
  if (const char* env = std::getenv("QUILLO_ASSET_DIR"); env && *env) {
    return env;
  }
  return "assets";
}

// Finds the level of "PACK/N": PACK is a pack's 1-based number or its display
// name, N the level's 1-based place in the pack.
LevelData findLevel(const BoardArgs& args, nlohmann::json& info) {
  // Splitting at the last slash lets a pack name contain slashes: "a/b/3" means level 3 of pack
  // "a/b".
  const auto slash = args.level.rfind('/');
  if (slash == std::string::npos) {
    fail(args, "--level wants PACK/N, e.g. 1/3");
  }
  const std::string pack_part = args.level.substr(0, slash);
  const auto number = parsePositive(std::string_view(args.level).substr(slash + 1));
  if (!number) {
    fail(args, "--level: N must be a level number from 1, got \"" + args.level + "\"");
  }
  const std::filesystem::path root = assetRoot(args);
  std::vector<PackInfo> packs = loadPacks(root);
  if (packs.empty()) {
    fail(args, "no word-stack packs under " + root.string());
  }
  PackInfo* pack = nullptr;
  // A number within range selects by position before names are tried. With four packs, "2" is the
  // second pack, while "7" falls through and is compared with the display names.
  if (const auto index = parsePositive(pack_part);
      index && *index <= static_cast<int>(packs.size())) {
    pack = &packs[static_cast<std::size_t>(*index - 1)];
  } else {
    for (auto& p : packs) {
      if (p.displayName == pack_part) {
        pack = &p;
        break;
      }
    }
  }
  if (!pack) {
    // Lists the display names so the message shows what would have been accepted.
    std::string names;
    for (const auto& p : packs) {
      names += (names.empty() ? "" : ", ") + p.displayName;
    }
    fail(args, "no pack \"" + pack_part + "\" (packs 1-" + std::to_string(packs.size()) + ": " +
                   names + ")");
  }
  if (*number > static_cast<int>(pack->LevelDatas.size())) {
    fail(args, "pack \"" + pack->displayName + "\" has " + std::to_string(pack->LevelDatas.size()) +
                   " levels");
  }
  // Copied out because `packs` is local and ends with this function.
  LevelData level = pack->LevelDatas[static_cast<std::size_t>(*number - 1)];
  info["pack"] = pack->displayName;
  info["levelNumber"] = level.levelNumber;
  info["hint"] = level.Hint();
  return level;
}

void runBoard(BoardArgs& args) {
  nlohmann::json out = nlohmann::json::object();
  std::vector<std::string> words;
  if (!args.level.empty()) {
    if (!args.words.empty()) {
      fail(args, "give either words or --level, not both");
    }
    // Also puts the pack name, level number and hint into `out`, ahead of the fields added below.
    LevelData level = findLevel(args, out);
    words = level.Words();
    if (words.empty()) {
      fail(args, "level " + args.level + " has no words");
    }
  } else {
    for (const auto& w : args.words) {
      // A view into `args.words`; it is copied only when the word is accepted.
      const std::string_view word = text::trimSpace(w);
      if (word.empty()) {
        continue;
      }
      // Checked before the length, because a broken sequence would otherwise count as a letter.
      if (text::decodeUtf8(word).invalid_sequences > 0) {
        fail(args, "a word is not valid UTF-8");
      }
      if (text::codePointLength(word) > kMaxWordLetters) {
        fail(args, "a word is longer than " + std::to_string(kMaxWordLetters) + " letters");
      }
      if (words.size() >= kMaxWordsPerLevel) {
        fail(args, "more than " + std::to_string(kMaxWordsPerLevel) + " words");
      }
      // Compares trimmed words, so " cat" and "cat" are kept as one.
      if (std::find(words.begin(), words.end(), word) == words.end()) {
        words.emplace_back(word);
      }
    }
    if (words.empty()) {
      fail(args, "give at least one WORD or --level PACK/N");
    }
    // Levels list their words shortest first, and so does play.
    std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
      // Length is in code points, not bytes, and the stable sort keeps words of equal length in
      // the order typed, so the same command line gives the generator the same list.
      return text::codePointLength(a) < text::codePointLength(b);
    });
  }

  const BoardSize play = preferredBoardSize(words);
  // Each dimension is overridden separately; giving only --rows keeps the preferred column count.
  const int rows = args.rows.value_or(play.rows);
  const int cols = args.cols.value_or(play.cols);
  // Zero would seed from the clock inside Create; pick the seed here so that it
  // can be printed and the board made again.
  std::uint64_t seed = args.seed;
  // Loops because the remainder itself can be 0. The result stays below 1,000,000,000, which is
  // short enough to retype.
  while (seed == 0) {
    // clock-ok: entropy for a seed, not game time.
    seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) %
           1000000000ULL;
  }

  std::optional<BoardData> board = BoardCreator::Create(words, rows, cols, seed);
  if (!board) {
    fail(args, "no board could be made for these words");
  }
  out["seed"] = seed;
  out["words"] = words;
  out["preferredRows"] = rows;
  out["preferredCols"] = cols;
  // Kept in a named variable because items() refers to the object it was called on, and a
  // temporary would be gone while the loop runs.
  const nlohmann::json board_json = boardDataToJson(*board);
  for (const auto& [key, value] : board_json.items()) {
    // Merges the board's fields into the top level; a field with the same name as an earlier one
    // would replace it.
    out[key] = value;
  }
  std::ostream& os = *args.options.out;
  os << out.dump() << '\n' << '\n' << boardPicture(*board);
  os.flush();
}

}  // namespace

void addWordstackCommand(CLI::App& root, WordstackCommandOptions options) {
  CLI::App* wordstack = root.add_subcommand("wordstack", "Word-stack mode tools");
  wordstack->require_subcommand(1);
  CLI::App* board = wordstack->add_subcommand(
      "board", "Generate a word-stack board and print it as JSON and text");

  // The parser keeps references to these members and uses them after this function has returned.
  // The callbacks hold shared ownership, which keeps the struct alive until then.
  auto args = std::make_shared<BoardArgs>();
  args->options = std::move(options);
  board->add_option("--seed", args->seed, "Random seed (0 or absent: from the clock, printed)");
  // Set through a function so that the optional stays empty unless the option is given.
  board
      ->add_option_function<int>(
          "--rows", [args](const int& v) { args->rows = v; },
          "Preferred rows (default: max(words, longest + 2))")
      ->check(CLI::PositiveNumber);
  board
      ->add_option_function<int>(
          "--cols", [args](const int& v) { args->cols = v; },
          "Preferred columns (default: the longest word)")
      ->check(CLI::PositiveNumber);
  board->add_option("--level", args->level, "A committed level: PACK/N (pack number or name)");
  board->add_option("--assets", args->assets,
                    "Asset folder (default: $QUILLO_ASSET_DIR or assets)");
  board->add_option("words", args->words, "The level's words");
  // Runs after the subcommand's arguments are parsed, so the order of options and words on the
  // command line does not matter.
  board->callback([args] { runBoard(*args); });
}

}  // namespace quillo::wordstack
