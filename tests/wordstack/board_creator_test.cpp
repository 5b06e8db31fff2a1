/*
 * Checks that seeded board generation is repeatable, well shaped and solvable. Word lists go
 * through BoardCreator::Create, mostly over many seeds, and the resulting grids are checked for
 * their trimmed shape and then played backwards: the last inserted word is removed first, until
 * the board is empty. Other tests cover what happens when words do not fit, when a stop is
 * requested and when there are no words. The last test runs the same checks on the levels in the
 * asset directory.
 */
#include "wordstack/board_creator.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/wordstack/copy_board.hpp"
#include "support/log_capture.hpp"
#include "text/utf8.hpp"
#include "wordstack/board.hpp"
#include "wordstack/board_clearing.hpp"
#include "wordstack/board_search.hpp"
#include "wordstack/content.hpp"

namespace {

using quillo::wordstack::BoardCreator;
using quillo::wordstack::BoardData;

// Turns words into code points, since a board cell holds one letter and not one byte. The order is
// kept, because clearsInReverse walks the list from its end.
std::vector<std::u32string> letters(const std::vector<std::string>& words) {
  std::vector<std::u32string> out;
  for (const auto& w : words) {
    out.push_back(quillo::text::decodeUtf8(w).code_points);
  }
  return out;
}

// Derives the size from the words themselves; ab and cde, for example, start at 5 rows by 3
// columns.
std::optional<BoardData> createLikePlay(const std::vector<std::string>& words, std::uint64_t seed) {
  const auto size = quillo::wordstack::preferredBoardSize(words);
  return BoardCreator::Create(words, size.rows, size.cols, seed);
}

// Draws the top row first although row 0 is the bottom one, with a dot for a blank. Two boards
// with the same drawing have the same cells, so the text also serves as a key when counting
// distinct boards.
std::string describe(const BoardData& b) {
  std::string out;
  for (int r = b.rows - 1; r >= 0; --r) {
    for (char32_t c : b.board[static_cast<std::size_t>(r)]) {
      out += c == 0 ? std::string(".") : quillo::text::toUtf8(c);
    }
    out += '\n';
  }
  return out;
}

// Returns "" when the board's shape is as BoardData promises, else what is wrong.
std::string shapeFault(const BoardData& b) {
  // The size checks come first because the later ones use rows and cols as indexes. A blank column
  // on the left is allowed and not reported.
  if (static_cast<int>(b.board.size()) != b.rows) {
    return "row count";
  }
  for (const auto& row : b.board) {
    if (static_cast<int>(row.size()) != b.cols) {
      return "row width";
    }
  }
  if (b.cols > 0 && b.board[0][static_cast<std::size_t>(b.cols - 1)] == 0) {
    return "empty right-hand column";
  }
  if (b.rows > 0) {
    const auto& top = b.board[static_cast<std::size_t>(b.rows - 1)];
    if (std::all_of(top.begin(), top.end(), [](char32_t c) { return c == 0; })) {
      return "empty top row";
    }
  }
  return "";
}

TEST(BoardCreatorTest, OneWordLiesInOneRowOrColumnReadEitherWay) {
  const std::u32string word = U"کتاب";
  const std::u32string reversed(word.rbegin(), word.rend());
  struct Case {
    const char* what;
    int rows;
    int cols;
    bool in_a_row;
  };
  // The first word takes a row whenever one is wide enough.
  const Case cases[] = {
      {"play sizes", 6, 4, true},
      {"wide board", 3, 9, true},
      {"too narrow for a row", 6, 2, false},
  };
  for (const Case& c : cases) {
    // Collects the readings over 100 seeds. Each board must read the word forwards or backwards,
    // and by the end both must have turned up.
    std::set<std::u32string> readings;
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
      auto board = BoardCreator::Create({"کتاب"}, c.rows, c.cols, seed);
      ASSERT_TRUE(board) << c.what << " seed " << seed;
      std::u32string run;
      if (c.in_a_row) {
        ASSERT_EQ(board->rows, 1) << c.what << "\n" << describe(*board);
        run.assign(board->board[0].begin(), board->board[0].end());
        // Empty columns may remain on the left, never on the right.
        std::erase(run, U'\0');
        EXPECT_EQ(shapeFault(*board), "") << c.what;
      } else {
        // Two columns cannot hold four letters in a row, so the word stands upright and the board
        // is trimmed to its four rows.
        ASSERT_EQ(board->rows, 4) << c.what << "\n" << describe(*board);
        for (const auto& row : board->board) {
          // Rows run from the bottom up, so this reads the right-hand column upwards. The count
          // below then proves that the other cells are blank.
          run.push_back(row.back());
          EXPECT_EQ(std::count(row.begin(), row.end(), U'\0'), board->cols - 1) << c.what;
        }
      }
      EXPECT_TRUE(run == word || run == reversed) << c.what << " seed " << seed << "\n"
                                                  << describe(*board);
      readings.insert(run);
    }
    EXPECT_EQ(readings.size(), 2u) << c.what << ": both reading directions occur";
  }
}

TEST(BoardCreatorTest, PlaySizeLeavesRoomAboveTheLongestWord) {
  struct Case {
    std::vector<std::string> words;
    int rows;
    int cols;
  };
  // Columns equal the longest word. Rows are that length plus two in the first case, 3 + 2 = 5,
  // and also with no words, 0 + 2 = 2. The seven-word level has 23 letters in 4 columns and gets 7
  // rows, more than 4 + 2 = 6, so the height also grows with the amount of text.
  const Case cases[] = {
      {{"ab", "cde"}, 5, 3},
      {{"آب", "نان", "سیب", "هلو", "انار", "کتاب", "مداد"}, 7, 4},
      {{}, 2, 0},
  };
  for (const Case& c : cases) {
    const auto size = quillo::wordstack::preferredBoardSize(c.words);
    EXPECT_EQ(size.rows, c.rows);
    EXPECT_EQ(size.cols, c.cols);
  }
}

TEST(BoardCreatorTest, SameSeedGivesTheSameBoard) {
  const std::vector<std::string> words = {"دل", "سر", "درس", "سرد", "مادر", "دماوند"};
  std::set<std::string> distinct;
  // The last seed needs 48 bits, so it also covers seeds that do not fit in 32.
  for (std::uint64_t seed : {1ULL, 7ULL, 12345ULL, 0xFFFFFFFFFFFFULL}) {
    const auto a = createLikePlay(words, seed);
    const auto b = createLikePlay(words, seed);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b) << "seed " << seed;
    distinct.insert(describe(*a));
  }
  // Two different boards among the four are enough; seeds may share a board.
  EXPECT_GT(distinct.size(), 1u) << "different seeds should give different boards";
}

// The bottom row reads fghi backwards. Once it is gone the rest falls by one, and column 2 reads
// cde downwards from row 2 to row 0. Removing that drops b by three rows to the bottom, beside a,
// where ab reads backwards. The request was for 6 rows, but the empty top one is trimmed, which
// leaves five.
constexpr const char* kPinned = "..b.\n..c.\n..d.\n..ea\nihgf\n";

// Pins one board, so a change of compiler, standard library or search order
// that would move every player's boards shows up here.
TEST(BoardCreatorTest, SeededBoardIsPinned) {
  const auto board = BoardCreator::Create({"ab", "cde", "fghi"}, 6, 4, 42);
  ASSERT_TRUE(board);
  EXPECT_EQ(describe(*board), kPinned) << describe(*board);
}

TEST(BoardCreatorTest, EveryBoardClearsByRemovingWordsInReverseOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> words;  // in insertion order, shortest first
  };
  const std::vector<Case> cases = {
      {"two short words", {"از", "با"}},
      {"three words of one length", {"سرد", "درس", "دست"}},
      {"mixed lengths", {"دل", "سر", "درس", "سرد", "مادر", "دماوند"}},
      {"shared letters and a palindrome", {"دد", "ماما", "مادام", "دامداد"}},
      {"one long word over short ones", {"آب", "نان", "کتابخانه"}},
      {"a big level", {"من", "تو", "او", "ما", "شما", "آنها", "کتاب", "دفتر", "مدرسه", "دانشگاه"}},
      {"latin letters", {"ab", "cd", "abc", "bcd", "abcd"}},
  };
  for (const Case& c : cases) {
    const auto words = letters(c.words);
    // Seven lists with 1000 seeds each make 7000 boards. Both checks are fatal, so the first bad
    // board ends the test and is printed with its seed, which is enough to make it again.
    for (std::uint64_t seed = 1; seed <= 1000; ++seed) {
      const auto board = createLikePlay(c.words, seed);
      ASSERT_TRUE(board) << c.what << " seed " << seed;
      ASSERT_EQ(shapeFault(*board), "") << c.what << " seed " << seed << "\n" << describe(*board);
      // A word may be readable in more than one place, and the wrong one can leave tiles behind.
      // The helper tries each place in turn, so the board passes if at least one line of play
      // empties it.
      ASSERT_TRUE(wordstacktest::clearsInReverse(*board, words))
          << c.what << " seed " << seed << "\n"
          << describe(*board);
    }
  }
}

// Undoing a step must leave exactly the board a full copy would have kept,
// also when the search backtracks thousands of times on a tight board.
TEST(BoardCreatorTest, UndoAgreesWithCopyingTheBoardForEveryTrial) {
  namespace search = quillo::wordstack::search;
  struct Case {
    std::vector<std::string> words;
    int rows;
    int cols;
  };
  // The sizes go from roomy to impossible: 20 letters in 30 cells, 23 letters in 24 cells, then 14
  // letters in 12 cells, which cannot fit at the size asked for.
  const std::vector<Case> cases = {
      {{"دل", "سر", "درس", "سرد", "مادر", "دماوند"}, 5, 6},
      {{"من", "تو", "او", "ما", "شما", "آنها", "کتاب", "دفتر"}, 6, 4},
      {{"ab", "cd", "abc", "bcd", "abcd"}, 3, 4},
  };
  for (const Case& c : cases) {
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
      // Both calls run the same search with the same seed and differ only in the board type. A
      // cell left wrong by an undo would change which later placements fit, and the two results
      // would drift apart.
      const auto ours =
          search::createWith<quillo::wordstack::Board>(c.words, c.rows, c.cols, seed, {});
      const auto copied =
          search::createWith<wordstackbench::CopyBoard>(c.words, c.rows, c.cols, seed, {});
      ASSERT_TRUE(ours && copied);
      ASSERT_EQ(*ours, *copied) << "seed " << seed << "\n"
                                << describe(*ours) << "vs\n"
                                << describe(*copied);
    }
  }
}

TEST(BoardCreatorTest, GrowsTheBoardWithAWarningWhenTheWordsDoNotFit) {
  testsupport::LogCapture log;
  // Four letters of vertical word need four rows; the first attempts are too small.
  const auto board = BoardCreator::Create({"abcd"}, 1, 1, 5);
  ASSERT_TRUE(board);
  EXPECT_TRUE(log.contains(
      "[BoardCreator] Could not create valid board with rows:1 cols:1... Trying again with "
      "rows:2 cols2"));
  EXPECT_TRUE(log.contains("Trying again with rows:3 cols3"));
}

TEST(BoardCreatorTest, GivesUpAfterAThousandAttemptsWithTheError) {
  testsupport::LogCapture log;
  // Growing by one per attempt, a thousand attempts take -5000 only to about -4000, so no size
  // that could hold a word is reached. The retry message is still expected to show 0 and not a
  // negative size.
  EXPECT_FALSE(BoardCreator::Create({"ab"}, -5000, -5000, 1));
  EXPECT_TRUE(log.contains("[BoardCreator] Failed creating a board with teh given input"));
  EXPECT_TRUE(log.contains("Trying again with rows:0 cols0"));
}

TEST(BoardCreatorTest, StopRequestEndsWithNothingAndNoError) {
  testsupport::LogCapture log;
  std::stop_source stop;
  // The stop is requested before the search begins. The two words would fit in 4 by 2, so the
  // empty result comes from the stop, and the absent error line tells it apart from giving up.
  stop.request_stop();
  EXPECT_FALSE(BoardCreator::Create({"ab", "cd"}, 4, 2, 3, stop.get_token()));
  EXPECT_FALSE(log.contains("Failed creating a board"));
}

TEST(BoardCreatorTest, NoWordsGiveAnEmptyBoard) {
  // No words is a success with a 0 by 0 board, not an empty optional; the preferred 4 by 4 is
  // trimmed away.
  const auto board = BoardCreator::Create({}, 4, 4, 1);
  ASSERT_TRUE(board);
  EXPECT_EQ(board->rows, 0);
  EXPECT_EQ(board->cols, 0);
}

TEST(BoardCreatorTest, EveryCommittedLevelGeneratesABoard) {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  // A missing variable is a failure, while a missing pack list below is only a skip. This check
  // must come first, because a path cannot be built from a null pointer.
  ASSERT_TRUE(dir) << "QUILLO_ASSET_DIR is not set";
  if (!std::filesystem::exists(std::filesystem::path(dir) / quillo::wordstack::kPackListPath)) {
    GTEST_SKIP() << "no word-stack packs committed yet";
  }
  auto packs = quillo::wordstack::loadPacks(dir);
  ASSERT_FALSE(packs.empty());
  int levels = 0;
  for (auto& pack : packs) {
    for (auto& level : pack.LevelDatas) {
      const auto& words = level.Words();
      ASSERT_FALSE(words.empty()) << pack.displayName << " level " << level.levelNumber;
      const auto size = quillo::wordstack::preferredBoardSize(level);
      EXPECT_EQ(size.cols, level.MaxWordLength());
      // The level number serves as the seed, so a failing level fails the same way on the next
      // run.
      const auto board = BoardCreator::Create(words, size.rows, size.cols,
                                              static_cast<std::uint64_t>(level.levelNumber));
      ASSERT_TRUE(board) << pack.displayName << " level " << level.levelNumber;
      EXPECT_EQ(shapeFault(*board), "") << "level " << level.levelNumber;
      EXPECT_TRUE(wordstacktest::clearsInReverse(*board, letters(words)))
          << "level " << level.levelNumber << "\n"
          << describe(*board);
      ++levels;
    }
  }
  // Without this count, packs that hold no levels would pass with nothing checked.
  EXPECT_GT(levels, 0);
}

}  // namespace
