/*
 * Runs the "wordstack board" command in-process and checks its exit code, its output and its error
 * text. Each test hands an argument list to run(), which builds a new CLI app with string streams
 * in place of the console and fixture packs as assets. On success the output is one line of JSON
 * followed by a picture of the board, so tests parse the first line and compare it with a board
 * made directly by BoardCreator or by a second run.
 */
#include "wordstack/board_command.hpp"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "wordstack/board_creator.hpp"
#include "wordstack/board_data.hpp"

namespace {

using quillo::wordstack::addWordstackCommand;
using quillo::wordstack::BoardCreator;
using quillo::wordstack::boardDataToJson;
using quillo::wordstack::WordstackCommandOptions;

// exit_code stays 0 unless parsing throws, so 0 means that the command ran to its end.
struct CommandRun {
  int exit_code = 0;
  std::string out;
  std::string err;
};

// Takes the arguments without the program name, which is added as argv[0]. The pointers in argv
// borrow from the strings in args, and the app is given pointers to the local streams, so all of
// these must outlive the parse call.
CommandRun run(std::vector<std::string> args) {
  CLI::App app("quillo");
  std::ostringstream out;
  std::ostringstream err;
  WordstackCommandOptions options;
  options.out = &out;
  options.err = &err;
  options.asset_dir = WORDSTACK_FIXTURES;
  addWordstackCommand(app, options);
  CommandRun r;
  std::vector<const char*> argv = {"quillo"};
  for (const auto& a : args) {
    argv.push_back(a.c_str());
  }
  // CLI11 reports failure by throwing, and a refusal by the command itself arrives the same way,
  // so this one handler yields every non-zero exit code.
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    r.exit_code = e.get_exit_code();
  }
  r.out = out.str();
  r.err = err.str();
  return r;
}

// Cuts off the picture, which is not JSON. If there is no newline, find gives npos and the whole
// text is parsed.
nlohmann::json firstLine(const std::string& out) {
  return nlohmann::json::parse(out.substr(0, out.find('\n')));
}

TEST(BoardCommandTest, AnOversizedWordIsRefusedNotAllocated) {
  const CommandRun r = run({"wordstack", "board", std::string(100000, 'a'), "سر"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("longer than"), std::string::npos) << r.err;
}

TEST(BoardCommandTest, PrintsTheSeededBoardAsJsonAndPicture) {
  const CommandRun r = run(
      {"wordstack", "board", "--seed", "17", "--rows", "6", "--cols", "4", "مادر", "سر", "درس"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto json = firstLine(r.out);
  // Words are inserted shortest first, as in a level.
  const std::vector<std::string> words = {"سر", "درس", "مادر"};
  // The command line gave مادر first, but the order of insertion shapes the board, so the
  // reference board must be built from the sorted list to match.
  const auto board = BoardCreator::Create(words, 6, 4, 17);
  ASSERT_TRUE(board);
  EXPECT_EQ(json["seed"], 17);
  EXPECT_EQ(json["words"], words);
  EXPECT_EQ(json["preferredRows"], 6);
  EXPECT_EQ(json["preferredCols"], 4);
  EXPECT_EQ(json["board"], boardDataToJson(*board)["board"]);
  EXPECT_EQ(json["rows"], board->rows);
  // One newline ends the JSON line and the second leaves a blank line before the picture.
  EXPECT_NE(r.out.find("\n\n" + quillo::wordstack::boardPicture(*board)), std::string::npos);
}

TEST(BoardCommandTest, DefaultsToPlaySizesAndPrintsTheSeedItPicked) {
  const CommandRun r = run({"wordstack", "board", "کتابخانه", "آب"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto json = firstLine(r.out);
  // کتابخانه has eight letters, which gives 8 columns and 8 + 2 = 10 rows.
  EXPECT_EQ(json["preferredRows"], 10);
  EXPECT_EQ(json["preferredCols"], 8);
  const auto seed = json["seed"].get<std::uint64_t>();
  ASSERT_NE(seed, 0u);
  const auto again = run({"wordstack", "board", "--seed", std::to_string(seed), "کتابخانه", "آب"});
  EXPECT_EQ(firstLine(again.out)["board"], json["board"]) << "the printed seed remakes the board";
}

TEST(BoardCommandTest, LevelOptionUsesACommittedLevel) {
  // A pack can be given by its position, counted from 1, or by its name; both forms must reach the
  // same level.
  for (const std::string level : {"1/2", "Animals/2"}) {
    const CommandRun r = run({"wordstack", "board", "--seed", "4", "--level", level});
    ASSERT_EQ(r.exit_code, 0) << level << ": " << r.err;
    const auto json = firstLine(r.out);
    EXPECT_EQ(json["pack"], "Animals");
    EXPECT_EQ(json["levelNumber"], 2);
    EXPECT_EQ(json["hint"], "پرندگان");
    EXPECT_EQ(json["words"], (std::vector<std::string>{"مرغ", "عقاب", "کبوتر"}));
  }
}

TEST(BoardCommandTest, BadRequestsFailWithAMessage) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  // Fixture pack 2 has two levels and its second is empty, so 2/3 fails on the range and 2/2 on
  // the missing words.
  const Case cases[] = {
      {"no words", {"wordstack", "board"}, "at least one WORD"},
      {"words and level", {"wordstack", "board", "--level", "1/1", "ab"}, "not both"},
      {"level without slash", {"wordstack", "board", "--level", "3"}, "PACK/N"},
      {"unknown pack", {"wordstack", "board", "--level", "Sea/1"}, "no pack \"Sea\""},
      {"level past the pack", {"wordstack", "board", "--level", "2/3"}, "has 2 levels"},
      {"level zero", {"wordstack", "board", "--level", "1/0"}, "N must be"},
      {"empty level", {"wordstack", "board", "--level", "2/2"}, "has no words"},
      {"no packs",
       {"wordstack", "board", "--assets", "/nonexistent", "--level", "1/1"},
       "no word-stack packs"},
  };
  for (const Case& c : cases) {
    const CommandRun r = run(c.args);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    // A failed request must leave standard output empty, so that a reader of the JSON never gets
    // half a result.
    EXPECT_EQ(r.out, "") << c.what;
  }
  // A word is given, so the zero row count is what fails. Only a non-zero code is required here,
  // not exactly 1.
  EXPECT_NE(run({"wordstack", "board", "--rows", "0", "ab"}).exit_code, 0);
}

}  // namespace
