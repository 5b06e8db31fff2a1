/*
 * Runs checkMissionTitleData on a complete set of six keys, then on copies with one key spoiled or
 * removed. Each spoiled copy must yield exactly one problem and a log line naming its key, and the
 * table says whether the exam stays usable.
 */
#include "social/title_data_check.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"

namespace {

using quillo::social::checkMissionTitleData;

std::map<std::string, std::string> good() {
  return {{"PrizeMountText", "جایزه"}, {"StartTime", "09:00:00"},      {"EndTime", "21:00:00"},
          {"ExamNumber", "12"},        {"ExamUrl", "http://x/e.json"}, {"LeaguePeriodNumber", "3"}};
}

TEST(TitleDataCheckTest, AllSixKeysGoodOpensTheWindow) {
  testsupport::LogCapture log;
  auto d = checkMissionTitleData(good());
  EXPECT_TRUE(d.examUsable());
  EXPECT_TRUE(d.problems.empty());
  EXPECT_EQ(d.examNumber, 12);
  EXPECT_EQ(d.leaguePeriod, 3);
  EXPECT_EQ(d.prize, "جایزه");
  EXPECT_FALSE(log.contains("title data"));
}

TEST(TitleDataCheckTest, AnyBadExamKeyKeepsTheExamClosedAndSaysWhich) {
  struct Case {
    const char* key;
    const char* value;  // nullptr removes the key
    bool exam_usable;
  };
  // Each row changes one key of good(), whose window runs from 09:00:00 to 21:00:00. So an EndTime
  // of 08:00:00 lies before the start, and 09:00:00 makes the window empty.
  const Case cases[] = {
      {"StartTime", nullptr, false},
      {"StartTime", "9 o'clock", false},
      {"EndTime", "25:00:00", false},
      {"EndTime", "08:00:00", false},  // crosses midnight
      {"EndTime", "09:00:00", false},
      {"ExamNumber", nullptr, false},
      {"ExamNumber", "twelve", false},
      {"ExamNumber", "12.0", false},
      {"ExamUrl", "", false},
      {"ExamUrl", nullptr, false},
      {"PrizeMountText", nullptr, true},  // only the prize line is blank
      {"LeaguePeriodNumber", "x", true},  // the league check is skipped, not the exam
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? c.value : "(missing)"));
    auto data = good();
    if (c.value) {
      data[c.key] = c.value;
    } else {
      data.erase(c.key);
    }
    // A new capture for each row, so a line logged for an earlier row with the same key cannot
    // satisfy this one.
    testsupport::LogCapture log;
    auto d = checkMissionTitleData(data);
    EXPECT_EQ(d.examUsable(), c.exam_usable);
    ASSERT_EQ(d.problems.size(), 1u);
    EXPECT_TRUE(log.contains(std::string("online: title data ") + c.key));
  }
}

}  // namespace
