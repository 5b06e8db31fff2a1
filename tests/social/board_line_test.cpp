/*
 * Checks how leaderboard entries are turned into the lines a board shows. boardLinesOf takes the
 * service's entries with their zero-based positions and gives rank, name, avatar, medal and score,
 * and parseAvatar and OverallScore are also tested alone.
 */
#include "social/board_line.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"

namespace {

using quillo::online::PlayerLeaderboardEntry;
using quillo::online::PlayerProfileModel;
using quillo::social::boardLinesOf;
using quillo::social::OverallScore;
using quillo::social::parseAvatar;

// The whole text has to be the number: a trailing blank or letter gives 0, and so does a value too
// large for an int.
TEST(BoardLineTest, AvatarsOtherThanOneToFourAreNone) {
  const std::pair<const char*, int> cases[] = {
      {"1", 1},
      {"4", 4},
      {"0", 0},
      {"5", 0},
      {"-1", 0},
      {"", 0},
      {"2 ", 0},
      {"x", 0},
      {"3a", 0},
      {"99999999999999999999", 0},
      {"http://a/b.png", 0},
  };
  for (auto [text, avatar] : cases) {
    EXPECT_EQ(parseAvatar(text), avatar) << '"' << text << '"';
  }
}

TEST(BoardLineTest, EntriesBecomeRankedLinesWithMedalsForTheTopThree) {
  // The score falls as the position grows, so a line that ended up in the wrong place would show a
  // wrong score.
  auto entry = [](int position, const char* name, std::optional<PlayerProfileModel> profile) {
    PlayerLeaderboardEntry e;
    e.PlayFabId = "id" + std::to_string(position);
    e.Position = position;
    e.StatValue = 1000 - position;
    e.DisplayName = name;
    e.Profile = std::move(profile);
    return e;
  };
  // The name comes from the profile if it has one, otherwise from DisplayName, and stays empty
  // when both are. The two avatars in the warning are the 20-digit number and "abc"; the empty one
  // and the missing profile are not counted.
  std::vector<PlayerLeaderboardEntry> entries = {
      entry(0, "علی رضا", PlayerProfileModel{"id0", "علی رضا", "3"}),
      entry(1, "سارا", PlayerProfileModel{"id1", "", "99999999999999999999"}),
      entry(2, "", PlayerProfileModel{"id2", "", ""}),
      entry(3, "مریم", std::nullopt),
      entry(4, "x", PlayerProfileModel{"id4", "نگار", "abc"}),
  };
  // Has to exist before boardLinesOf runs to catch its warning.
  testsupport::LogCapture log;
  auto lines = boardLinesOf(entries);
  ASSERT_EQ(lines.size(), 5u);
  struct Want {
    int rank;
    const char* name;
    int avatar;
    int medal;
  };
  const Want want[] = {{1, "علی رضا", 3, 1},
                       {2, "سارا", 0, 2},
                       {3, "", 0, 3},
                       {4, "مریم", 0, 0},
                       {5, "نگار", 0, 0}};  // the profile's name wins
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].rank, want[i].rank);
    EXPECT_EQ(lines[i].name, want[i].name);
    EXPECT_EQ(lines[i].avatar, want[i].avatar);
    EXPECT_EQ(lines[i].medal, want[i].medal);
    EXPECT_EQ(lines[i].score, 1000 - static_cast<int>(i));
  }
  // Two unusable avatars, told once for the list.
  EXPECT_TRUE(log.contains("2 board entries carry an avatar that is not 1-4"));
}

TEST(BoardLineTest, TheOverallScoreIsRoundedUpOnce) {
  EXPECT_EQ(OverallScore(1234.7f, 0), 1235);
  EXPECT_EQ(OverallScore(1234.0f, 0), 1234);
  EXPECT_EQ(OverallScore(0.2f, 10), 11);
  EXPECT_EQ(OverallScore(0.f, 0), 0);
  EXPECT_EQ(OverallScore(-3.f, 0), 0) << "never negative";
  EXPECT_EQ(OverallScore(3e9f, 0), 2147483647) << "capped, not wrapped";
}

}  // namespace
