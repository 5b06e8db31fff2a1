/*
 * Fetches a text page over HTTP and keeps its raw text, date part and time part. StartScene() goes
 * through getTime(), whose response handler passes the body to split() and stores the results only
 * on success, so a failed fetch leaves the earlier values in place. awake() claims the shared
 * pointer if it is free, and the destructor releases it and cancels a pending request.
 */
#include "player/time_manager.hpp"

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

// "D/10:20:30" followed by a line end gives "D" and "10:20:30". Neither part is checked further,
// so either may be empty.
std::optional<std::pair<std::string, std::string>> TimeManager::split(std::string_view text) {
  auto slash = text.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view date = text.substr(0, slash);
  std::string_view time = text.substr(slash + 1);
  // Only the part up to a second "/" is the time, and line ends are not part of it.
  time = time.substr(0, time.find('/'));
  while (!time.empty() && (time.back() == '\n' || time.back() == '\r' || time.back() == ' ')) {
    time.remove_suffix(1);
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
