#include "social/league_period.hpp"

#include <gtest/gtest.h>

#include "player/currency_handler.hpp"
#include "social/title_data_check.hpp"
#include "support/log_capture.hpp"
#include "support/temp_profile.hpp"

namespace {

using quillo::CurrencyHandler;
using quillo::social::ApplyLeaguePeriod;
using quillo::social::leaguePeriodOf;

// The stored league state is period 3 with 50 points when each case starts.
class LeaguePeriodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrencyHandler::SetUserlastLeaguePeriodNumber(3);
    CurrencyHandler::SetUserLeagueScore(50);
  }
  testsupport::TempProfile profile{"1.0.0"};
};

TEST_F(LeaguePeriodTest, ANewPeriodStartsFromZeroAndTheSameOneKeepsTheScore) {
  struct Case {
    const char* value;  // nullptr: the key is missing
    std::int32_t posted;
    std::int32_t stored_period;
    bool logged;
  };
  const Case cases[] = {
      {"3", 50, 3, false},           // same period: score kept and posted again
      {" 3 ", 50, 3, false},         // blanks around the number are fine
      {"4", 0, 4, false},            // new period
      {"2", 0, 2, false},            // an older number is still another period
      {nullptr, 50, 3, true},        // missing
      {"", 50, 3, true},             // empty
      {"four", 50, 3, true},         // not a number
      {"4x", 50, 3, true},           // trailing junk
      {"4.5", 50, 3, true},          // not whole
      {"99999999999", 50, 3, true},  // out of range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    SetUp();
    std::map<std::string, std::string> data = {{"ExamNumber", "1"}};
    if (c.value) {
      data["LeaguePeriodNumber"] = c.value;
    }
    testsupport::LogCapture log;
    EXPECT_EQ(ApplyLeaguePeriod(leaguePeriodOf(data)), c.posted);
    EXPECT_EQ(CurrencyHandler::GetUserLeagueScore(), c.posted);
    EXPECT_EQ(CurrencyHandler::GetUserlastLeaguePeriodNumber(), c.stored_period);
    EXPECT_EQ(log.contains("online: title data LeaguePeriodNumber"), c.logged);
  }
}

TEST_F(LeaguePeriodTest, TheCheckRunsOncePerPeriod) {
  EXPECT_EQ(ApplyLeaguePeriod(7), 0);
  CurrencyHandler::SetUserLeagueScore(12);  // points earned in period 7
  EXPECT_EQ(ApplyLeaguePeriod(7), 12) << "a second opening in the same period keeps them";
}

}  // namespace
