#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillo::devserver {

// The title's day: which zone the daily windows, the day's exam and the daily
// limits follow, and which exam of the exam folder belongs to a day.

// The zone players are in unless the title data names another ("TimeZone").
inline constexpr int kDefaultZoneMinutes = 3 * 60 + 30;  // Asia/Tehran, no daylight saving
inline constexpr const char* kTimeZoneKey = "TimeZone";

// The offset from UTC in minutes of a zone text: "+03:30", "-05:00", "UTC" or
// "Asia/Tehran"; nullopt for anything else.
std::optional<int> zoneOffsetMinutes(std::string_view text);
// "+03:30" for 210.
std::string zoneText(int offset_minutes);

// Days since 1970-01-01 of the zone's calendar at that UTC time.
std::int64_t localDayNumber(double utc_sec, int offset_minutes);
// "YYYY-MM-DD" of a day number.
std::string dayDate(std::int64_t day);

// The exam of a day in `dir`: "<YYYY-MM-DD>.json" when the folder has one for
// that date, otherwise the week's "day<N>.json" files in turn. `number` is
// the day number, so each day's exam is a new one to the game.
struct DayExam {
  std::int64_t number = 0;
  std::string name;  // file name without ".json"
};
std::optional<DayExam> examOfDay(const std::string& dir, std::int64_t day);

// The time page: UTC with the title's zone, "YYYY-MM-DD/hh:mm:ss/+03:30".
std::string utcTimePageText(double utc_sec, int offset_minutes);

}  // namespace quillo::devserver
