/*
 * Turns an ISO-8601 date-time into UTC milliseconds since 1970, and such milliseconds into whole
 * seconds since 1601. The parser checks fixed character positions first, then value ranges, then
 * the optional fraction and zone, and finally gets the day number from the civil-date conversion.
 * No state is kept between calls.
 */
#include "player/server_time.hpp"

#include <cctype>

namespace quillo {

namespace {

// Succeeds only when all `n` characters are decimal digits, and writes `out` only then. The length
// test comes first, so callers may pass a position past the end.
bool digits(std::string_view text, std::size_t at, std::size_t n, std::int64_t& out) {
  if (at + n > text.size()) {
    return false;
  }
  std::int64_t v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      return false;
    }
    v = v * 10 + (text[i] - '0');
  }
  out = v;
  return true;
}

bool leap(std::int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(std::int64_t y, std::int64_t m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29u : kDays[m - 1];
}

}  // namespace

// Counts years from March, so a leap day falls at the end of the year. For 1970-01-01, y becomes
// 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 gives 0.
std::int64_t ServerTime::daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Howard Hinnant's days_from_civil.
  y -= m <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted first to round down: -1 gives
  // era -1 and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::optional<std::int64_t> ServerTime::parseIsoUtcMs(std::string_view text) {
  std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length test must precede the direct indexing; 19 characters cover everything up to the
  // seconds.
  if (!digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' ||
      !digits(text, 5, 2, month) || text[7] != '-' || !digits(text, 8, 2, day) ||
      (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || !digits(text, 11, 2, hour) ||
      text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' ||
      !digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  // The month range is tested before daysInMonth(), which uses it as an array index.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  std::size_t at = 19;
  std::int64_t ms = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    std::size_t n = 0;
    std::int64_t scale = 100;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      // Digits after the third are accepted but dropped: ".5" gives 500 ms and ".1239" gives 123
      // ms.
      if (scale > 0) {
        ms += (text[at] - '0') * scale;
        scale /= 10;
      }
      ++at;
      ++n;
    }
    if (n == 0 || n > 9) {
      return std::nullopt;
    }
  }
  std::int64_t zone_sec = 0;
  if (at < text.size()) {
    char z = text[at];
    if ((z == 'Z' || z == 'z') && at + 1 == text.size()) {
      at += 1;
    } else if ((z == '+' || z == '-') && text.size() == at + 6 && text[at + 3] == ':') {
      std::int64_t zh = 0, zm = 0;
      if (!digits(text, at + 1, 2, zh) || !digits(text, at + 4, 2, zm) || zh > 23 || zm > 59) {
        return std::nullopt;
      }
      // The offset is local time minus UTC, so it is subtracted below: "+03:30" gives 12600, and
      // 03:30 local becomes 00:00 UTC.
      zone_sec = (zh * 3600 + zm * 60) * (z == '+' ? 1 : -1);
      at += 6;
    } else {
      return std::nullopt;
    }
  }
  std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  std::int64_t sec = days * 86400 + hour * 3600 + minute * 60 + second - zone_sec;
  return sec * 1000 + ms;
}

// For 1500 ms the half second is cut off, giving 11644473601.
std::int64_t ServerTime::toSecondsSince1601(std::int64_t unix_ms) {
  // File-time ticks, then the truncating division the stored unit is defined by.
  const std::int64_t ticks = unix_ms * 10000 + kEpochDelta1601Sec * 10000000;
  return ticks / 10000000;
}

}  // namespace quillo
