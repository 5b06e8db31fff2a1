/*
 * Exercises the list of reported words through static functions that work on the settings put in
 * place by each test's TempDataDir. A report is a word together with a level: Add puts it among
 * the pending ones, and Settle moves it to the list of sent ones, where Reported still finds it.
 * Both lists are stored as JSON under one key of the plain settings, which the last test
 * overwrites by hand.
 */
#include "online/word_reports.hpp"

#include <string>

#include <gtest/gtest.h>

#include "platform/settings.hpp"
#include "support/log_capture.hpp"
#include "support/temp_data_dir.hpp"

namespace {

using quillo::online::WordReports;

TEST(WordReports, AReportIsKeptOnceUntilSentAndOutlivesARestart) {
  testsupport::TempDataDir dir;
  EXPECT_TRUE(WordReports::Add("کتاب", 3));
  EXPECT_FALSE(WordReports::Add("کتاب", 3)) << "the same word of the same level";
  // The level is part of what makes a report distinct, so level 4 is a second report of the same
  // word.
  EXPECT_TRUE(WordReports::Add("کتاب", 4));
  EXPECT_TRUE(WordReports::Add("باد", 3));
  dir.reopen();  // committed with each report: nothing is waiting for the frame's end
  auto pending = WordReports::Pending();
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].word, "کتاب");
  EXPECT_EQ(pending[0].level, 3);
  // Reports stay in the order they were added; the refused duplicate took no place, so the third
  // accepted one is at index 2.
  EXPECT_EQ(pending[2].word, "باد");

  WordReports::Settle("کتاب", 3);
  dir.reopen();
  EXPECT_EQ(WordReports::Pending().size(), 2u);
  EXPECT_EQ(WordReports::SentCount(), 1);
  EXPECT_TRUE(WordReports::Reported("کتاب", 3));
  EXPECT_FALSE(WordReports::Add("کتاب", 3)) << "a sent report is not made again";
  EXPECT_FALSE(WordReports::Reported("کتاب", 5));
}

TEST(WordReports, TheSentListKeepsOnlyTheLatest) {
  testsupport::TempDataDir dir;
  // Makes five more reports than the sent list holds, settling each at once so that none stays
  // pending.
  for (int level = 1; level <= static_cast<int>(WordReports::kSentKept) + 5; ++level) {
    WordReports::Add("آب", level);
    WordReports::Settle("آب", level);
  }
  EXPECT_EQ(WordReports::SentCount(), static_cast<int>(WordReports::kSentKept));
  EXPECT_TRUE(WordReports::Pending().empty());
  EXPECT_TRUE(WordReports::Reported("آب", static_cast<int>(WordReports::kSentKept) + 5));
}

TEST(WordReports, AnUnreadableListIsLoggedAndItsGoodEntriesKept) {
  testsupport::TempDataDir dir;
  auto& plain = platform::Settings::current().plain();
  {
    testsupport::LogCapture log;
    plain.setString(WordReports::kKey, "{not json");
    EXPECT_TRUE(WordReports::Pending().empty());
    EXPECT_TRUE(log.contains("unreadable"));
    EXPECT_TRUE(WordReports::Add("باد", 2)) << "a new list starts";
    EXPECT_EQ(WordReports::Pending().size(), 1u);
  }
  // Two of the six pending entries are a text followed by a number. The rest are too short, not an
  // array, or hold the wrong type in one place, and each is skipped without losing its neighbours.
  plain.setString(WordReports::kKey,
                  R"({"pending": [["باد", 2], ["x"], 5, [1, 2], ["آب", "3"], ["آتش", 7]],
                      "sent": "no"})");
  auto pending = WordReports::Pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[1].word, "آتش");
  EXPECT_EQ(WordReports::SentCount(), 0);
}

}  // namespace
