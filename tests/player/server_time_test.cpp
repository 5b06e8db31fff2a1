/*
 * Parses ISO date texts to milliseconds, then turns those into whole seconds counted from the
 * start of 1601 in UTC, and checks that unusable texts give no result.
 */
#include "player/server_time.hpp"

#include <gtest/gtest.h>

namespace {

using quillo::ServerTime;

// In the leap-day row, 31 + 28 = 59 full days and 43200 seconds are added to the start of 2020. A
// zone offset is taken off the clock time, so 03:30 at +03:30 is midnight UTC.
TEST(ServerTimeTest, DatesToSecondsSince1601) {
  struct Case {
    const char* text;
    std::int64_t seconds;
  } cases[] = {
      {"1601-01-01T00:00:00Z", 0},
      {"1601-01-01T00:00:01.9999999Z", 1},  // fractions are cut, not rounded
      {"1970-01-01T00:00:00Z", 11644473600},
      {"2020-01-01T00:00:00Z", 13222310400},
      {"2020-01-01T00:00:00.999Z", 13222310400},
      {"2019-12-31T23:59:59.999Z", 13222310399},
      {"2020-02-29T12:00:00Z", 13222310400 + 59 * 86400 + 43200},
      {"2020-01-01T03:30:00+03:30", 13222310400},
      {"2019-12-31T20:00:00-04:00", 13222310400},
      {"2020-01-01 00:00:00", 13222310400},  // no zone: UTC
      {"2038-01-19T03:14:08Z", 11644473600 + 2147483648LL},
      {"9999-12-31T23:59:59.999Z", 265046774399},
  };
  for (const auto& c : cases) {
    auto ms = ServerTime::parseIsoUtcMs(c.text);
    ASSERT_TRUE(ms) << c.text;
    EXPECT_EQ(ServerTime::toSecondsSince1601(*ms), c.seconds) << c.text;
  }
}

TEST(ServerTimeTest, MalformedTimesAreRejected) {
  // Near misses count too: ten fraction digits are refused although seven pass above.
  for (const char* text :
       {"", "2020-01-01", "2020-13-01T00:00:00Z", "2019-02-29T00:00:00Z", "2020-01-01T24:00:00Z",
        "2020-01-01T00:60:00Z", "2020-01-01T00:00:00.Z", "2020-01-01T00:00:00ZZ",
        "2020-01-01T00:00:00+3", "20x0-01-01T00:00:00Z", "2020-01-01T00:00:00.1234567890Z"}) {
    EXPECT_FALSE(ServerTime::parseIsoUtcMs(text)) << text;
  }
}

}  // namespace
