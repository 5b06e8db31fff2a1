#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http_transport.hpp"

namespace quillo {

// Reads the maker's plain-text time page that the daily quiz window is judged
// by: "date/hh:mm:ss", or UTC with the title's zone, "YYYY-MM-DD/hh:mm:ss/+03:30",
// which is turned into that zone's date and time. One per scene: a second one that wakes while
// another is live removes itself. The page address is a setting.
class TimeManager {
 public:
  explicit TimeManager(platform::HttpTransport& http, std::string url = {});
  ~TimeManager();
  TimeManager(const TimeManager&) = delete;
  TimeManager& operator=(const TimeManager&) = delete;

  // Registers as the scene's instance; false when another one is live.
  bool awake();
  // Starts fetching the page.
  void StartScene();
  // Fetches the page; `done(true)` once the text is split, `done(false)` when the
  // page could not be fetched or holds no "/".
  void getTime(std::function<void(bool)> done = nullptr);

  const std::string& getCurrentDateNow() const { return _currentDate; }
  const std::string& getCurrentTimeNow() const { return _currentTime; }
  const std::string& timeData() const { return _timeData; }
  bool busy() const { return in_flight_ != 0; }

  void setUrl(std::string url) { _url = std::move(url); }
  const std::string& url() const { return _url; }

  static TimeManager* sharedInstance;

  // Splits page text into its date and time-of-day parts (in the stated zone,
  // when there is one); nullopt without "/".
  static std::optional<std::pair<std::string, std::string>> split(std::string_view text);

 private:
  platform::HttpTransport& http_;
  std::string _url;
  std::string _timeData;
  std::string _currentDate;
  std::string _currentTime;
  platform::HttpRequestId in_flight_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quillo
