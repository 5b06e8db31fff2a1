#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillo {

// The backend's trusted time and its stored form. The game keeps server time as
// whole seconds since 1601-01-01 00:00 UTC (file-time ticks of 100 ns divided by
// 10,000,000, truncated), the unit of "CurServerTime_".
class ServerTime {
 public:
  // Seconds between 1601-01-01 and 1970-01-01, both UTC.
  static constexpr std::int64_t kEpochDelta1601Sec = 11644473600LL;

  // Parses an ISO-8601 date-time: "YYYY-MM-DDTHH:MM:SS", optional fraction of up
  // to 9 digits, optional "Z" or "+hh:mm"/"-hh:mm" (no zone means UTC). Returns
  // milliseconds since 1970-01-01 00:00 UTC, or nullopt for anything else.
  static std::optional<std::int64_t> parseIsoUtcMs(std::string_view text);

  // Converts UTC milliseconds since 1970 to whole seconds since 1601, truncated
  // toward zero like the file-time division.
  static std::int64_t toSecondsSince1601(std::int64_t unix_ms);

  // Days since 1970-01-01 for a proleptic Gregorian date.
  static std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);
};

}  // namespace quillo
