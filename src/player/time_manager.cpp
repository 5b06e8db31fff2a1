#include "player/time_manager.hpp"

#include <cstdint>
#include <cstdio>

#include <spdlog/spdlog.h>

namespace quillo {

TimeManager* TimeManager::sharedInstance = nullptr;

TimeManager::TimeManager(platform::HttpTransport& http, std::string url)
    : http_(http), _url(std::move(url)) {}

TimeManager::~TimeManager() {
  if (in_flight_ != 0) {
    http_.cancel(in_flight_);
  }
  if (sharedInstance == this) {
    sharedInstance = nullptr;
  }
}

bool TimeManager::awake() {
  if (sharedInstance == nullptr) {
    sharedInstance = this;
  }
  return sharedInstance == this;
}

void TimeManager::StartScene() {
  getTime();
}

namespace {

std::string_view trimmedEnd(std::string_view s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) {
    s.remove_suffix(1);
  }
  return s;
}

// Whole number of exactly `n` digits at `s[at]`; -1 otherwise.
int digitsAt(std::string_view s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) {
    return -1;
  }
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') {
      return -1;
    }
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// Days since 1970-01-01 of a Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::string civilFromDays(std::int64_t z) {
  z += 719468;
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

// "YYYY-MM-DD" and "hh:mm:ss" in UTC moved into the zone "+hh:mm" / "-hh:mm".
std::optional<std::pair<std::string, std::string>> inZone(std::string_view date,
                                                          std::string_view time,
                                                          std::string_view zone) {
  const int y = digitsAt(date, 0, 4);
  const int mo = digitsAt(date, 5, 2);
  const int d = digitsAt(date, 8, 2);
  const int h = digitsAt(time, 0, 2);
  const int mi = digitsAt(time, 3, 2);
  const int se = digitsAt(time, 6, 2);
  const int zh = digitsAt(zone, 1, 2);
  const int zm = digitsAt(zone, 4, 2);
  if (date.size() != 10 || time.size() != 8 || zone.size() != 6 || y < 0 || mo < 1 || mo > 12 ||
      d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59 || zh < 0 ||
      zm < 0 || (zone[0] != '+' && zone[0] != '-')) {
    return std::nullopt;
  }
  const int offset = (zone[0] == '-' ? -1 : 1) * (zh * 3600 + zm * 60);
  std::int64_t t = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se + offset;
  const std::int64_t day = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
  t -= day * 86400;
  char clock[64];
  std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", static_cast<long long>(t / 3600),
                static_cast<long long>(t / 60 % 60), static_cast<long long>(t % 60));
  return std::make_pair(civilFromDays(day), std::string(clock));
}

}  // namespace

std::optional<std::pair<std::string, std::string>> TimeManager::split(std::string_view text) {
  auto slash = text.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view date = text.substr(0, slash);
  std::string_view rest = text.substr(slash + 1);
  // Only the part up to a second "/" is the time, and line ends are not part of it.
  const auto second_slash = rest.find('/');
  std::string_view time = trimmedEnd(rest.substr(0, second_slash));
  if (second_slash != std::string_view::npos) {
    // The server states UTC and the zone its days are counted in; the game
    // judges its windows by that zone's clock.
    const std::string_view zone = trimmedEnd(rest.substr(second_slash + 1));
    if (auto local = inZone(date, time, zone)) {
      return local;
    }
    spdlog::warn("time: the time page's zone \"{}\" was not understood; its time is taken as is",
                 std::string(zone));
  }
  return std::make_pair(std::string(date), std::string(time));
}

void TimeManager::getTime(std::function<void(bool)> done) {
  if (_url.empty()) {
    spdlog::warn("time: no time page configured");
    std::weak_ptr<int> alive = alive_;
    // The failure is handed to the transport rather than reported from inside this call.
    http_.deferToPoll([alive, done] {
      if (!alive.expired() && done) {
        done(false);
      }
    });
    return;
  }
  platform::HttpRequest request;
  request.url = _url;
  request.total_timeout_sec = 15.0;
  std::weak_ptr<int> alive = alive_;
  in_flight_ = http_.send(std::move(request), [this, alive, done](const platform::HttpResponse& r) {
    // Must come before any member is touched: the weak pointer expires with the object, and `done`
    // is then dropped too.
    if (alive.expired()) {
      return;
    }
    // Cleared before `done` runs, so busy() is already false there and a new fetch started from it
    // keeps its id.
    in_flight_ = 0;
    bool ok = false;
    if (!r.transportOk() || r.status < 200 || r.status >= 300) {
      spdlog::warn("time: time page not fetched: {}",
                   r.transportOk() ? "HTTP " + std::to_string(r.status) : r.error);
    } else if (auto parts = split(r.body)) {
      _timeData = r.body;
      _currentDate = parts->first;
      _currentTime = parts->second;
      ok = true;
    } else {
      spdlog::warn("time: time page holds no \"/\"");
    }
    if (done) {
      done(ok);
    }
  });
}

}  // namespace quillo
