#include "title_day.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace quillo::devserver {

std::optional<int> zoneOffsetMinutes(std::string_view text) {
  if (text == "UTC" || text == "Etc/UTC" || text == "Z") {
    return 0;
  }
  if (text == "Asia/Tehran") {
    return kDefaultZoneMinutes;
  }
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') {
    return std::nullopt;
  }
  int hours = 0;
  int minutes = 0;
  auto h = std::from_chars(text.data() + 1, text.data() + 3, hours);
  auto m = std::from_chars(text.data() + 4, text.data() + 6, minutes);
  if (h.ec != std::errc() || h.ptr != text.data() + 3 || m.ec != std::errc() ||
      m.ptr != text.data() + 6 || hours > 14 || minutes > 59) {
    return std::nullopt;
  }
  const int offset = hours * 60 + minutes;
  return text[0] == '-' ? -offset : offset;
}

std::string zoneText(int offset_minutes) {
  const int a = std::abs(offset_minutes);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset_minutes < 0 ? '-' : '+', a / 60, a % 60);
  return buf;
}

std::int64_t localDayNumber(double utc_sec, int offset_minutes) {
  const auto local = static_cast<std::int64_t>(std::floor(utc_sec)) + offset_minutes * 60LL;
  return local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
}

std::string dayDate(std::int64_t day) {
  // Civil date from a day count (H. Hinnant's algorithm).
  const std::int64_t z = day + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d));
  return buf;
}

std::optional<DayExam> examOfDay(const std::string& dir, std::int64_t day) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string dated = dayDate(day);
  if (fs::is_regular_file(fs::path(dir) / (dated + ".json"), ec)) {
    return DayExam{day, dated};
  }
  std::vector<std::pair<int, std::string>> week;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("day") || !name.ends_with(".json")) {
      continue;
    }
    const std::string_view digits(name.data() + 3, name.size() - 3 - 5);
    int n = 0;
    auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (err == std::errc() && end == digits.data() + digits.size() && !digits.empty() && n > 0) {
      week.emplace_back(n, name.substr(0, name.size() - 5));
    }
  }
  if (week.empty()) {
    return std::nullopt;
  }
  std::sort(week.begin(), week.end());
  const auto count = static_cast<std::int64_t>(week.size());
  const auto index = static_cast<std::size_t>(((day % count) + count) % count);
  return DayExam{day, week[index].second};
}

std::string utcTimePageText(double utc_sec, int offset_minutes) {
  const auto t = static_cast<std::int64_t>(std::floor(utc_sec));
  const std::int64_t day = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
  const std::int64_t second = t - day * 86400;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s/%02lld:%02lld:%02lld/%s", dayDate(day).c_str(),
                static_cast<long long>(second / 3600), static_cast<long long>(second / 60 % 60),
                static_cast<long long>(second % 60), zoneText(offset_minutes).c_str());
  return buf;
}

}  // namespace quillo::devserver
