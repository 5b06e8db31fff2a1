/*
 * Turns a time-of-day window into a per-frame countdown. StartTimer() parses the window and calls
 * CheckTime(), whose answer arrives through a callback that only records the time and raises
 * timerSet. The next update() picks a branch from it: countIsReady runs down to the start,
 * countIsReady2 to the end, and a countdown that reaches zero calls CheckTime() again.
 */
#include "player/daily_event_timer.hpp"

#include <charconv>
#include <cmath>

#include <spdlog/spdlog.h>

#include "player/currency_handler.hpp"
#include "player/time_manager.hpp"

namespace quillo {

DailyEventTimer* DailyEventTimer::instance = nullptr;

DailyEventTimer::DailyEventTimer(TimeManager& time_manager,
                                 std::function<std::int32_t()> last_exam_number)
    : time_manager_(time_manager), last_exam_number_(std::move(last_exam_number)) {
  if (!last_exam_number_) {
    last_exam_number_ = [] { return CurrencyHandler::GetUserlastUserExamNumber(); };
  }
  // The first timer alive owns the static pointer; a later one leaves it alone, and the destructor
  // clears it only for its owner.
  if (instance == nullptr) {
    instance = this;
  }
}

DailyEventTimer::~DailyEventTimer() {
  if (instance == this) {
    instance = nullptr;
  }
}

std::optional<double> DailyEventTimer::parseTimeSpan(std::string_view text) {
  while (!text.empty() && (text.front() == ' ')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  // A part may hold two digits, or eight when its limit is above 100, which is the case for days
  // only.
  auto number = [](std::string_view part, double& out, double max) {
    if (part.empty() || part.size() > 2 + (max > 100 ? 6 : 0)) {
      return false;
    }
    int v = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    if (ec != std::errc() || end != part.data() + part.size() || v < 0 || v > max) {
      return false;
    }
    out = v;
    return true;
  };
  double days = 0;
  auto dot = text.find('.');
  auto first_colon = text.find(':');
  // A dot ahead of the first colon marks days: "1.02:00:00" gives 86400 + 2 * 3600 = 93600.
  if (dot != std::string_view::npos && dot < first_colon) {
    if (!number(text.substr(0, dot), days, 10675199)) {
      return std::nullopt;
    }
    text.remove_prefix(dot + 1);
  }
  double h = 0, m = 0, s = 0;
  auto c1 = text.find(':');
  if (c1 == std::string_view::npos) {
    return std::nullopt;
  }
  auto c2 = text.find(':', c1 + 1);
  if (!number(text.substr(0, c1), h, 23)) {
    return std::nullopt;
  }
  if (c2 == std::string_view::npos) {
    if (!number(text.substr(c1 + 1), m, 59)) {
      return std::nullopt;
    }
  } else if (!number(text.substr(c1 + 1, c2 - c1 - 1), m, 59) ||
             !number(text.substr(c2 + 1), s, 59)) {
    return std::nullopt;
  }
  return days * 86400 + h * 3600 + m * 60 + s;
}

std::string DailyEventTimer::GetRemainingTime(double ms) {
  // Rounds up first, so 59001 ms becomes 60 seconds and shows 00:01:00; a negative rest counts as
  // zero.
  auto total_sec = static_cast<std::int64_t>(std::ceil(std::max(0.0, ms) / 1000.0));
  auto hours = (total_sec / 3600) % 24;
  auto minutes = (total_sec / 60) % 60;
  auto seconds = total_sec % 60;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(hours),
                static_cast<int>(minutes), static_cast<int>(seconds));
  return buf;
}

void DailyEventTimer::StartTimer(const std::string& startT, const std::string& endT,
                                 std::int32_t exam) {
  StartTime = startT;
  EndTime = endT;
  examNumber = exam;
  auto start = parseTimeSpan(startT);
  auto end = parseTimeSpan(endT);
  window_ok_ = start && end;
  if (!window_ok_) {
    spdlog::error("time: exam window \"{}\" - \"{}\" is not two times of day; exam stays closed",
                  startT, endT);
    timerSet = countIsReady = countIsReady2 = false;
    interactable_ = false;
    timeLabel = kChecking;
    return;
  }
  eventStartTime = *start;
  eventEndTime = *end;
  CheckTime();
}

void DailyEventTimer::CheckTime() {
  // A running countdown stops while the time is read again.
  timerSet = countIsReady = countIsReady2 = false;
  timeLabel = kChecking;
  // Each check takes a new number, so when two overlap only the later answer passes the comparison
  // in the callback.
  std::uint64_t generation = ++generation_;
  // alive_ is the sole owner of its integer, so the weak pointer expires with the timer and a late
  // answer doesn't touch a destroyed object.
  std::weak_ptr<int> alive = alive_;
  time_manager_.getTime([this, alive, generation](bool ok) {
    if (alive.expired() || generation != generation_) {
      return;
    }
    if (!ok) {
      return;  // stays at "Checking the time"; the button keeps its state
    }
    auto now = parseTimeSpan(time_manager_.getCurrentTimeNow());
    if (!now) {
      spdlog::warn("time: time page's time of day \"{}\" does not parse",
                   time_manager_.getCurrentTimeNow());
      return;
    }
    currentTime = *now;
    timerSet = true;
  });
}

void DailyEventTimer::update(double delta_sec) {
  if (timerSet) {
    // Both ends belong to the window. Inside it, an exam number equal to the last one taken ends
    // in the branch that reports the event as over, because the second test is false as well.
    if (eventStartTime <= currentTime && currentTime <= eventEndTime &&
        examNumber != last_exam_number_()) {
      tcounter = (eventEndTime - currentTime) * 1000.0;
      countIsReady2 = true;
    } else if (currentTime < eventStartTime) {
      // With a start of 10:00:00 and a time of 09:59:30 this is (36000 - 35970) * 1000 = 30000 ms.
      tcounter = (eventStartTime - currentTime) * 1000.0;
      countIsReady = true;
    } else {
      interactable_ = false;
      timeLabel = kOver;
    }
  }
  if (countIsReady) {
    // Lowering timerSet keeps the next frame from resetting tcounter to its full length.
    timerSet = false;
    tcounter -= 1000.0 * delta_sec;
    interactable_ = false;
    Timeformat = GetRemainingTime(tcounter);
    timeLabel = std::string(kStartingSoon) + Timeformat;
    if (tcounter <= 0) {
      countIsReady = false;
      CheckTime();
    }
  }
  if (countIsReady2) {
    timerSet = false;
    tcounter -= 1000.0 * delta_sec;
    interactable_ = true;
    Timeformat = GetRemainingTime(tcounter);
    timeLabel = std::string(kStarted) + Timeformat;
    if (tcounter <= 0) {
      countIsReady2 = false;
      CheckTime();
    }
  }
}

}  // namespace quillo
